// KM from start to end in the headless screen, against the simulated transceiver on a pty:
// Alt-W programs the channel list, Alt-R reads it back into an empty list.
#include <gtest/gtest.h>
#include <ftw.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/commands.h"
#include "app/handlers.h"
#include "app/kmmain.h"
#include "link_fixture.h"
#include "platform/dos/drives.h"
#include "platform/screen/headless.h"
#include "platform/screen/keys.h"
#include "platform/tv/tv.h"
#include "sim/transceiver/pty_transceiver.h"
#include "tcvrlink/ui.h"
#include "tests/support/headless_fixture.h"

namespace {

using linktest::makeSlot;

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// km in the headless screen with the simulated transceiver of the given model as COM1 and a
// drive C: of its own.
class KmOnPty : public ::testing::Test {
 protected:
  explicit KmOnPty(sim::Model model)
      : pty(model),
        com1("DOS_COM1", pty.slavePath().c_str()),
        domestic("DOMESTIC", model == sim::Model::m5860 ? "NO" : nullptr) {
    hb = testsupport::installHeadlessScreen(100000);
    testsupport::throwWhenScriptExhausted(hb);
    scr::screen().clear();
    TProgram::idleWaitMs = 20;
    char tmpl[] = "/tmp/tcvrlink-km.XXXXXX";
    if (::mkdtemp(tmpl) != nullptr) dir = tmpl;
    dos::mapDrive('C', dir);
    dos::setCurrentDrive(3);
    // The data directory beside the program file C:\KM, where km works from start-up on.
    ::mkdir((dir + "/KM").c_str(), 0755);
    pty.setSettleWrites(true);
    clock.setPeer([this](std::uint64_t ms) { pty.pump(ms); });
  }
  ~KmOnPty() override {
    clock.setPeer(nullptr);
    TView::TheTopView = nullptr;
    dos::resetDrivesFromEnvironment();
    if (!dir.empty()) ::nftw(dir.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
  }

  static void post(ushort command) { testsupport::postCommand(command); }

  // km from C:\KM with the memory and the overlays it asks for, run until it ends.
  static int runKm() {
    KmParts parts = standardParts();
    parts.freeHeap = [] { return std::uint64_t{1} << 30; };
    parts.overlay = [](const std::string&, const std::vector<std::string>&) { return 2; };
    std::string self = "C:\\KM";
    char* argv[] = {self.data(), nullptr};
    return kmMain(1, argv, parts);
  }
  // The printout offered after a programming (print when programming: ask, by default): No.
  void pushDeclinePrint() {
    hb->pushCall([this] {
      if (!hb->contains("Do you wish to print the channel list now?")) return;
      if (auto* box = dynamic_cast<TGroup*>(TView::TheTopView)) box->endModal(cmNo);
    });
  }

  linktest::PumpClock clock;
  sim::PtyTransceiver pty;
  linktest::ScopedEnv com1;
  linktest::ScopedEnv domestic;
  scr::HeadlessBackend* hb = nullptr;
  std::string dir;
};

class KmEndToEnd : public KmOnPty, public ::testing::WithParamInterface<sim::Model> {
 protected:
  KmEndToEnd() : KmOnPty(GetParam()) {}
};

bool screenShows(scr::HeadlessBackend* hb, const std::string& text) { return hb->contains(text); }

TEST_P(KmEndToEnd, ProgramThenReadBackIntoAnEmptyList) {
  const std::vector<ChannelSlot> list = {
      makeSlot(2, {4125, 50}, {4417, 0}, "L", "E", "S"),
      makeSlot(6, {6215, 0}, kNoFrequency, "U", " ", "S"),
      makeSlot(11, {12290, 0}, kNoFrequency, "LU", "E", " "),
  };
  bool askedToProgram = false, programmed = false, readBack = false;
  std::vector<ChannelSlot> got;

  hb->pushCall([&] {
    linktest::fillMainList(list);
    sendCommand(channelEditor, cmRefreshList);
  });
  hb->pushKey(scr::kbAltW);
  hb->pushCall([&] { askedToProgram = screenShows(hb, "Sure you wish to program transceiver ?"); });
  hb->pushKey(scr::kbEnter);
  // Programming polls the keyboard between channels: nothing comes until it is over.
  hb->pushWait(20000);
  hb->pushCall([&] { programmed = screenShows(hb, "Programmed Successfully."); });
  hb->pushKey(scr::kbEnter);
  // With the file and print managers in the program the printout is offered next (print
  // when programming: ask, by default): No.
  pushDeclinePrint();
  hb->pushMouseMove(0, 24, 0);
  hb->pushCall([&] {
    ChannelStore::clearList(0);
    sendCommand(channelEditor, cmRefreshList);
  });
  hb->pushKey(scr::kbAltR);
  hb->pushWait(20000);
  hb->pushCall([&] {
    readBack = true;
    for (std::int16_t i = 0; i < ChannelStore::countChannels(0); ++i) got.push_back(linktest::mainSlot(i));
    post(cmQuit);
  });

  EXPECT_EQ(runKm(), 0);

  EXPECT_TRUE(askedToProgram);
  EXPECT_TRUE(programmed);
  ASSERT_TRUE(readBack);
  EXPECT_EQ(pty.device().channels().size(), 3u);
  ASSERT_EQ(got.size(), list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(got[i].number, list[i].number);
    EXPECT_EQ(got[i].tx, list[i].tx);
    EXPECT_EQ(got[i].rx, list[i].rx);
    EXPECT_STREQ(got[i].sideband, list[i].sideband);
    EXPECT_STREQ(got[i].emergency, list[i].emergency);
    EXPECT_STREQ(got[i].selcall, list[i].selcall);
  }
  const std::vector<std::uint8_t> ids = pty.device().idsFromPc();
  EXPECT_EQ(ids, (std::vector<std::uint8_t>{51, 56, 77, 53, 15, 15, 15, 51, 56, 77, 54, 77, 77, 77}));
}

// What the operator sees while the link waits on the line: the box just answered is gone from
// the terminal before the first byte goes out, and a read shows the emptied list while it
// waits for the transceiver's channels (here a transceiver that never sends them).
TEST_P(KmEndToEnd, TheTerminalShowsTheStateBeforeTheLinkWaits) {
  const std::vector<ChannelSlot> list = {makeSlot(3, {2182, 0}, kNoFrequency, "U", "E", "S")};
  // What had reached the terminal when the transceiver got the first byte of the program and
  // the channel request of the read.
  std::string atProgramStart, atRequest;
  std::size_t bytesSeen = 0;
  bool programSeen = false, requestSeen = false, programming = false;
  clock.setPeer([&](std::uint64_t ms) {
    pty.pump(ms);
    const std::vector<std::uint8_t> fromPc = pty.device().bytesFromPc();
    if (fromPc.size() == bytesSeen) return;
    bytesSeen = fromPc.size();
    if (programming && !programSeen) {
      programSeen = true;
      atProgramStart = hb->screenText();
    }
    const std::vector<std::uint8_t> ids = pty.device().idsFromPc();
    if (!requestSeen && std::find(ids.begin(), ids.end(), std::uint8_t{54}) != ids.end()) {
      requestSeen = true;
      atRequest = hb->screenText();
    }
  });
  sim::Fault silentOnRequest;
  silentOnRequest.kind = sim::FaultKind::Silence;
  silentOnRequest.trigger = 54;
  silentOnRequest.count = -1;
  pty.device().addFault(silentOnRequest);
  silentOnRequest.trigger = 72;  // and on the requests sent again
  pty.device().addFault(silentOnRequest);

  bool listShown = false, readFailed = false;
  hb->pushCall([&] {
    linktest::fillMainList(list);
    sendCommand(channelEditor, cmRefreshList);
  });
  hb->pushMouseMove(0, 24, 0);
  hb->pushCall([&] { listShown = screenShows(hb, "2,182"); });
  hb->pushKey(scr::kbAltW);
  hb->pushCall([&] { programming = true; });
  hb->pushKey(scr::kbEnter);
  hb->pushWait(20000);
  hb->pushKey(scr::kbEnter);  // "Programmed Successfully."
  pushDeclinePrint();
  hb->pushMouseMove(0, 24, 0);
  hb->pushCall([&] { ChannelStore::clearModified(0); });
  hb->pushKey(scr::kbAltR);
  hb->pushWait(20000);
  hb->pushCall([&] {
    readFailed = screenShows(hb, "Transceiver read ERROR.");
    if (auto* box = dynamic_cast<TGroup*>(TView::TheTopView)) box->endModal(cmOK);
  });
  hb->pushMouseMove(0, 24, 0);
  hb->pushCall([&] { post(cmQuit); });

  EXPECT_EQ(runKm(), 0);

  EXPECT_TRUE(listShown);
  ASSERT_TRUE(programSeen);
  EXPECT_EQ(atProgramStart.find("Sure you wish to program transceiver ?"), std::string::npos) << atProgramStart;
  EXPECT_NE(atProgramStart.find("Channel List"), std::string::npos) << atProgramStart;
  ASSERT_TRUE(requestSeen);
  EXPECT_EQ(atRequest.find("2,182"), std::string::npos) << "the old list is still shown\n" << atRequest;
  EXPECT_TRUE(readFailed);
}

// Once a box is answered or a menu closed and the link goes to work, the status line shows the
// keys and the hint of the field that has the focus again, not those of the box or the menu
// item: what reached the terminal when the transceiver got the operation's first byte.
TEST_P(KmEndToEnd, TheStatusLineShowsTheFocusedFieldWhileTheLinkWorks) {
  struct Case {
    const char* name;
    bool modified;                    // the list is changed, so Read asks to save it
    std::vector<std::uint16_t> keys;  // the operation, up to its first byte on the line
  };
  const Case cases[] = {
      {"Program, its box answered", false, {scr::kbAltW, scr::kbEnter}},
      {"Read, asked to save: No", true, {scr::kbAltR, 'n'}},
      {"Clear All Channels from the menu, its box answered", false, {scr::kbAltT, 'c', scr::kbEnter}},
      {"Verify from the menu", false, {scr::kbAltV}},
      {"Verify chosen in the menu", false, {scr::kbAltT, 'v'}},
      {"Read chosen in the menu", false, {scr::kbAltT, 'r'}},
  };
  const std::string fieldHint = "Enter new channel number to move this data";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hb->clearScript();
    scr::screen().clear();
    pty.device().clearLog();
    std::string atFirstByte;
    bool started = false, seen = false;
    clock.setPeer([&](std::uint64_t ms) {
      pty.pump(ms);
      if (!started || seen || pty.device().bytesFromPc().empty()) return;
      seen = true;
      atFirstByte = hb->rowText(24);
    });
    hb->pushCall([&] {
      linktest::fillMainList({makeSlot(3, {2182, 0}, kNoFrequency, "U", "E", "S")});
      if (c.modified) {
        ChannelStore::setModified(0);
      } else {
        ChannelStore::clearModified(0);
      }
      sendCommand(channelEditor, cmRefreshList);
    });
    hb->pushMouseMove(0, 24, 0);
    hb->pushCall([&] { started = true; });
    for (std::uint16_t key : c.keys) {
      if (key < 0x100) {
        hb->pushKeys(std::string(1, static_cast<char>(key)));
      } else {
        hb->pushKey(key);
      }
    }
    // Whatever boxes the operation shows on its way are closed with their first button.
    for (int i = 0; i < 4; ++i) {
      hb->pushWait(30000);
      hb->pushCall([] {
        if (auto* box = dynamic_cast<TDialog*>(TView::TheTopView)) box->endModal(cmOK);
      });
      hb->pushMouseMove(0, 24, 0);
    }
    hb->pushCall([] { post(cmQuit); });

    EXPECT_EQ(runKm(), 0);
    ASSERT_TRUE(seen);
    EXPECT_NE(atFirstByte.find(fieldHint), std::string::npos) << atFirstByte;
    EXPECT_NE(atFirstByte.find("Alt-Q Quit "), std::string::npos) << atFirstByte;
    clock.setPeer([this](std::uint64_t ms) { pty.pump(ms); });
  }
}

INSTANTIATE_TEST_SUITE_P(Models, KmEndToEnd, ::testing::Values(sim::Model::m5720, sim::Model::m5860),
                         [](const auto& info) {
                           return std::string(info.param == sim::Model::m5860 ? "Model5860" : "Model5720");
                         });

// Channels typed into the grid in different orders of their fields, then programmed and
// verified against a transceiver that lists its channels by number or in the order they were
// programmed: whatever the orders, the transceiver holds what was sent and Verify finds it
// equal. In a script, "<" is Shift-Tab and "_" Down; every other character is typed.
struct FieldOrder {
  const char* name;
  const char* keys;
  std::vector<std::int16_t> numbers;  // the channels the transceiver then holds
};

const FieldOrder kFieldOrders[] = {
    {"NumberFirst", "4\t3000\t\t \t \tship_", {4}},
    // Tx/Rx first, the number typed after going back to it.
    {"FrequencyFirst", "\t3000<<4_", {4}},
    {"ReceiveOnlyNumberLast", "\t\t7000<<5_", {5}},
    {"OptionsAndCommentBeforeTheNumber", "\t3000\t\t \t \tnote<<<<<6_", {6}},
    {"NumberFirstThenFrequencyFirst", "1\t2000_\t3000<4_", {1, 4}},
    {"FrequencyFirstBelowNumberFirst", "\t2500<<2_9\t9000\t\t _", {2, 9}},
    // A lower number typed below a higher one, the row not left: programmed as 5, then 3.
    {"LowerNumberInTheRowBeingTyped", "5\t5000_3\t3000", {3, 5}},
};

class KmFieldOrders : public KmOnPty,
                      public ::testing::WithParamInterface<std::tuple<sim::Model, sim::AnswerOrder, int>> {
 protected:
  KmFieldOrders() : KmOnPty(std::get<0>(GetParam())) { pty.device().setAnswerOrder(std::get<1>(GetParam())); }
};

std::string verifyOutcome(scr::HeadlessBackend* hb) {
  for (const char* text : {"Channels verified ok.", "Verify Failed on Channel",
                           "Extra channels are programmed", "Some channels in the channel list",
                           "Transceiver read ERROR."}) {
    if (!hb->contains(text)) continue;
    // The box's text, with the channel number where it names one.
    const std::string screen = hb->screenText();
    std::size_t end = screen.find(text) + std::strlen(text);
    while (end + 1 < screen.size() && screen[end] == ' ' && std::isdigit(static_cast<unsigned char>(screen[end + 1]))) {
      end += 2;
      while (end < screen.size() && std::isdigit(static_cast<unsigned char>(screen[end]))) ++end;
    }
    return screen.substr(screen.find(text), end - screen.find(text));
  }
  return "no verify box";
}

TEST_P(KmFieldOrders, ProgramThenVerifyFindsTheTransceiverEqual) {
  const FieldOrder& order = kFieldOrders[static_cast<std::size_t>(std::get<2>(GetParam()))];
  bool programmed = false;
  std::string outcome;

  for (const char* k = order.keys; *k != '\0'; ++k) {
    if (*k == '<') {
      hb->pushKey(scr::kbShiftTab);
    } else if (*k == '_') {
      hb->pushKey(scr::kbDown);
    } else {
      hb->pushKeys(std::string_view(k, 1));
    }
  }
  hb->pushKey(scr::kbAltW);
  hb->pushKey(scr::kbEnter);
  hb->pushWait(30000);
  hb->pushCall([&] { programmed = screenShows(hb, "Programmed Successfully."); });
  hb->pushKey(scr::kbEnter);
  pushDeclinePrint();
  hb->pushMouseMove(0, 24, 0);
  hb->pushKey(scr::kbAltV);
  hb->pushWait(30000);
  hb->pushCall([&] {
    outcome = verifyOutcome(hb);
    if (auto* box = dynamic_cast<TGroup*>(TView::TheTopView)) box->endModal(cmOK);
  });
  hb->pushMouseMove(0, 24, 0);
  hb->pushCall([] { post(cmQuit); });

  EXPECT_EQ(runKm(), 0);

  EXPECT_TRUE(programmed);
  std::vector<std::int16_t> held;
  for (const auto& [number, channel] : pty.device().channels()) held.push_back(static_cast<std::int16_t>(number));
  EXPECT_EQ(held, order.numbers);
  EXPECT_EQ(outcome, "Channels verified ok.");
}

INSTANTIATE_TEST_SUITE_P(
    Orders, KmFieldOrders,
    ::testing::Combine(::testing::Values(sim::Model::m5720, sim::Model::m5860),
                       ::testing::Values(sim::AnswerOrder::Number, sim::AnswerOrder::Programmed),
                       ::testing::Range(0, static_cast<int>(std::size(kFieldOrders)))),
    [](const auto& info) {
      return std::string(std::get<0>(info.param) == sim::Model::m5860 ? "Model5860_" : "Model5720_") +
             (std::get<1>(info.param) == sim::AnswerOrder::Number ? "NumberOrder_" : "ProgrammedOrder_") +
             kFieldOrders[static_cast<std::size_t>(std::get<2>(info.param))].name;
    });

}  // namespace
