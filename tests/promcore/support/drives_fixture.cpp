/*
 * Gives a test two temporary host directories as drives C: and D:, and answers the core's
 * free-space question from a lambda. SetUp builds on the base fixture and remembers the working
 * directory of the process; TearDown undoes everything in reverse and calls the base last.
 */
#include "tests/promcore/support/drives_fixture.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/dos/disk.h"
#include "platform/dos/drives.h"
#include "promcore/startup.h"

namespace promcore_test {

namespace {

std::string makeTempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "promcore-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so templ then holds the name of the directory it made.
  if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return templ;
}

}  // namespace

void DrivesFixture::SetUp() {
  CoreFixture::SetUp();
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf) != nullptr) savedCwd_ = buf;
  dirC_ = makeTempDir();
  dirD_ = makeTempDir();
  dos::mapDrive('C', dirC_);
  dos::mapDrive('D', dirD_);
  dos::setCurrentDrive(3);
  dos::changeDirectory("C:\\");
  SetFreeKBytes(1000);
}

void DrivesFixture::TearDown() {
  promcore::DiskFreeService = dos::getDiskFree;
  // Goes back to the old directory before the temporary ones are deleted.
  if (!savedCwd_.empty() && ::chdir(savedCwd_.c_str()) != 0) {
    // The directory of the test run went away; nothing sensible is left to do.
  }
  dos::resetDrivesFromEnvironment();
  // With an error_code, remove_all reports a failure instead of throwing out of TearDown.
  std::error_code ec;
  std::filesystem::remove_all(dirC_, ec);
  std::filesystem::remove_all(dirD_, ec);
  CoreFixture::TearDown();
}

void DrivesFixture::WriteFileC(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::ofstream f(HostC(name), std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void DrivesFixture::SetFreeKBytes(std::uint16_t kb) {
  promcore::DiskFreeService = [this, kb](int drive, dos::DosDiskFree& out) {
    freeSpaceDrives_.push_back(drive);
    // 2 sectors of 512 bytes make a 1024-byte cluster, so the cluster count equals kb.
    out.sectorsPerCluster = 2;
    out.bytesPerSector = 512;
    out.freeClusters = kb;
    out.totalClusters = 0xFFFF;
    return 0;
  };
}

}  // namespace promcore_test
