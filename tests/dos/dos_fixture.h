// A scratch tree with drives C: and D: mapped to two of its directories; everything is put
// back (drives, working directory, files) afterwards.
#pragma once

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/dos/drives.h"

namespace dostest {

inline int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
  ::chmod(path, 0755);
  return ::remove(path);
}

// Clears DOS_DRIVE_A..Z for a scope (the drives read afresh at both ends), so that a test of
// the defaults does not depend on the caller's environment.
class NoDriveSettings {
 public:
  NoDriveSettings() {
    for (int i = 0; i < 26; ++i) {
      const char* v = std::getenv(name(i).c_str());
      saved_[i] = v ? v : "";
      had_[i] = v != nullptr;
      ::unsetenv(name(i).c_str());
    }
    dos::resetDrivesFromEnvironment();
  }
  ~NoDriveSettings() {
    for (int i = 0; i < 26; ++i)
      if (had_[i]) ::setenv(name(i).c_str(), saved_[i].c_str(), 1);
    dos::resetDrivesFromEnvironment();
  }
  NoDriveSettings(const NoDriveSettings&) = delete;
  NoDriveSettings& operator=(const NoDriveSettings&) = delete;

 private:
  static std::string name(int i) { return std::string("DOS_DRIVE_") + static_cast<char>('A' + i); }
  std::string saved_[26];
  bool had_[26] = {};
};

class DriveFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[PATH_MAX];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    oldCwd_ = cwd;
    char tmpl[] = "/tmp/dostest.XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    char* real = ::realpath(tmpl, nullptr);
    root_ = real;
    std::free(real);
    c_ = root_ + "/c";
    d_ = root_ + "/d";
    ASSERT_EQ(::mkdir(c_.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(d_.c_str(), 0755), 0);
    for (char l = 'A'; l <= 'Z'; ++l) dos::mapDrive(l, "");
    ASSERT_EQ(dos::mapDrive('C', c_), 0);
    ASSERT_EQ(dos::mapDrive('D', d_), 0);
    ASSERT_EQ(dos::setCurrentDrive(3), 0);
  }

  void TearDown() override {
    ASSERT_EQ(::chdir(oldCwd_.c_str()), 0);
    dos::resetDrivesFromEnvironment();
    ::nftw(root_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
  }

  // Creates a host file below the scratch root ("c/DATA/x.kvm") with the content and mode.
  void put(const std::string& rel, const std::string& content = "", mode_t mode = 0644) {
    const std::string path = root_ + "/" + rel;
    std::ofstream(path, std::ios::binary) << content;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
  }
  void dir(const std::string& rel) { ASSERT_EQ(::mkdir((root_ + "/" + rel).c_str(), 0755), 0) << rel; }
  bool hostExists(const std::string& rel) const {
    struct stat st{};
    return ::lstat((root_ + "/" + rel).c_str(), &st) == 0;
  }
  std::string hostRead(const std::string& rel) const {
    std::ifstream in(root_ + "/" + rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string processCwd() const {
    char cwd[PATH_MAX];
    return ::getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string();
  }

  std::string oldCwd_, root_, c_, d_;
};

}  // namespace dostest
