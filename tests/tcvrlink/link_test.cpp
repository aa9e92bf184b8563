// The transceiver operations over a real pty against the simulated transceiver, on a
// virtual clock: read, program, verify, both clears, identification, type check, and the
// retries and messages when the transceiver is silent, late or sends damaged frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "link_fixture.h"
#include "sim/transceiver/pty_transceiver.h"
#include "tcvrlink/transceiverlink.h"

namespace {

using linktest::makeSlot;
using Ids = std::vector<std::uint8_t>;

// The tests compare box texts whole, so the space before the first line break and the missing full
// stop or its place count too. A change of wording in the link must be made here as well.
constexpr const char* kReadError =
    "Transceiver read ERROR.\nCan not get a response from the transceiver or \nBad Packet received.";
constexpr const char* kProgramQuestion = "Sure you wish to program transceiver ?\n(Channels maybe over written.)";

// The result becomes part of the instantiated test names, where gtest accepts letters, digits and
// underscores, so it has to stay free of spaces and dashes.
const char* modelName(sim::Model m) { return m == sim::Model::m5860 ? "5860" : "5720"; }

// One complete set-up for each test: virtual clock, recorded boxes, simulated transceiver and link
// all run on the test's own thread. The parameter is the model the simulator plays, and the
// environment is set to match it. Tests send a command, then look at the frames logged by the
// simulator, the boxes shown, the channel store and the events sent to the two targets.
class LinkTest : public ::testing::TestWithParam<sim::Model> {
 protected:
  // The initialisers run in the order the members are declared, not the order written here. com1
  // needs the path of the open pty, so pty must stay declared ahead of it.
  LinkTest()
      : pty(GetParam()),
        com1("DOS_COM1", pty.slavePath().c_str()),
        domestic("DOMESTIC", GetParam() == sim::Model::m5860 ? "NO" : nullptr) {
    pty.setSettleWrites(true);
    // The peer runs inside every clock move. While the link polls the time for a reply, this
    // lambda lets the simulator read the request and write its answer; without it every wait would
    // end in a time-out.
    clock.setPeer([this](std::uint64_t ms) { pty.pump(ms); });
    ChannelStore::clearList(0);
    ChannelStore::clearList(1);
    link();  // its channel store starts with both lists empty
  }
  // The peer captures this and uses pty, which is destroyed before clock. Taking it away first
  // keeps a clock reading during the members' destruction from reaching a pty that is gone.
  ~LinkTest() override { clock.setPeer(nullptr); }

  // The link, created once the test has set up the transceiver.
  TransceiverLink& link() {
    // The constructor makes the first call, so the calls from the tests get the same object back.
    // By then the port variable, the clock and the box recorder are in place.
    if (!link_) {
      link_ = std::make_unique<TransceiverLink>();
      // Two recorders stand in for the file manager and the editor. They keep the command numbers
      // in order of arrival, which is what the tests compare.
      link_->setTargets(
          [this](TEvent& e) {
            // Recorded ahead of the save itself, so that a save which fails still shows up as
            // having been asked for.
            toFileManager.push_back(e.message.command);
            // The file manager's save: a list that was saved is no longer modified.
            if (e.message.command == cmSaveFile && saveSucceeds) ChannelStore::clearModified(0);
          },
                        [this](TEvent& e) { toEditor.push_back(e.message.command); });
    }
    return *link_;
  }
  sim::Transceiver& tcvr() { return pty.device(); }
  // Identifiers of the frames the PC sent since the link was created.
  Ids ids() { return tcvr().idsFromPc(); }
  // Repeats count as well, so this gives the number of sendings including retries. The log is
  // cumulative: a test that runs several rounds calls clearLog() first or reckons with the earlier
  // frames.
  std::size_t count(std::uint8_t id) {
    const Ids all = ids();
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), id));
  }
  // Looks for a box with exactly this text at any position, for tests that do not care about the
  // other boxes.
  bool shown(const std::string& text) {
    const auto t = ui.texts();
    return std::find(t.begin(), t.end(), text) != t.end();
  }
  // The whole operation, with its waits and retries, is over when handleEvent returns, so a test
  // can check the outcome on the next line.
  void command(ushort c) {
    TEvent e;
    e.what = evCommand;
    e.message.command = c;
    link().handleEvent(e);
  }

  // The order of these members matters. The clock and the recorder install themselves on
  // construction and must be there before the link and after it, so they come first and are
  // destroyed last.
  linktest::PumpClock clock;
  linktest::RecordingUi ui;
  sim::PtyTransceiver pty;
  linktest::ScopedEnv com1;
  linktest::ScopedEnv domestic;
  std::vector<ushort> toFileManager, toEditor;
  bool saveSucceeds = true;

 private:
  // Declared last so that it is destroyed first, while the pty, the clock and the recorder it
  // works with still exist.
  std::unique_ptr<TransceiverLink> link_;
};

// Three channels in the transceiver, out of order, with comments.
void storeThree(sim::Transceiver& t) {
  // In the option byte 0x04 gives sideband U, 0x08 gives L and neither gives LU; 0x10 means no
  // emergency and 0x20 no selcall. So 0x07 is U, E, S, and 0x0B | 0x20 on the next line is L, E
  // and no selcall.
  t.store(sim::makeChannel(9, 2182, 0, 2182, 0, 0x07, "Distress"));
  t.store(sim::makeChannel(2, 4125, 50, 4417, 0, 0x0B | 0x20, ""));
  // Tx and Rx are equal here, which a read turns into a slot without a receive frequency. The
  // comment is 20 characters long, one more than a slot keeps.
  t.store(sim::makeChannel(5, 6215, 0, 6215, 0, 0x03 | 0x10, "Twenty characters!!!"));
}

TEST_P(LinkTest, ReadFillsTheMainListInNumberOrder) {
  storeThree(tcvr());
  command(cmReadTransceiver);
  EXPECT_EQ(ui.texts(), std::vector<std::string>{});
  // 51 is the hello, 56 asks for the type and the first 77 acknowledges the type reply. 54 asks
  // for the channels, and one 77 follows for each of the three received.
  EXPECT_EQ(ids(), (Ids{51, 56, 77, 54, 77, 77, 77}));
  EXPECT_EQ(ChannelStore::countChannels(0), 3);
  const ChannelSlot a = linktest::mainSlot(0), b = linktest::mainSlot(1), c = linktest::mainSlot(2);
  EXPECT_EQ(a.number, 2);
  EXPECT_EQ(a.tx, (ChannelFrequency{4125, 50}));
  EXPECT_EQ(a.rx, (ChannelFrequency{4417, 0}));
  EXPECT_STREQ(a.sideband, "L");
  EXPECT_STREQ(a.emergency, "E");
  EXPECT_STREQ(a.selcall, " ");
  EXPECT_EQ(b.number, 5);
  // The transceiver holds 6215 for both directions. The list shows a receive frequency just where
  // it differs from the transmit frequency, as for channel 2 above.
  EXPECT_EQ(b.rx, kNoFrequency);
  EXPECT_STREQ(b.sideband, "LU");
  EXPECT_STREQ(b.emergency, " ");
  EXPECT_STREQ(b.comment, "Twenty characters!!");  // cut to the 19 the field holds
  EXPECT_EQ(c.number, 9);
  EXPECT_STREQ(c.comment, "Distress");
  // Once when the list was emptied, once with the channels read.
  EXPECT_EQ(toEditor, (std::vector<ushort>{cmRefreshList, cmRefreshList}));
  EXPECT_EQ(toFileManager, std::vector<ushort>{cmClearFileName});
}

// Three rounds over the same changed list: Cancel, Yes with a save that fails, and Yes with a save
// that succeeds. Only the last may reach the transceiver, since a read replaces the list.
TEST_P(LinkTest, ReadAsksToSaveAChangedList) {
  storeThree(tcvr());
  linktest::fillMainList({makeSlot(1, {3000, 0}, kNoFrequency, "U", "E", "S")});
  // The question depends on this flag, so it is set explicitly instead of relying on what filling
  // the list does to it.
  ChannelStore::setModified(0);
  ui.answers = {cmCancel};
  command(cmReadTransceiver);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "Save your changes? Choose:\n  Yes to save your changes;\n  No to discard your changes;\n  Cancel to "
            "abort this operation.");
  EXPECT_EQ(ui.boxes[0].options, mfConfirmation | mfYesNoCancel);
  EXPECT_EQ(ui.boxes[0].helpCtx, hcDialog);
  EXPECT_TRUE(ids().empty());
  EXPECT_EQ(ChannelStore::countChannels(0), 1);

  // A save that did not happen (refused, failed or cancelled) keeps the changes: no read.
  saveSucceeds = false;
  ui.answers = {cmYes};
  command(cmReadTransceiver);
  EXPECT_EQ(toFileManager, std::vector<ushort>{cmSaveFile});
  // The answer Yes alone is not enough. The flag is still set after the save was asked for, so no
  // frame is sent and the one channel stays.
  EXPECT_TRUE(ids().empty());
  EXPECT_EQ(ChannelStore::countChannels(0), 1);
  EXPECT_TRUE(ChannelStore::isModified(0));

  saveSucceeds = true;
  // Drops the request of the failed round, so that the comparison below covers the successful
  // round alone.
  toFileManager.clear();
  ui.answers = {cmYes};
  command(cmReadTransceiver);
  EXPECT_EQ(toFileManager, (std::vector<ushort>{cmSaveFile, cmClearFileName}));
  EXPECT_EQ(ChannelStore::countChannels(0), 3);
}

TEST_P(LinkTest, ProgramThenReadBackGivesTheSameChannels) {
  // One channel with Tx only, one with Rx only and one with both, and between them all three
  // sidebands. The numbers ascend, so slot i after the read-back can be compared with list[i].
  const std::vector<ChannelSlot> list = {
      makeSlot(3, {2182, 0}, kNoFrequency, "U", "E", "S"),
      makeSlot(7, kNoFrequency, {5000, 25}, "L", " ", "S"),
      makeSlot(12, {16420, 99}, {16804, 50}, "LU", " ", " "),
  };
  linktest::fillMainList(list);
  command(cmProgramTransceiver);
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_EQ(ui.boxes[0].text, kProgramQuestion);
  EXPECT_EQ(ui.boxes[0].options, mfError | mfOKCancel);
  EXPECT_EQ(ui.boxes[0].helpCtx, hcDialog);
  EXPECT_EQ(ui.texts(), (std::vector<std::string>{kProgramQuestion, "Programmed Successfully."}));
  // Before the channels comes a single 53, the clear of all channels; programming replaces the
  // transceiver's contents and does not add to them. Then one 15 is sent for each channel.
  EXPECT_EQ(ids(), (Ids{51, 56, 77, 53, 15, 15, 15}));
  EXPECT_EQ(toFileManager, std::vector<ushort>{cmProgrammed});
  // The first channel's frame exactly as on the line.
  const auto& frames = tcvr().framesFromPc();
  // Four frames (51, 56, 77, 53) precede the channels, so index 4 is the first channel. The
  // assertion stops the test before that index could run past the end.
  ASSERT_EQ(frames.size(), 7u);
  // 2182 is 0x0886 and appears twice, because a slot without a receive frequency is sent with Rx
  // equal to Tx. The last byte makes the sum of the frame 0x400, that is zero in its low eight
  // bits.
  EXPECT_EQ(frames[4], (std::vector<std::uint8_t>{0x0F, 0x0F, 0x80, 0x03, 0x08, 0x86, 0x00, 0x08, 0x86, 0x00,
                                                  0x07, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x3E}));
  ASSERT_EQ(tcvr().channels().size(), 3u);

  // Empties the list, so that the channels compared below can only have come from the transceiver.
  ChannelStore::clearList(0);
  command(cmReadTransceiver);
  ASSERT_EQ(ChannelStore::countChannels(0), 3);
  for (std::int16_t i = 0; i < 3; ++i) {
    const ChannelSlot got = linktest::mainSlot(i);
    EXPECT_EQ(got.number, list[i].number);
    EXPECT_EQ(got.tx, list[i].tx);
    EXPECT_EQ(got.rx, list[i].rx);
    EXPECT_STREQ(got.sideband, list[i].sideband);
    EXPECT_STREQ(got.emergency, list[i].emergency);
    EXPECT_STREQ(got.selcall, list[i].selcall);
  }
}

// A channel is programmed with the option texts a read-back gives, and the slot holds those
// texts once it was sent, so that Verify right after Program finds the transceiver equal.
TEST_P(LinkTest, ProgramThenVerifyWhateverOptionTextsTheSlotHeld) {
  // One slot as the user might have left it, the option byte it must be sent as, and the texts the
  // slot must hold afterwards.
  struct Case {
    const char* name;
    const char* standardSideband;
    const char* sideband;
    const char* emergency;
    const char* selcall;
    std::uint8_t optionByte;  // byte 8 of the channel payload as sent
    const char* settled[3];   // sideband, emergency, selcall of the slot afterwards
  };
  // An empty sideband takes the standard one, or U if that is not usable; an unknown text such as
  // X or l becomes U whatever the standard is. Empty emergency and selcall count as off. So "",
  // "", "" with standard U is sent as 0x03 + 0x04 + 0x10 + 0x20 = 0x37.
  const Case cases[] = {
      {"texts as read back", "U", "L", "E", "S", 0x0B, {"L", "E", "S"}},
      {"empty texts, standard U", "U", "", "", "", 0x37, {"U", "", ""}},
      {"empty sideband, standard L", "L", "", "E", " ", 0x2B, {"L", "E", " "}},
      {"empty sideband, standard LU", "LU", "", " ", "S", 0x13, {"LU", " ", "S"}},
      {"empty sideband, no usable standard", "Q", "", "", "", 0x37, {"U", "", ""}},
      {"other sideband", "L", "X", "", "", 0x37, {"U", "", ""}},
      {"lower-case sideband", "U", "l", "", "", 0x37, {"U", "", ""}},
      {"emergency and selcall that begin with the letter", "U", "U", "EX", "SE", 0x07, {"U", "E", "S"}},
  };
  // The standard settings are static and shared with the other tests in the process, so they are
  // copied here and put back after the loop.
  const StandardSettings standard = ChannelStore::standardSettings;
  for (const Case& c : cases) {
    // strncpy fills the rest of the field with zeros, so a short standard such as Q leaves nothing
    // of the longer LU from the case before. The last byte is not written and remains the
    // terminator.
    std::strncpy(ChannelStore::standardSettings.sideband, c.standardSideband,
                 sizeof ChannelStore::standardSettings.sideband - 1);
    tcvr().eraseAll();
    // Starts the frame log afresh; without it index 4 below would still be the channel of the
    // first case.
    tcvr().clearLog();
    ui.boxes.clear();
    toEditor.clear();
    linktest::fillMainList({makeSlot(4, {3000, 0}, kNoFrequency, c.sideband, c.emergency, c.selcall)});
    // Cleared after the list is filled, so that a set flag at the end can only come from
    // programming.
    ChannelStore::clearModified(0);
    command(cmProgramTransceiver);
    ASSERT_EQ(tcvr().framesFromPc().size(), 5u) << c.name;
    // Index 10 in the frame is byte 8 of the payload, as the length and the identifier come before
    // it.
    EXPECT_EQ(tcvr().framesFromPc()[4][10], c.optionByte) << c.name;
    const ChannelSlot got = linktest::mainSlot(0);
    EXPECT_STREQ(got.sideband, c.settled[0]) << c.name;
    EXPECT_STREQ(got.emergency, c.settled[1]) << c.name;
    EXPECT_STREQ(got.selcall, c.settled[2]) << c.name;
    // An empty sideband that settled as U is a change, so one refresh and a set modified flag are
    // expected. With L, E, S nothing moves, and neither may happen. An empty emergency stays empty
    // although it is sent as off.
    const bool changed = std::strcmp(c.sideband, c.settled[0]) != 0 || std::strcmp(c.emergency, c.settled[1]) != 0 ||
                         std::strcmp(c.selcall, c.settled[2]) != 0;
    // The grid is shown afresh when the list changed under it, and the change is kept.
    EXPECT_EQ(toEditor, changed ? std::vector<ushort>{cmRefreshList} : std::vector<ushort>{}) << c.name;
    EXPECT_EQ(ChannelStore::isModified(0), changed) << c.name;

    ui.boxes.clear();
    command(cmVerifyTransceiver);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Channels verified ok."}) << c.name;
  }
  ChannelStore::standardSettings = standard;
}

// A change made to the transceiver's memory behind the list's back, and the box Verify then
// shows.
struct TransceiverChange {
  const char* name;
  std::function<void(sim::Transceiver&)> change;
  std::string message;
};

// The order in which the simulator lists its channels when asked: by number, or as they were sent
// to it. Verify must give the same result for both.
const sim::AnswerOrder kAnswerOrders[] = {sim::AnswerOrder::Number, sim::AnswerOrder::Programmed};

const char* orderName(sim::AnswerOrder o) { return o == sim::AnswerOrder::Number ? "number order" : "programmed order"; }

// The channel numbers in slot order, not sorted. It reads the first countChannels slots, which is
// right for lists filled from slot 0 without gaps, as fillMainList does.
std::vector<int> mainNumbers() {
  std::vector<int> numbers;
  for (std::int16_t s = 0; s < ChannelStore::countChannels(0); ++s) numbers.push_back(linktest::mainSlot(s).number);
  return numbers;
}

// Verify right after Program finds the transceiver equal, whether it lists its channels by
// number or in the order they were sent, and whatever the order of the list (a channel typed
// into a row not left yet leaves it unsorted). The list stays as it stands.
TEST_P(LinkTest, VerifyAfterProgramWhicheverOrderTheTransceiverListsIn) {
  // A swapped pair, three channels in falling order, and a pair already in order for comparison.
  const std::vector<std::vector<ChannelSlot>> lists = {
      {makeSlot(5, {5000, 0}, kNoFrequency, "U", "E", "S"), makeSlot(3, {3000, 0}, kNoFrequency, "U", "E", "S")},
      {makeSlot(7, {7000, 0}, kNoFrequency, "U", "E", "S"), makeSlot(5, {5000, 50}, kNoFrequency, "L", " ", "S"),
       makeSlot(3, {3000, 0}, ChannelFrequency{3100, 0}, "LU", "E", " ")},
      {makeSlot(3, {3000, 0}, kNoFrequency, "U", "E", "S"), makeSlot(5, {5000, 0}, kNoFrequency, "U", "E", "S")},
  };
  for (const sim::AnswerOrder order : kAnswerOrders) {
    for (const auto& list : lists) {
      SCOPED_TRACE(orderName(order));
      SCOPED_TRACE(testing::PrintToString(list.size()) + " channels, first " + std::to_string(list[0].number));
      tcvr().eraseAll();
      tcvr().setAnswerOrder(order);
      linktest::fillMainList(list);
      const std::vector<int> before = mainNumbers();
      ui.boxes.clear();
      command(cmProgramTransceiver);
      // The question comes first, so the outcome is the last box.
      ASSERT_EQ(ui.texts().back(), "Programmed Successfully.");
      ui.boxes.clear();
      toEditor.clear();
      command(cmVerifyTransceiver);
      EXPECT_EQ(ui.texts(), std::vector<std::string>{"Channels verified ok."});
      // Success must rest on a comparison of every channel. A verify that stopped early would show
      // the same box but a smaller count.
      EXPECT_EQ(link().verifiedCount, list.size());
      EXPECT_EQ(mainNumbers(), before);
      EXPECT_TRUE(toEditor.empty());
    }
  }
}

// The channel named is the lowest number that differs, the same whichever order the
// transceiver lists in; a channel held on one side only differs.
TEST_P(LinkTest, VerifyNamesTheLowestChannelThatDiffersWhicheverOrder) {
  // Each change is applied to a transceiver holding 3, 5 and 7. If the totals agree, the lowest
  // number that differs on either side is named: with 5 moved to 6 that is 5, with 7 moved to 1 it
  // is 1. If the totals differ, the box speaks of extra or missing channels and names none.
  const TransceiverChange cases[] = {
      {"one channel's Tx", [](sim::Transceiver& t) { t.store(sim::makeChannel(5, 5001, 0, 5001, 0, 0x07)); },
       "Verify Failed on Channel 5"},
      {"the first and the last sent", [](sim::Transceiver& t) {
         // Channel 7 was sent first and 3 last. Both differ, and 3 must be named even if 7 is
         // received and compared first.
         t.store(sim::makeChannel(7, 7000, 0, 7000, 0, 0x03));
         t.store(sim::makeChannel(3, 3000, 0, 3100, 0, 0x07 | 0x20));
       }, "Verify Failed on Channel 3"},
      {"one channel under another number", [](sim::Transceiver& t) {
         t.erase(5);
         t.store(sim::makeChannel(6, 5000, 0, 5000, 0, 0x07));
       }, "Verify Failed on Channel 5"},
      {"the lowest missing, a higher one in its place", [](sim::Transceiver& t) {
         t.erase(3);
         t.store(sim::makeChannel(11, 3000, 0, 3000, 0, 0x07));
       }, "Verify Failed on Channel 3"},
      {"a lower one in the place of the highest", [](sim::Transceiver& t) {
         t.erase(7);
         t.store(sim::makeChannel(1, 7000, 0, 7000, 0, 0x07));
       }, "Verify Failed on Channel 1"},
      {"one more", [](sim::Transceiver& t) { t.store(sim::makeChannel(1, 7000, 0, 7000, 0, 0x07)); },
       "Extra channels are programmed in the transceiver that are not in the channel list."},
      {"one fewer", [](sim::Transceiver& t) { t.erase(5); },
       "Some channels in the channel list are not programmed in the transceiver."},
  };
  // Sent in the order 7, 5, 3.
  const std::vector<ChannelSlot> list = {makeSlot(7, {7000, 0}, kNoFrequency, "U", "E", "S"),
                                         makeSlot(5, {5000, 0}, kNoFrequency, "U", "E", "S"),
                                         makeSlot(3, {3000, 0}, kNoFrequency, "U", "E", "S")};
  for (const sim::AnswerOrder order : kAnswerOrders) {
    for (const TransceiverChange& c : cases) {
      SCOPED_TRACE(orderName(order));
      SCOPED_TRACE(c.name);
      tcvr().eraseAll();
      tcvr().setAnswerOrder(order);
      linktest::fillMainList(list);
      command(cmProgramTransceiver);
      // Between Program and Verify, so that the list still holds what was sent and the transceiver
      // alone has changed.
      c.change(tcvr());
      ui.boxes.clear();
      command(cmVerifyTransceiver);
      EXPECT_EQ(ui.texts(), std::vector<std::string>{c.message});
    }
  }
}

TEST_P(LinkTest, ProgramCancelledSendsNothing) {
  linktest::fillMainList({makeSlot(3, {2182, 0}, kNoFrequency, "U", "E", "S")});
  ui.answers = {cmCancel};
  command(cmProgramTransceiver);
  // Not even a hello: the question comes before any traffic.
  EXPECT_TRUE(ids().empty());
  EXPECT_TRUE(toFileManager.empty());
}

// Program first asks whether the value being typed is one its field accepts: a refused one
// (the field has shown its message) sends nothing and asks nothing; an accepted one programs.
TEST_P(LinkTest, ProgramAsksTheFieldFirstAndSendsNothingWhenItRefuses) {
  linktest::fillMainList({makeSlot(3, {1, 0}, kNoFrequency, "U", "E", "S")});
  int asked = 0;
  bool accepted = false;
  // The lambda refers to locals of this test, while the link lives on until the fixture is
  // destroyed. That holds because the check is called from within command() and not later.
  link().setFieldCheck([&] {
    ++asked;
    return accepted;
  });
  command(cmProgramTransceiver);
  EXPECT_EQ(asked, 1);
  // No question either, which shows that the field is asked before the user is.
  EXPECT_TRUE(ui.texts().empty());
  EXPECT_TRUE(ids().empty());
  EXPECT_TRUE(toFileManager.empty());

  accepted = true;
  linktest::fillMainList({makeSlot(3, {2182, 0}, kNoFrequency, "U", "E", "S")});
  command(cmProgramTransceiver);
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(shown("Programmed Successfully."));
  EXPECT_EQ(count(pkChannel), 1u);
}

TEST_P(LinkTest, WrongModelIsRefused) {
  // The simulator alone changes its model. The link keeps the environment set for the test's
  // parameter, so the two no longer agree.
  tcvr().setModel(GetParam() == sim::Model::m5860 ? sim::Model::m5720 : sim::Model::m5860);
  linktest::fillMainList({makeSlot(3, {2182, 0}, kNoFrequency, "U", "E", "S")});
  command(cmProgramTransceiver);
  const std::string other = GetParam() == sim::Model::m5860 ? "63-48158" : "63-48157";
  EXPECT_EQ(ui.texts(), (std::vector<std::string>{
                            kProgramQuestion,
                            "Communications aborted. Transceiver (" + other + ") is not of correct type."}));
  // The operation ends with the acknowledged type reply. No 53 follows, so a transceiver of the
  // wrong type keeps its channels.
  EXPECT_EQ(ids(), (Ids{51, 56, 77}));
  EXPECT_TRUE(toFileManager.empty());

  ui.boxes.clear();
  tcvr().setModel(GetParam());
  // The model is the right one again, so the refusal comes from the invalid type alone, and the
  // brackets in the message stay empty.
  tcvr().setTypeValid(false);
  command(cmVerifyTransceiver);
  EXPECT_EQ(ui.texts(),
            std::vector<std::string>{"Communications aborted. Transceiver () is not of correct type."});
}

TEST_P(LinkTest, VerifyOfAnEqualTransceiver) {
  storeThree(tcvr());
  command(cmReadTransceiver);
  ui.boxes.clear();
  command(cmVerifyTransceiver);
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"Channels verified ok."});
  EXPECT_EQ(link().verifiedCount, 3);
  // While verify mode is on, received channels are compared and not stored. Were it left on, the
  // read below would not bring in channel 14.
  EXPECT_EQ(link().verifyMode, 0);
  // Verify leaves the list as it was, and a later read stores again.
  tcvr().store(sim::makeChannel(14, 8000, 0, 8000, 0, 0x07));
  ui.boxes.clear();
  command(cmReadTransceiver);
  EXPECT_EQ(ChannelStore::countChannels(0), 4);
}

TEST_P(LinkTest, VerifyMismatches) {
  // Each change departs from storeThree in one respect: channel 9 goes from 0x07 to 0x17 for the
  // emergency, channel 2 from 0x2B to 0x0B for the selcall. 0x0F sets both sideband bits, which
  // matches none of the three sidebands and must still count as a difference.
  const TransceiverChange cases[] = {
      {"Tx differs", [](sim::Transceiver& t) { t.store(sim::makeChannel(5, 6216, 0, 6216, 0, 0x13)); },
       "Verify Failed on Channel 5"},
      {"Rx differs", [](sim::Transceiver& t) { t.store(sim::makeChannel(2, 4125, 50, 4418, 0, 0x2B)); },
       "Verify Failed on Channel 2"},
      {"sideband differs", [](sim::Transceiver& t) { t.store(sim::makeChannel(9, 2182, 0, 2182, 0, 0x0B)); },
       "Verify Failed on Channel 9"},
      {"sideband bits 0Ch", [](sim::Transceiver& t) { t.store(sim::makeChannel(9, 2182, 0, 2182, 0, 0x0F)); },
       "Verify Failed on Channel 9"},
      {"emergency differs", [](sim::Transceiver& t) { t.store(sim::makeChannel(9, 2182, 0, 2182, 0, 0x17)); },
       "Verify Failed on Channel 9"},
      {"selcall differs", [](sim::Transceiver& t) { t.store(sim::makeChannel(2, 4125, 50, 4417, 0, 0x0B)); },
       "Verify Failed on Channel 2"},
      {"first of two differing", [](sim::Transceiver& t) {
         t.store(sim::makeChannel(2, 4125, 50, 4417, 0, 0x0B));
         t.store(sim::makeChannel(9, 2182, 0, 2182, 0, 0x0B));
       }, "Verify Failed on Channel 2"},
      {"an extra channel", [](sim::Transceiver& t) { t.store(sim::makeChannel(11, 9000, 0, 9000, 0, 0x07)); },
       "Extra channels are programmed in the transceiver that are not in the channel list."},
      {"a channel missing", [](sim::Transceiver& t) { t.erase(9); },
       "Some channels in the channel list are not programmed in the transceiver."},
  };
  for (const TransceiverChange& c : cases) {
    sim::Transceiver& t = tcvr();
    t.clearLog();
    t.eraseAll();
    storeThree(t);
    ui.boxes.clear();
    // Every round begins with a list equal to the transceiver; the change made afterwards is then
    // the one difference.
    command(cmReadTransceiver);
    c.change(t);
    ui.boxes.clear();
    command(cmVerifyTransceiver);
    ASSERT_EQ(ui.boxes.size(), 1u) << c.name;
    EXPECT_EQ(ui.boxes[0].text, c.message) << c.name;
    // rfind with position 0 tests whether the text begins this way. A named channel comes in an
    // error box with OK and Cancel, differing totals in a warning with OK alone.
    if (c.message.rfind("Verify Failed", 0) == 0) {
      EXPECT_EQ(ui.boxes[0].options, mfError | mfOKCancel) << c.name;
      EXPECT_EQ(ui.boxes[0].helpCtx, hcDialog) << c.name;
    } else {
      EXPECT_EQ(ui.boxes[0].options, mfWarning | mfOKButton) << c.name;
    }
    EXPECT_EQ(link().verifyMode, 0) << c.name;
  }
}

TEST_P(LinkTest, VerifyWithoutReplyShowsTheReadErrorAndEndsVerifyMode) {
  storeThree(tcvr());
  command(cmReadTransceiver);
  ui.boxes.clear();
  // A fault names its kind, the identifier of the PC's frame it acts on and how many times it
  // strikes, -1 being without end. Here the request for channels is never answered.
  tcvr().addFault({sim::FaultKind::Silence, 54, -1});
  command(cmVerifyTransceiver);
  EXPECT_EQ(ui.texts(), std::vector<std::string>{kReadError});
  EXPECT_EQ(link().verifyMode, 0);
  // Received channels are stored again afterwards.
  tcvr().clearFaults();
  ChannelStore::clearList(0);
  ui.boxes.clear();
  command(cmReadTransceiver);
  EXPECT_EQ(ChannelStore::countChannels(0), 3);
}

TEST_P(LinkTest, VerifyCutShortByAnErrorPacketReportsNoSuccess) {
  storeThree(tcvr());
  command(cmReadTransceiver);
  ui.boxes.clear();
  tcvr().addFault({sim::FaultKind::ErrorReply, 54, 1, 0, 0, 70});  // instead of the channels
  command(cmVerifyTransceiver);
  // Exactly one box. No channel was compared, so neither success nor a missing channel may be
  // reported.
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"Transceiver could not complete operation."});
}

TEST_P(LinkTest, ClearUnprotectedKeepsProtectedChannelsAndTheList) {
  storeThree(tcvr());
  tcvr().setProtected(9, true);
  linktest::fillMainList({makeSlot(1, {3000, 0}, kNoFrequency, "U", "E", "S")});
  command(cmClearUnprotected);
  EXPECT_EQ(ui.texts(), (std::vector<std::string>{
                            "All unprotected channels will be deleted both in the transceiver and on screen.",
                            "Channels Cleared."}));
  EXPECT_EQ(ui.boxes[0].options, mfConfirmation | mfOKCancel);
  EXPECT_EQ(ui.boxes[0].helpCtx, hcDialog);
  EXPECT_EQ(ids(), (Ids{51, 56, 77, 52}));
  ASSERT_EQ(tcvr().channels().size(), 1u);
  EXPECT_EQ(tcvr().channels().begin()->first, 9);
  // Channel 1 exists in the list only and survives; the transceiver lost 2 and 5.
  EXPECT_EQ(ChannelStore::countChannels(0), 1);
  EXPECT_EQ(toEditor, std::vector<ushort>{cmRefreshList});
}

TEST_P(LinkTest, ClearAllEmptiesTransceiverAndList) {
  storeThree(tcvr());
  tcvr().setProtected(9, true);
  linktest::fillMainList({makeSlot(1, {3000, 0}, kNoFrequency, "U", "E", "S")});
  command(cmClearAllChannels);
  EXPECT_EQ(ui.texts(),
            (std::vector<std::string>{"All channels will be deleted both in the transceiver and on screen.",
                                      "Channels Cleared."}));
  // 53 instead of 52 is what takes the protected channel 9 along. Program sends the same
  // identifier before its channels.
  EXPECT_EQ(ids(), (Ids{51, 56, 77, 53}));
  EXPECT_TRUE(tcvr().channels().empty());
  EXPECT_EQ(ChannelStore::countChannels(0), 0);
}

TEST_P(LinkTest, ClearRefusedByTheTransceiverIsAFailure) {
  linktest::fillMainList({makeSlot(1, {3000, 0}, kNoFrequency, "U", "E", "S")});
  tcvr().addFault({sim::FaultKind::ErrorReply, 53, 1, 0, 0, 70});
  command(cmClearAllChannels);
  EXPECT_EQ(ui.texts(),
            (std::vector<std::string>{"All channels will be deleted both in the transceiver and on screen.",
                                      "Transceiver could not complete operation."}));
  // The list is emptied only once the transceiver has confirmed, so after a refusal both sides
  // keep their channels.
  EXPECT_EQ(ChannelStore::countChannels(0), 1);
  EXPECT_TRUE(toEditor.empty());
}

TEST_P(LinkTest, ClearWithoutConfirmationGivesUpAfterFiveAttempts) {
  tcvr().addFault({sim::FaultKind::Silence, 52, -1});
  command(cmClearUnprotected);
  // This clear is repeated until confirmed or five sendings are used up, unlike the clear inside
  // programming, which is sent once and then passed over.
  EXPECT_EQ(count(52), 5u);
  EXPECT_TRUE(shown("Channels may not have been cleared, command not confirmed."));
  EXPECT_FALSE(shown("Channels Cleared."));
}

TEST_P(LinkTest, Identification) {
  const std::uint8_t id[7] = {0x01, 0xA2, 0x03, 0xB4, 0x05, 0xC6, 0x7F};
  tcvr().setIdentification(id);
  command(cmReadIdentification);
  // Neither hello nor type check comes first. The request shares identifier 54 with the channel
  // request and differs in the bytes after it.
  EXPECT_EQ(ids(), (Ids{54, 77}));
  EXPECT_EQ(tcvr().framesFromPc()[0], (std::vector<std::uint8_t>{0x03, 0x36, 0x10, 0xFF, 0xB8}));
  ASSERT_EQ(ui.boxes.size(), 1u);
  // The seven bytes in hexadecimal, grouped in pairs, with the seventh on its own.
  EXPECT_EQ(ui.boxes[0].text, "Identification Number : 01A2-03B4-05C6-7F");
  EXPECT_EQ(ui.boxes[0].options, mfInformation | mfOKButton);

  ui.boxes.clear();
  tcvr().addFault({sim::FaultKind::ErrorReply, 54, 1, 0, 0, 74});
  command(cmReadIdentification);
  EXPECT_EQ(ui.texts(), (std::vector<std::string>{"Invalid instance.", "Serial Number not received."}));

  ui.boxes.clear();
  tcvr().addFault({sim::FaultKind::Silence, 54, 1});
  command(cmReadIdentification);
  // The fault strikes once, so a second request would have been answered and shown a box. No box
  // therefore means that this request is not repeated and that its silence is not reported.
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_P(LinkTest, SilentTransceiverIsTriedFiveTimes) {
  tcvr().addFault({sim::FaultKind::Silence, 51, -1});
  command(cmVerifyTransceiver);
  EXPECT_EQ(ids(), (Ids{51, 51, 51, 51, 51}));
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"Could not establish communication with transceiver."});
  EXPECT_EQ(link().retryPackets, 5);
}

TEST_P(LinkTest, LateRepliesPastEachTimeOut) {
  // The identifier whose reply is held back, for how long, and how many times the link should send
  // that frame in all.
  struct Case {
    const char* name;
    std::uint8_t trigger;
    std::uint32_t delayMs;
    std::size_t sends;
  };
  // Time-outs for the first byte of a reply: hello 0.9 s, channel 4.0 s, clear 5.0 s, others
  // 1.5 s. A reply within its time-out is taken; a later one makes the link send again (the
  // late reply then answers the second sending). A clear that is not confirmed in time does
  // not stop programming.
  const Case cases[] = {
      {"hello in time", 51, 800, 1},    {"hello late", 51, 1100, 2},
      {"type in time", 56, 1400, 1},    {"type late", 56, 1700, 2},
      {"clear in time", 53, 4900, 1},   {"clear late", 53, 5200, 1},
      {"channel in time", 15, 3900, 1}, {"channel late", 15, 4200, 2},
  };
  for (const Case& c : cases) {
    sim::Transceiver& t = tcvr();
    t.clearFaults();
    t.clearLog();
    t.eraseAll();
    ui.boxes.clear();
    toFileManager.clear();
    linktest::fillMainList({makeSlot(4, {2182, 0}, kNoFrequency, "U", "E", "S")});
    // Strikes the first sending only. For "hello late" the link gives up after 900 ms and sends
    // again, and the reply due at 1100 ms is then taken for the second hello, giving two sendings.
    t.addFault({sim::FaultKind::Delay, c.trigger, 1, c.delayMs});
    const std::uint64_t before = clock.elapsedMs();
    command(cmProgramTransceiver);
    EXPECT_EQ(ui.texts(), (std::vector<std::string>{kProgramQuestion, "Programmed Successfully."})) << c.name;
    EXPECT_EQ(count(c.trigger), c.sends) << c.name;
    // A channel sent twice is still one channel, as the transceiver keeps them by number. In
    // "clear late" the delayed clear must not have removed the channel sent after it.
    EXPECT_EQ(t.channels().size(), 1u) << c.name;
    if (c.sends == 2) {
      // The link waited out the time-out before sending again.
      EXPECT_GT(clock.elapsedMs() - before, c.delayMs) << c.name;
    }
    // Replies still on their way are dropped before the next case.
    for (int i = 0; i < 200; ++i) clock.sleepMs(50);
  }
}

TEST_P(LinkTest, DamagedTypeRepliesAreRetriedThenReported) {
  // Two damaged replies, then a good one: three sendings, and the operation goes on as if nothing
  // had happened. List and transceiver are both empty here, which counts as equal.
  tcvr().addFault({sim::FaultKind::BadChecksum, 56, 2});
  command(cmVerifyTransceiver);
  EXPECT_EQ(count(56), 3u);
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"Channels verified ok."});

  ui.boxes.clear();
  tcvr().clearLog();
  tcvr().addFault({sim::FaultKind::BadChecksum, 56, -1});
  command(cmVerifyTransceiver);
  // Five sendings are the limit here too. As the hello was answered, the box is the read error and
  // not the one about establishing communication.
  EXPECT_EQ(count(56), 5u);
  EXPECT_EQ(ui.texts(), std::vector<std::string>{kReadError});
}

TEST_P(LinkTest, ReadRecoversFromDamagedAndShortenedFramesWithNak) {
  storeThree(tcvr());
  // The last field skips one matching frame, the acknowledgement of the type reply. The next 77
  // acknowledges the first channel, and the answer to it is the second channel, which arrives
  // without its byte 6.
  tcvr().addFault({sim::FaultKind::DropByte, 77, 1, 0, 6, 0, 1});  // the second channel loses a byte
  tcvr().addFault({sim::FaultKind::BadChecksum, 54, 1});      // the first channel is damaged
  command(cmReadTransceiver);
  EXPECT_EQ(ui.texts(), std::vector<std::string>{});
  // The first channel arrives damaged after 54, is refused with 72 and acknowledged with 77 when
  // repeated. The second goes the same way, and the third needs a single 77.
  EXPECT_EQ(ids(), (Ids{51, 56, 77, 54, 72, 77, 72, 77, 77}));
  EXPECT_EQ(ChannelStore::countChannels(0), 3);
  // One for each refused frame. The good frame between the two did not set the count back.
  EXPECT_EQ(link().retryPackets, 2);
}

TEST_P(LinkTest, ReadGivesUpAfterFiveBadFramesAndKeepsWhatCame) {
  storeThree(tcvr());
  // From the second channel on, nothing valid arrives (the first acknowledgement is that of
  // the type reply).
  tcvr().addFault({sim::FaultKind::BadChecksum, 77, -1, 0, 0, 0, 1});
  tcvr().addFault({sim::FaultKind::BadChecksum, 72, -1});
  command(cmReadTransceiver);
  EXPECT_EQ(ui.texts(), std::vector<std::string>{kReadError});
  // The first bad frame answers a 77 and the other four answer a 72 each, which makes the five.
  EXPECT_EQ(count(72), 4u);
  EXPECT_EQ(ChannelStore::countChannels(0), 1);
  // The list was replaced by what came, so the file name is dropped although the read failed.
  EXPECT_EQ(toFileManager, std::vector<ushort>{cmClearFileName});
}

TEST_P(LinkTest, ReadEndsAfterFiveErrorPackets) {
  storeThree(tcvr());
  tcvr().addFault({sim::FaultKind::ErrorReply, 54, 1, 0, 0, 73});
  // The first error packet answers 54 and four more answer the 72s. Each shows its own box before
  // the read error ends the operation.
  tcvr().addFault({sim::FaultKind::ErrorReply, 72, -1, 0, 0, 73});
  command(cmReadTransceiver);
  const std::vector<std::string> expected = {
      "Command not recognised by transceiver.", "Command not recognised by transceiver.",
      "Command not recognised by transceiver.", "Command not recognised by transceiver.",
      "Command not recognised by transceiver.", kReadError};
  EXPECT_EQ(ui.texts(), expected);
  EXPECT_EQ(count(72), 4u);
}

TEST_P(LinkTest, ReadOfAChannelNumberOutsideTheRange) {
  // Raises the simulator's limit so that it can hold a number the link does not accept; the
  // highest the link takes is 15.
  tcvr().setHighestNumber(20);
  tcvr().store(sim::makeChannel(16, 3000, 0, 3000, 0, 0x07));
  tcvr().store(sim::makeChannel(4, 3000, 0, 3000, 0, 0x07));
  command(cmReadTransceiver);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Channel number 16 outside range.");
  EXPECT_EQ(ui.boxes[0].options, mfError | mfOKButton);
  EXPECT_EQ(ui.boxes[0].helpCtx, hcDialog);
  // Channel 4 is stored and 16 is left out. The bad number costs one box, not the rest of the
  // read.
  EXPECT_EQ(ChannelStore::countChannels(0), 1);
}

TEST_P(LinkTest, SixteenChannelsAreTooMany) {
  // Sixteen channel packets with numbers in range: the transceiver also lists a channel 0.
  for (std::uint16_t n = 0; n <= 15; ++n) tcvr().store(sim::makeChannel(n, 3000 + n, 0, 3000 + n, 0, 0x07));
  command(cmReadTransceiver);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Too many channels read in.");
  EXPECT_EQ(ui.boxes[0].options, mfWarning | mfOKButton);
  // Slots 0 to 14 took the first fifteen (channel 0 counts as an empty slot); channel 15
  // was not stored.
  EXPECT_EQ(ChannelStore::countChannels(0), 14);
  // Looks through all the slots, since the count above leaves out the one that holds channel 0.
  // The number starts at -1, so a slot that sets nothing cannot pass for 15.
  for (std::int16_t slot = 0; slot < kChannelsPerList; ++slot) {
    std::int16_t number = -1;
    ChannelStore::getNumber(slot, 0, number);
    EXPECT_NE(number, 15);
  }
  EXPECT_EQ(link().tooManyChannels, 1);
}

TEST_P(LinkTest, MemoryFullEndsProgrammingAsAFailure) {
  tcvr().setCapacity(2);
  linktest::fillMainList({makeSlot(1, {3000, 0}, kNoFrequency, "U", "E", "S"),
                          makeSlot(2, {3100, 0}, kNoFrequency, "U", "E", "S"),
                          makeSlot(3, {3200, 0}, kNoFrequency, "U", "E", "S"),
                          makeSlot(4, {3300, 0}, kNoFrequency, "U", "E", "S")});
  command(cmProgramTransceiver);
  EXPECT_EQ(ui.texts(), (std::vector<std::string>{kProgramQuestion, "Transceiver memory full.",
                                                  "Failed to program channels."}));
  // Channels 1 and 2 fit, and 3 is refused. A full memory is final: 3 is not sent again and 4 is
  // not tried.
  EXPECT_EQ(count(15), 3u);
  EXPECT_TRUE(toFileManager.empty());
}

TEST_P(LinkTest, ProgrammingGivesUpOnAChannelAfterFiveAttempts) {
  linktest::fillMainList({makeSlot(1, {3000, 0}, kNoFrequency, "U", "E", "S"),
                          makeSlot(2, {3100, 0}, kNoFrequency, "U", "E", "S")});
  tcvr().addFault({sim::FaultKind::BadChecksum, 15, -1});
  command(cmProgramTransceiver);
  // All five sendings are channel 1; after it is given up, channel 2 is not sent.
  EXPECT_EQ(count(15), 5u);
  EXPECT_EQ(ui.texts(), (std::vector<std::string>{kProgramQuestion, "Failed to program channels."}));
  EXPECT_TRUE(toFileManager.empty());
}

TEST_P(LinkTest, EscStopsProgrammingAfterTheCurrentChannel) {
  std::vector<ChannelSlot> list;
  for (std::int16_t n = 1; n <= 5; ++n) list.push_back(makeSlot(n, {3000, 0}, kNoFrequency, "U", "E", "S"));
  linktest::fillMainList(list);
  int polls = 0;
  // Called once after each channel sent, so the number of polls is the number of channels done.
  // The lambda refers to polls, a local of this test, and is used only during command().
  ui.keys = [&](ushort& key) {
    // Another key after the first channel is discarded; Esc comes after the second.
    ++polls;
    if (polls == 1) {
      key = 0x1E61;  // 'a'
      return true;
    }
    if (polls == 2) {
      // Scan code in the high byte, character in the low byte, as the PC BIOS gives keys; 0x1B is
      // the character of Esc.
      key = 0x011B;  // Esc
      return true;
    }
    return false;
  };
  command(cmProgramTransceiver);
  // Esc takes effect between channels: the second was completed, the third not begun. The stop
  // counts as a failure, so the file manager hears nothing of a programmed list.
  EXPECT_EQ(count(15), 2u);
  EXPECT_EQ(ui.texts(), (std::vector<std::string>{kProgramQuestion, "Failed to program channels."}));
  EXPECT_TRUE(toFileManager.empty());
}

TEST_P(LinkTest, OtherCommandsDoNothing) {
  // Commands meant for other parts of the program must pass through without a frame or a box.
  command(cmWipeMemory);
  command(cmQuit);
  EXPECT_TRUE(ids().empty());
  EXPECT_TRUE(ui.boxes.empty());
}

// Runs every test once for each model. The second argument builds the suffix of the test name,
// such as Model5720, so that a failure shows its model.
INSTANTIATE_TEST_SUITE_P(Models, LinkTest, ::testing::Values(sim::Model::m5720, sim::Model::m5860),
                         [](const auto& info) { return std::string("Model") + modelName(info.param); });

}  // namespace
