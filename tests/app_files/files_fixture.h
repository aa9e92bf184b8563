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

namespace kmfiles {

using Bytes = std::vector<std::uint8_t>;

// One channel slot of a list image: 40 bytes, little-endian.
struct SlotBytes {
  std::int16_t number = 0;
  std::uint16_t txKHz = 0xFFFF;
  std::uint8_t txHundredths = 0xFF;
  std::uint16_t rxKHz = 0xFFFF;
  std::uint8_t rxHundredths = 0xFF;
  std::string sideband, emergency, selcall, comment;  // raw field bytes (padded with NULs)
};

inline void putField(Bytes& out, const std::string& raw, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) out.push_back(i < raw.size() ? std::uint8_t(raw[i]) : 0);
}

inline void putSlot(Bytes& out, const SlotBytes& s) {
  const auto n = static_cast<std::uint16_t>(s.number);
  out.push_back(std::uint8_t(n & 0xFF));
  out.push_back(std::uint8_t(n >> 8));
  out.push_back(std::uint8_t(s.txKHz & 0xFF));
  out.push_back(std::uint8_t(s.txKHz >> 8));
  out.push_back(s.txHundredths);
  out.push_back(std::uint8_t(s.rxKHz & 0xFF));
  out.push_back(std::uint8_t(s.rxKHz >> 8));
  out.push_back(s.rxHundredths);
  putField(out, s.sideband, 4);
  putField(out, s.emergency, 4);
  putField(out, s.selcall, 4);
  putField(out, s.comment, 20);
}

// A whole channel data file: magic, the 40-byte comment field as given (padded with NULs),
// the three flags and 16 slots (the ones given, then empty slots as a cleared list has them).
inline Bytes dataFile(const std::string& commentField, std::vector<SlotBytes> slots = {},
                      std::uint8_t empty = 0, std::uint8_t modified = 0, std::uint8_t sorted = 0,
                      const std::string& magic = "KM") {
  Bytes out;
  putField(out, magic, 2);
  putField(out, commentField, 40);
  out.push_back(empty);
  out.push_back(modified);
  out.push_back(sorted);
  slots.resize(16);
  for (const SlotBytes& s : slots) putSlot(out, s);
  return out;
}

class FilesTest : public testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::temp_directory_path() /
           ("kmfiles-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "DATA");
    ASSERT_EQ(dos::mapDrive('C', root.string()), 0);
    ASSERT_EQ(dos::setCurrentDrive(3), 0);
    ASSERT_EQ(dos::changeDirectory("C:\\DATA"), 0);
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
    hb = testsupport::installHeadlessScreen(2000);
    testsupport::throwWhenScriptExhausted(hb);
    TProgram::idleWaitMs = 0;
    app = new TApplication();
  }

  std::filesystem::path host(const std::string& rel) const { return root / rel; }
  void writeHost(const std::string& rel, const Bytes& bytes) const {
    std::ofstream f(host(rel), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  void writeHost(const std::string& rel, const std::string& text) const {
    writeHost(rel, Bytes(text.begin(), text.end()));
  }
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
    Bytes image(kListImageSize);
    std::uint16_t room = kListImageSize;
    ChannelStore::storeImage(image.data(), room, list);
    return image;
  }

  std::filesystem::path root;
  dos::ScopedVirtualClock clock;
  scr::HeadlessBackend* hb = nullptr;
  TApplication* app = nullptr;
};

}  // namespace kmfiles
