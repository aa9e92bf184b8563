// COPY EPROM against the simulated programmer, headless: the first screen, the type, loading
// the master, copy mode, the programmer's messages on row 20, the type change with "c" and
// every way out.
#include "ma1000/copy_eprom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen/keys.h"
#include "promcore/globals.h"
#include "promcore/radio_types.h"
#include "tests/ma1000_dialogue/programmer_fixture.h"

namespace ma1000 {
namespace {

using Commands = std::vector<std::string>;
// Text attribute with background 7 and foreground 0; the 0x0F the tests also expect is bright
// white on black.
constexpr std::uint8_t kInverse = 0x70;

// The tests queue their whole script of keys, waits and checks first and then call
// CopyEpromViaProgrammer, which runs it while it looks at the keyboard. A check inside At
// therefore sees the screen of that moment. The closing test for pending() equal to 0 proves that
// every queued key and check was really used; without it a check that never ran would go
// unnoticed.
class CopyTest : public ma1000_test::ProgrammerFixture {
 protected:
  // Only queues the check, so its place among the Type and Pause calls decides which drawing of
  // the instructions it looks at.
  void ExpectInstructions() {
    At([] {
      const auto at = [](int row, const std::string& text) {
        // One character more than the text is compared and must be blank, so leftovers directly
        // behind the text are caught too.
        EXPECT_EQ(WindowText(3, row, text.size() + 1), text + " ") << ScreenDump();
      };
      at(4, "  You may now insert the copy EPROM to program. ");
      at(9, "  will emit a short \"peep\". If a long \"chirp\" sound ");
      at(10, "  is heard an error has ocurred - details of the error ");
      at(15, "  copy.");
      at(16, "  NOTE: To change EPROM type hit \"C\" ! ");
      at(18, "                 To EXIT hit ESCape...                 ");
      EXPECT_EQ(WindowAttr(3, 18), kInverse);
      EXPECT_EQ(WindowAttr(3, 16), 0x0F);
    });
  }
  // Queues the check of the failure screen and the key that leaves it. withText tells whether an
  // error message of the programmer itself is expected: a refused command has one, a missing
  // prompt or an Esc has none.
  void ExpectFailureScreen(bool withText) {
    At([withText] {
      EXPECT_EQ(WindowText(12, 10, 45), " Reset MA1000, check cables and try again.   ") << ScreenDump();
      EXPECT_EQ(OnScreen("MA1000 Error message :-"), withText);
    });
    TypeText(" ");
  }
  // Lets the copy loop run for a while (on the virtual clock).
  void Pause(std::uint32_t ms = 300) { keys_->pushWait(ms); }
};

TEST_F(CopyTest, EscAtTheFirstScreenNeverOpensThePort) {
  sim::Programmer& device = UseSimulator();
  // Queued before the Esc, so it runs while the first screen is still up.
  At([] {
    EXPECT_EQ(WindowText(12, 10, 45), "       Insert the master EPROM to COPY       ") << ScreenDump();
    EXPECT_EQ(WindowText(12, 11, 45), "    Hit a key to continue ESCape to exit...  ");
    EXPECT_EQ(WindowAttr(12, 11), kInverse);
  });
  Type(scr::kbEsc);
  CopyEpromViaProgrammer();
  // The log being empty shows that not even an ESC asking for the prompt went out.
  EXPECT_TRUE(device.log().empty());
  EXPECT_EQ(keys_->pending(), 0u);
}

TEST_F(CopyTest, CopyModeShowsTheProgrammersMessagesAndChangesTheType) {
  promcore::RadioType = 2;  // 64 KB: still no address commands while copying
  sim::Programmer& device = UseSimulator(65536);
  // With a signature "DS" succeeds and the type menu does not come, so no menu keys are scripted.
  device.setSignature("27C512");
  Type(scr::kbEnter);
  ExpectInstructions();
  // The message is sent from inside the callback so that it takes the clock time at which the copy
  // loop runs, not the time at which the script is built. The pause after it gives the loop time
  // to collect the text.
  At([this] { Device().sendMessage("VERIFY ERROR AT 1234", serving_.monotonicMs()); });
  Pause();
  At([] {
    EXPECT_EQ(WindowText(2, 20, 21), "VERIFY ERROR AT 1234 ") << ScreenDump();
    EXPECT_EQ(WindowAttr(2, 20), kInverse);
  });
  At([this] { Device().sendMessage("BLANK", serving_.monotonicMs()); });
  Pause();
  At([] {
    // "BLANK" and 16 spaces make the same 21 columns as before: the shorter message must wipe the
    // rest of the 20 characters of the earlier one.
    EXPECT_EQ(WindowText(2, 20, 21), "BLANK" + std::string(16, ' ')) << ScreenDump();
    EXPECT_EQ(WindowAttr(2, 20), kInverse);
    EXPECT_EQ(WindowAttr(2, 7), 0x0F);
  });
  TypeText("c");
  ExpectInstructions();
  TypeText("C");
  Pause();
  Type(scr::kbEsc);
  CopyEpromViaProgrammer();
  // The first "DS" finds the type, "LB" loads the master and "Y96,F5" starts copy mode. The keys
  // "c" and "C" add one "DS" each; a type change neither loads the master again nor restarts copy
  // mode.
  EXPECT_EQ(device.commands(), (Commands{"DS", "LB", "Y96,F5", "DS", "DS"}));
  EXPECT_TRUE(device.copyMode());
  EXPECT_FALSE(OnScreen("Reset MA1000"));
  EXPECT_EQ(keys_->pending(), 0u);
}

TEST_F(CopyTest, ProgrammerMessagesStayInTheirField) {
  sim::Programmer& device = UseSimulator();
  device.setSignature("27C256");
  Type(scr::kbEnter);
  ExpectInstructions();
  struct Case {
    std::string message;
    std::string shown;  // from (2, 20)
  } cases[] = {
      {"LINE ONE\r\nLINE TWO", "LINE ONELINE TWO"},
      {"\a\x7f" "BELL", "BELL"},
      // 78 characters collected with the apostrophes: 76 between them, up to the window's edge.
      {std::string(90, 'L'), std::string(76, 'L')},
      {"SHORT", "SHORT"},  // over the whole of the long one
  };
  // Nothing is shown during this loop; the cases are only queued one after the other and run in
  // that order inside the single call below.
  for (const Case& c : cases) {
    const std::string message = c.message;
    At([this, message] { Device().sendMessage(message, serving_.monotonicMs()); });
    Pause();
    const std::string shown = c.shown;
    // Read while the script is built, so each case compares with the count from before the program
    // ran, and a beep in any case, such as for the \a, fails the test.
    const int beeps = keys_->beeps();
    At([shown, beeps, this] {
      // Padding to 76 columns also checks that a message leaves nothing of a longer one before it.
      EXPECT_EQ(WindowText(2, 20, 76), shown + std::string(76 - shown.size(), ' ')) << ScreenDump();
      // The rows below must stay blank, which shows that the 90-character message did not wrap.
      EXPECT_EQ(WindowText(1, 21, 77), std::string(77, ' ')) << ScreenDump();
      EXPECT_EQ(WindowText(1, 22, 77), std::string(77, ' '));
      EXPECT_EQ(keys_->beeps(), beeps);
    });
  }
  Type(scr::kbEsc);
  CopyEpromViaProgrammer();
  EXPECT_EQ(keys_->pending(), 0u);
}

TEST_F(CopyTest, KeysTypedWhileTheMasterLoadsAnswerNothing) {
  sim::Programmer& device = UseSimulator();
  device.setSignature("27C256");
  // The reply to "LB" takes 5 seconds, long enough for the keys below to arrive while the master
  // is loading.
  device.faults().commandDelays["LB"] = 5000;
  Type(scr::kbEnter);
  // Esc (and another key) typed while " Loading EPROM to copy... " is up: nothing reads the
  // keyboard before the instructions come.
  keys_->pushKey(scr::kbEsc);
  // Pushed without the wait that Type puts in front, so the key does not hold back until the Esc
  // has been read.
  keys_->pushKey(scr::keyWordOf('c'));
  ExpectInstructions();
  At([this] { EXPECT_TRUE(Device().copyMode()); });
  Pause();
  ExpectInstructions();
  Type(scr::kbEsc);
  CopyEpromViaProgrammer();
  // A "c" that was taken would have added a second "DS", and an Esc that was taken would have
  // ended the dialogue before the copy checks ran.
  EXPECT_EQ(device.commands(), (Commands{"DS", "LB", "Y96,F5"}));
  EXPECT_FALSE(OnScreen("Reset MA1000"));
  EXPECT_EQ(keys_->pending(), 0u);
}

TEST_F(CopyTest, EscEndsTheWaitOfAProgrammerThatStoppedAnswering) {
  sim::Programmer& device = UseSimulator();
  device.setSignature("27C256");
  // The line goes dead at "LB", which is why the command list further down holds only "DS".
  device.faults().goneAt = "LB";
  Type(scr::kbEnter);
  keys_->pushWait(5000);
  Type(scr::kbEsc);
  std::uint64_t failedAt = 0;
  At([this, &failedAt] {
    failedAt = serving_.monotonicMs();
    EXPECT_EQ(WindowText(12, 10, 45), " Reset MA1000, check cables and try again.   ") << ScreenDump();
    EXPECT_FALSE(OnScreen("MA1000 Error message :-"));
  });
  TypeText(" ");
  // Taken just before the call; the callback writes failedAt while that call runs, so the local
  // variable must outlive it.
  const std::uint64_t start = serving_.monotonicMs();
  CopyEpromViaProgrammer();
  EXPECT_EQ(device.commands(), (Commands{"DS"}));
  EXPECT_FALSE(device.copyMode());
  EXPECT_GT(failedAt, start);
  // Esc comes after 5 seconds. Without it the wait for the acknowledgement would last about 1000
  // seconds, so the limit of 10 seconds proves that the key ended it.
  EXPECT_LT(failedAt - start, 10000u);
  EXPECT_EQ(keys_->pending(), 0u);
}

TEST_F(CopyTest, FailuresShowTheResetScreen) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> errors;
    bool silent;
    Commands commands;
    bool withText;
  } cases[] = {
      {"no prompt", {}, true, {}, false},
      {"loading refused", {{"LB", "NO EPROM"}}, false, {"DS", "LB"}, true},
      {"copy mode refused", {{"Y96,F5", "BAD"}}, false, {"DS", "LB", "Y96,F5"}, true},
  };
  // The expected commands stop at the step that failed: a silent programmer gets none, and a
  // refused "LB" is not followed by "Y96,F5".
  for (const Case& c : cases) {
    sim::Programmer& device = UseSimulator();
    device.setSignature("27C256");
    device.faults().errorReplies = c.errors;
    device.faults().silent = c.silent;
    Type(scr::kbEnter);
    ExpectFailureScreen(c.withText);
    CopyEpromViaProgrammer();
    EXPECT_EQ(device.commands(), c.commands) << c.name;
    EXPECT_EQ(keys_->pending(), 0u) << c.name;
  }
}

TEST_F(CopyTest, EscInTheFirstTypeMenuLeavesQuietly) {
  sim::Programmer& device = UseSimulator();  // no signature: the menu comes
  Type(scr::kbEnter);
  At([] { EXPECT_TRUE(OnScreen("SELECT EPROM TYPE")) << ScreenDump(); });
  Type(scr::kbEsc);
  CopyEpromViaProgrammer();
  EXPECT_EQ(device.commands(), (Commands{"DS"}));
  // Leaving the first menu counts as an exit, unlike the type change abandoned in the copy loop,
  // which ends on the failure screen.
  EXPECT_FALSE(OnScreen("Reset MA1000"));
  EXPECT_EQ(keys_->pending(), 0u);
}

TEST_F(CopyTest, TypeChangeAbandonedInTheLoopEndsWithTheFailureScreen) {
  sim::Programmer& device = UseSimulator();
  Type(scr::kbEnter);
  Type(scr::kbEnter);  // the menu: NMC27C256
  ExpectInstructions();
  TypeText("c");
  Type(scr::kbEsc);    // the menu again: abandoned
  TypeText("c");       // does nothing now but redraw
  ExpectInstructions();
  Type(scr::kbEsc);
  ExpectFailureScreen(false);
  CopyEpromViaProgrammer();
  // Two "c" keys give only one more "DS": the first brings the menu that Esc abandons, and after
  // that failure the second sends nothing. The failure is remembered and shown when Esc leaves the
  // loop.
  EXPECT_EQ(device.commands(), (Commands{"DS", "I1 NMC27C256", "LB", "Y96,F5", "DS"}));
  EXPECT_EQ(keys_->pending(), 0u);
}

TEST_F(CopyTest, MessageWithoutItsClosingApostropheDoesNotHoldTheKeyboard) {
  sim::Programmer& device = UseSimulator();
  device.setSignature("27C256");
  Type(scr::kbEnter);
  // An opening apostrophe and text, and nothing more: given up after 10 s, what came is shown.
  At([this] { Device().send("'HALF A MESS", serving_.monotonicMs()); });
  // Twice the 10 seconds after which the unfinished message is given up, so the check comes after
  // it was shown.
  Pause(20000);
  // Twelve characters arrive and ten are shown: the first and the last one collected are cut off,
  // which in a complete message are the two apostrophes.
  At([] { EXPECT_EQ(WindowText(2, 20, 11), "HALF A MES ") << ScreenDump(); });
  Type(scr::kbEsc);
  CopyEpromViaProgrammer();
  EXPECT_FALSE(OnScreen("Reset MA1000"));
  EXPECT_EQ(keys_->pending(), 0u);
}

}  // namespace
}  // namespace ma1000
