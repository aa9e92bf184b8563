// A drive C: on a fresh temporary directory with the channel data directory C:\DATA as the
// current directory, a headless application for the boxes and dialogs, and channel data files
// built byte by byte from their layout.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "chanstore/channelstore.h"
#include "platform/dos/clock.h"
#include "platform/dos/drives.h"
#include "platform/screen/headless.h"
#include "platform/screen/screen.h"
#include "platform/tv/tv.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/kvm_file_bytes.h"

namespace kmfiles {

using testsupport::Bytes;
using testsupport::dataFile;
using testsupport::putField;
using testsupport::putSlot;
using testsupport::SlotBytes;

// Googletest builds a new fixture object for each test, but the channel store and the drive
// mapping outlive it. SetUp and TearDown therefore reset that shared state explicitly.
class FilesTest : public testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep test processes running side by side apart; a leftover
    // directory of the same name is removed first.
    root = std::filesystem::temp_directory_path() /
           ("kmfiles-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "DATA");
    // The drive has to be mapped before it can become current. A failed assertion here skips the
    // test body, but TearDown still runs.
    ASSERT_EQ(dos::mapDrive('C', root.string()), 0);
    ASSERT_EQ(dos::setCurrentDrive(3), 0);
    ASSERT_EQ(dos::changeDirectory("C:\\DATA"), 0);
    // A swap made by an earlier test in the same process would otherwise still be in force.
    if (ChannelStore::listsAreSwapped()) ChannelStore::swapLists();
    ChannelStore::clearList(0);
    ChannelStore::clearList(1);
  }
  void TearDown() override {
    if (app != nullptr) {
      TObject::destroy(app);
      app = nullptr;
      testsupport::resetFrameworkSettings();
    }
    if (ChannelStore::listsAreSwapped()) ChannelStore::swapLists();
    dos::resetDrivesFromEnvironment();
    std::error_code ec;
    // Tests may have taken write permission away. The root is handled separately because the
    // iterator below visits only its contents, and the error code overloads keep a failed cleanup
    // from throwing.
    std::filesystem::permissions(root, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    for (auto& p : std::filesystem::recursive_directory_iterator(root, ec)) {
      std::filesystem::permissions(p.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(root, ec);
  }

  // A headless application (for message boxes and dialogs).
  void startApp() {
    // The screen is installed before the application is constructed. hb stays null until this has
    // run, so tests that push keys must call it first.
    hb = testsupport::installHeadlessScreen(2000);
    testsupport::throwWhenScriptExhausted(hb);
    TProgram::idleWaitMs = 0;
    app = new TApplication();
  }

  std::filesystem::path host(const std::string& rel) const { return root / rel; }
  void writeHost(const std::string& rel, const Bytes& bytes) const {
    // Binary mode keeps CR LF pairs and zero bytes exactly as given. Missing parent directories
    // are not created, so make them beforehand.
    std::ofstream f(host(rel), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  void writeHost(const std::string& rel, const std::string& text) const {
    writeHost(rel, Bytes(text.begin(), text.end()));
  }
  // A missing file also reads as an empty string; check for existence separately where the
  // difference matters.
  std::string readHost(const std::string& rel) const {
    std::ifstream f(host(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  Bytes readHostBytes(const std::string& rel) const {
    const std::string s = readHost(rel);
    return Bytes(s.begin(), s.end());
  }
  void makeReadOnly(const std::string& rel) const {
    std::filesystem::permissions(host(rel),
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
  }
  // The 643-byte image of a list as the store holds it.
  static Bytes listImage(std::int16_t list) {
    // Includes flags and residue, so comparing two images detects changes that the getters would
    // not show.
    Bytes image(kListImageSize);
    std::uint16_t room = kListImageSize;
    ChannelStore::storeImage(image.data(), room, list);
    return image;
  }

  std::filesystem::path root;
  dos::ScopedVirtualClock clock;
  scr::HeadlessBackend* hb = nullptr;
  // Stays null unless startApp ran, which is how TearDown knows whether there is an application to
  // destroy.
  TApplication* app = nullptr;
};

}  // namespace kmfiles
