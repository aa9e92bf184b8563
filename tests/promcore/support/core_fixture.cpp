/*
 * Puts the core into a known state before each test and drives it through a scripted keyboard.
 * SetUp hands a headless backend to the screen layer and keeps a raw pointer to it in keys_; the
 * typing methods and At append waits, keys and callbacks to that script, and the program consumes
 * them once the test runs it. The Window helpers and ScreenDump only read what was drawn, so a
 * check in the middle of a run belongs in a callback given to At. A derived fixture must call both
 * SetUp and TearDown here, since they save and restore global hooks as a pair.
 */
#include "tests/promcore/support/core_fixture.h"

#include <memory>

#include "platform/crt/crt.h"
#include "platform/screen/keys.h"
#include "promcore/channel_list.h"
#include "promcore/globals.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"
#include "tests/promcore/support/test_device.h"

namespace promcore_test {

void CoreFixture::SetUp() {
  auto backend = std::make_unique<scr::HeadlessBackend>();
  // The pointer has to be taken before the std::move below, which leaves backend empty.
  keys_ = backend.get();
  keys_->setExhaustLimit(200);
  keys_->setExhaustedHandler([] { throw ScriptExhausted(); });
  scr::setBackend(std::move(backend));
  crt::init();
  crt::takeSoundLog();
  promcore::InitScreen();
  testdev::reset();

  using namespace promcore;
  savedChooser_ = ChooseGlobalConfigFile;
  savedReader_ = ReadGlobalConfig;
  RadioType = 0;
  RadioLimits = RadioLimitsRecord{};
  OptionH = false;
  ResetEpromState();
  SkipBanner = SkipRadioChoice = false;
  OverwriteFlag = false;
  FileOperationMode = ImageSourceMode = ProgramTargetMode = DataFileIsHex = 0;
  MainMenuChoice = 1;
  MemorySentinel = '*';
  DisposeChannelList(WorkingList);
  DisposeChannelList(EpromCopyList);
  NewChannelList(WorkingList);
  NewChannelList(EpromCopyList);
  const char* argv[] = {"promser"};
  SetCommandLine(1, argv);
}

void CoreFixture::TearDown() {
  promcore::ChooseGlobalConfigFile = savedChooser_;
  promcore::ReadGlobalConfig = savedReader_;
  promcore::DisposeChannelList(promcore::WorkingList);
  promcore::DisposeChannelList(promcore::EpromCopyList);
  // A fresh backend drops whatever script the test left unread; keys_ must not be used after this.
  scr::setBackend(std::make_unique<scr::HeadlessBackend>());
  keys_ = nullptr;
}

void CoreFixture::Type(std::uint16_t keyWord) {
  keys_->pushWait(1);
  keys_->pushKey(keyWord);
}

void CoreFixture::TypeText(std::string_view text) {
  for (char c : text) Type(scr::keyWordOf(static_cast<std::uint8_t>(c)));
}

void CoreFixture::TypeAhead(std::uint16_t keyWord) { keys_->pushKey(keyWord); }

void CoreFixture::At(std::function<void()> fn) {
  keys_->pushWait(1);
  keys_->pushCall(std::move(fn));
}

// Starts at index 1 and takes 77 bytes, so it returns cells 1..77 and leaves out the frame cell at
// index 0.
std::string CoreFixture::WindowRow(int row) { return WindowText(1, row, 77); }

std::string CoreFixture::WindowText(int column, int row, std::size_t length) {
  // Window column c, row r lie at screen cell (c + 1, r + 1), counted from 1: index (c, r).
  return scr::screen().rowBytes(row).substr(static_cast<std::size_t>(column), length);
}

std::uint8_t CoreFixture::WindowAttr(int column, int row) {
  return scr::screen().attrAt(column, row);
}

bool CoreFixture::SpanHasAttr(int column, int row, std::size_t length, std::uint8_t attr) {
  for (std::size_t i = 0; i < length; ++i)
    if (WindowAttr(column + static_cast<int>(i), row) != attr) return false;
  return true;
}

std::string CoreFixture::ScreenDump() {
  std::string s;
  for (int y = 0; y < scr::kRows; ++y) s += scr::screen().rowText(y) + "\n";
  return s;
}

}  // namespace promcore_test
