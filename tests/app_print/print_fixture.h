// A drive C: on a fresh temporary directory with KM's configuration in C:\KM, a headless
// application for the dialogs, a virtual clock, fake printers on LPT1 and LPT2, and the
// expected printout texts written out from their layout.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "chanstore/channelstore.h"
#include "chanstore/configfile.h"
#include "platform/dos/clock.h"
#include "platform/dos/drives.h"
#include "platform/printer/printer.h"
#include "platform/screen/headless.h"
#include "platform/screen/screen.h"
#include "platform/tv/tv.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scratch_dir.h"

namespace printtest {

using testsupport::ScopedEnv;

// Gives a print test its own drive C:, two recording printers and empty channel lists, and builds
// the text a printout must have. A test fills slots with putChannel, runs the code and compares
// the result with standardPrintout or cardPrintout, which assemble the layout themselves instead
// of calling the formatter. The channel lists, printer devices, configuration and top view are
// global, so SetUp and TearDown put them back. startApp and startConfig are optional steps, and
// TearDown copes with either one left out.
class FakePrinter final : public lpt::PrinterDevice {
 public:
  std::uint8_t initialize() override { ++inits; return state; }
  // The character is recorded even when the status reports a failure, so a test sees the failing
  // character in printed as well.
  std::uint8_t printChar(std::uint8_t ch) override {
    printed.push_back(char(ch));
    return state;
  }
  std::uint8_t status() override { return state; }
  std::uint8_t state = lpt::kReady;
  int inits = 0;
  std::string printed;
};

struct Box {
  std::string text;
  ushort options = 0;
  ushort helpCtx = 0;
};

// Pieces of the printouts, as the layout gives them.
inline const std::string kMargin(10, ' ');
inline const std::string kTitle = "KV for 5720/5860 Tcvr Channel File Printout";
inline const std::string kUnderline(43, '-');
inline const std::string kRule(60, '-');
inline const std::string kHeader5720 = "Ch  Tx/Rx kHz   Rx kHz  Opt E Sel  Comment";
inline const std::string kHeader5860 = "Ch  Tx/Rx kHz   Rx kHz    SB  Sel  Comment";
// The virtual clock's time.
inline const std::string kPrinted = "Sat Jan  1 12:00:00 2000";

struct Ident {
  std::string serial, order, callSign, fileName, fileComment;
};

// Only an empty value is padded. A serial "A123" stays four characters long, and the text behind
// it moves left by four.
inline std::string orBlanks(const std::string& s, std::size_t n) { return s.empty() ? std::string(n, ' ') : s; }

// The standard layout around the given channel lines (each without its margin).
inline std::string standardPrintout(const Ident& id, const std::string& header, const std::vector<std::string>& lines) {
  std::string t = kMargin + std::string(13, ' ') + kTitle + "\n";
  t += kMargin + std::string(13, ' ') + kUnderline + "\n";
  t += kMargin + "Serial No.: " + orBlanks(id.serial, 8) + "    Order No.: " + orBlanks(id.order, 16) +
       "   Call sign: " + id.callSign + "\n";
  // The header ends without a line feed because each channel line brings its own in front. An
  // empty list therefore still gives exactly one line feed here.
  t += kMargin + header;
  for (const std::string& l : lines) t += "\n" + kMargin + l;
  t += "\n";
  t += kMargin + "Filename: " + orBlanks(id.fileName, 8) + "  File comment: " + id.fileComment + "\n";
  t += kMargin + "S/w:" + "     Printed " + kPrinted + "\n\n";
  t += "\f";
  return t;
}

// The card has no margin, puts a blank line before each channel and leaves out the file name, file
// comment and print time. The order number ends its line, so an empty one gets no blanks.
inline std::string cardPrintout(const Ident& id, const std::string& header, const std::vector<std::string>& lines) {
  std::string t = "  Call Sign: " + id.callSign + "\n\n";
  t += header + "\n" + kRule;
  for (const std::string& l : lines) t += "\n\n" + l;
  t += "\n";
  t += "\n" + kRule + "\n  Serial No.: " + orBlanks(id.serial, 8) + "          Order No.: " + id.order + "\n";
  t += "\f";
  return t;
}

// Writes to list 0. The slot is the position in the list and the number is what gets printed; the
// two need not agree.
inline void putChannel(std::int16_t slot, std::int16_t number, ChannelFrequency tx, ChannelFrequency rx,
                       const char* sideband, const char* emergency, const char* selcall, const char* comment) {
  ChannelStore::setNumber(slot, 0, number);
  ChannelStore::setTx(slot, 0, tx);
  ChannelStore::setRx(slot, 0, rx);
  ChannelStore::setSideband(slot, 0, sideband);
  ChannelStore::setEmergency(slot, 0, emergency);
  ChannelStore::setSelcall(slot, 0, selcall);
  ChannelStore::setComment(slot, 0, comment);
}

class PrintTest : public testing::Test {
 protected:
  void SetUp() override {
    root = testsupport::freshTestDirectory("kmprint");
    std::filesystem::create_directories(root / "KM");
    ASSERT_EQ(dos::mapDrive('C', root.string()), 0);
    // The swap state outlives a test, so it is undone before the lists are used by index.
    if (ChannelStore::listsAreSwapped()) ChannelStore::swapLists();
    ChannelStore::clearList(0);
    ChannelStore::clearList(1);
    lpt::setPrinterDevice(0, &lpt1);
    lpt::setPrinterDevice(1, &lpt2);
  }
  void TearDown() override {
    // The ports hold plain pointers to members of this fixture, so they must be released before it
    // is destroyed.
    lpt::setPrinterDevice(0, nullptr);
    lpt::setPrinterDevice(1, nullptr);
    delete configFile;
    configFile = nullptr;
    if (app != nullptr) {
      TObject::destroy(app);
      app = nullptr;
      // The top view would otherwise still point into the destroyed application.
      TView::TheTopView = nullptr;
    }
    if (ChannelStore::listsAreSwapped()) ChannelStore::swapLists();
    ChannelStore::clearList(0);
    dos::resetDrivesFromEnvironment();
    // With an error code, a failed removal does not throw out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  void startApp() {
    // The screen must be in place before the application is built on it.
    hb = testsupport::installHeadlessScreen(2000);
    testsupport::throwWhenScriptExhausted(hb);
    TProgram::idleWaitMs = 0;
    app = new TApplication();
  }
  // Call this before the print manager is built, as its constructor reads the options from here.
  void startConfig() { configFile = new ConfigFile("C:\\KM\\KM"); }

  std::string readHost(const std::string& rel) const {
    std::ifstream f(root / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }

  std::filesystem::path root;
  dos::ScopedVirtualClock clock;
  scr::HeadlessBackend* hb = nullptr;
  TApplication* app = nullptr;
  FakePrinter lpt1, lpt2;
};

}  // namespace printtest
