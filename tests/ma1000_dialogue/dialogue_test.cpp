// The MA1000 command dialogue against the simulated programmer over a pseudo-terminal: the
// prompt, commands with their echo, replies and their time-outs, the port's kit errors and
// the choice of the EPROM type.
#include "ma1000/ma1000_dialogue.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

#include <string>
#include <vector>

#include "platform/screen/keys.h"
#include "platform/serial/kit1988.h"
#include "promcore/globals.h"
#include "promcore/radio_types.h"
#include "tests/ma1000_dialogue/programmer_fixture.h"

namespace ma1000 {
namespace {

using ma1000_test::Printable;

// The steps share one ok flag passed by reference. Opening the port leaves it alone, the prompt
// sets it anew, and commands, replies and the type choice work only while it is true.
class DialogueTest : public ma1000_test::ProgrammerFixture {};

TEST_F(DialogueTest, PromptComesAfterAnEscAndClosingTheLineWorks) {
  UseSimulator();
  bool ok = true;
  OpenProgrammerPort(ok);
  GetProgrammerPrompt(ok);
  CloseProgrammerPort();
  EXPECT_TRUE(ok);
  const std::string sent = Device().pcBytes();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.find_first_not_of('\x1b'), std::string::npos) << Printable(sent);
  // The simulator answers quickly, so the prompt must come within the first few tries and not near
  // the limit of 101.
  EXPECT_LE(sent.size(), 3u) << Printable(sent);
}

TEST_F(DialogueTest, NoPromptAfter101EscsFailsAlsoWhenOkWasFalse) {
  harness::PtyPair& port = UseBarePort();
  // A false flag on entry must not stop the prompt: both rounds send the full 101 ESCs, and the
  // result comes from the line alone.
  for (bool okOnEntry : {true, false}) {
    bool ok = okOnEntry;
    OpenProgrammerPort(ok);
    GetProgrammerPrompt(ok);
    CloseProgrammerPort();
    EXPECT_FALSE(ok);
    EXPECT_EQ(port.read(1000, 50), std::string(101, '\x1b'));
  }
}

TEST_F(DialogueTest, PromptOnTheLastTryStillFails) {
  // Only a character that comes before the 101st try can succeed: the answer to each ESC
  // is held back until after 101 tries have been made.
  sim::Programmer& device = UseSimulator();
  // Between 101 tries lie 100 gaps of 10 ms, so the answer to the first ESC is due at 1000 ms,
  // when the last try is already being made.
  device.faults().replyDelayMs = 100 * 10;
  bool ok = true;
  OpenProgrammerPort(ok);
  GetProgrammerPrompt(ok);
  CloseProgrammerPort();
  EXPECT_FALSE(ok);
  EXPECT_EQ(device.pcBytes(), std::string(101, '\x1b'));
}

TEST_F(DialogueTest, CommandIsEchoedAcknowledgedAndItsReplyTaken) {
  sim::Programmer& device = UseSimulator();
  device.setSignature("27C256");
  bool ok = true;
  // The old text must be gone afterwards, which shows that the reply is cleared even when the
  // command succeeds.
  std::string reply = "old";
  OpenProgrammerPort(ok);
  SendProgrammerCommand("DS", ok);
  // The time-out counts hundredths of a second, so 500 stands for 5000 ms; the time-out test below
  // measures this.
  AwaitProgrammerReply(ok, reply, 500);
  CloseProgrammerPort();
  EXPECT_TRUE(ok);
  EXPECT_EQ(reply, "");
  EXPECT_EQ(Printable(device.pcBytes()), Printable("DS\r\n"));
  // The device's side of one command: the echo "DS", the "." that acknowledges it, the result line
  // and the "+" that ends the reply. The result line is not handed back, as the empty reply above
  // shows.
  EXPECT_EQ(Printable(device.deviceBytes()), Printable("DS.\r\n27C256\r\n+"));
}

TEST_F(DialogueTest, ArgumentLinesAreTwoCommandLines) {
  sim::Programmer& device = UseSimulator(65536);
  bool ok = true;
  std::string reply;
  OpenProgrammerPort(ok);
  SendProgrammerCommand("I1", ok);
  SendProgrammerCommand("27512", ok);
  AwaitProgrammerReply(ok, reply, 600);
  CloseProgrammerPort();
  EXPECT_TRUE(ok);
  EXPECT_EQ(Printable(device.pcBytes()), Printable("I1\r\n27512\r\n"));
  // After "I1" the device answers "=" and waits for the argument, and the "." comes only after
  // "27512". The first SendProgrammerCommand must therefore accept "=" as an acknowledgement too,
  // or ok would be false before the argument is sent.
  EXPECT_EQ(Printable(device.deviceBytes()), Printable("I1=27512.\r\n+"));
  EXPECT_EQ(device.partName(), "27512");
}

TEST_F(DialogueTest, ErrorReplyFailsAndKeepsItsWholeText) {
  sim::Programmer& device = UseSimulator();
  device.faults().errorReplies["LB"] = "EPROM NOT READ";
  bool ok = true;
  std::string reply;
  OpenProgrammerPort(ok);
  SendProgrammerCommand("LB", ok);
  AwaitProgrammerReply(ok, reply, 6000);
  CloseProgrammerPort();
  EXPECT_FALSE(ok);
  // A failed reply is kept with its line ends, apostrophes and closing "+", unlike a good one,
  // which comes back empty.
  EXPECT_EQ(Printable(reply), Printable("\r\n'EPROM NOT READ'\r\n+"));
}

TEST_F(DialogueTest, ReplyTimeOutOnTheVirtualClock) {
  struct Case {
    std::uint32_t delayMs;
    std::int32_t timeout;
    bool ok;
  } cases[] = {
      {4000, 500, true},   // in time
      {6000, 500, false},  // after the time-out: nothing collected, Ok false
      {0, 500, true},
  };
  for (const Case& c : cases) {
    sim::Programmer& device = UseSimulator();
    device.faults().replyDelayMs = c.delayMs;
    bool ok = true;
    std::string reply = "x";
    OpenProgrammerPort(ok);
    SendProgrammerCommand("LB", ok);
    // The delay holds back only the reply; echo and acknowledgement still come at once, so the
    // command itself must succeed.
    ASSERT_TRUE(ok);
    const std::uint64_t before = serving_.monotonicMs();
    AwaitProgrammerReply(ok, reply, c.timeout);
    const std::uint64_t waited = serving_.monotonicMs() - before;
    CloseProgrammerPort();
    EXPECT_EQ(ok, c.ok) << c.delayMs;
    EXPECT_EQ(reply, "") << c.delayMs;
    if (!c.ok) {
      // 500 hundredths are 5000 ms. The 200 ms above that leave room for the steps in which the
      // wait looks at the clock.
      EXPECT_GE(waited, 5000u);
      EXPECT_LT(waited, 5200u);
    }
  }
}

TEST_F(DialogueTest, ReplyStepsDoNothingWhenOkIsFalse) {
  harness::PtyPair& port = UseBarePort();
  bool ok = false;
  std::string reply = "kept";
  OpenProgrammerPort(ok);
  // Input that would end a reply at its "+" is already waiting, so a step that read it despite the
  // false flag would change the reply.
  port.write("xyz+");
  SendProgrammerCommand("DS", ok);
  AwaitProgrammerReply(ok, reply, 500);
  CloseProgrammerPort();
  EXPECT_FALSE(ok);
  // With ok false the reply is not even cleared, unlike in a wait that times out.
  EXPECT_EQ(reply, "kept");
  EXPECT_EQ(port.read(100, 50), "");
}

TEST_F(DialogueTest, NeverEchoedCharactersAreSentElevenTimesEach) {
  sim::Programmer& device = UseSimulator();
  device.faults().noEcho = true;
  bool ok = true;
  OpenProgrammerPort(ok);
  SendProgrammerCommand("DB", ok);
  CloseProgrammerPort();
  EXPECT_TRUE(ok);  // the "." came
  // Each character is given up after 11 sends and the next one follows; the line end goes out
  // once. A missing echo alone does not fail the command, since only the acknowledgement decides.
  EXPECT_EQ(Printable(device.pcBytes()), Printable(std::string(11, 'D') + std::string(11, 'B') + "\r\n"));
}

TEST_F(DialogueTest, LateEchoMakesTheCharacterGoAgain) {
  struct Case {
    std::uint32_t echoDelayMs;
    std::string sent;
  } cases[] = {
      {50, "DB\r\n"},        // within the 11 reads of 10 ms
      {200, "DDBB\r\n"},     // after them: sent again, then the first echo matches
  };
  // One send waits 11 reads of 10 ms, that is 110 ms. An echo after 50 ms is in time; one after
  // 200 ms falls into the wait of the second send, so "D" goes out twice.
  for (const Case& c : cases) {
    sim::Programmer& device = UseSimulator();
    device.faults().echoDelayMs = c.echoDelayMs;
    bool ok = true;
    OpenProgrammerPort(ok);
    SendProgrammerCommand("DB", ok);
    CloseProgrammerPort();
    EXPECT_TRUE(ok);
    EXPECT_EQ(Printable(device.pcBytes()), Printable(c.sent)) << c.echoDelayMs;
  }
}

TEST_F(DialogueTest, NoAcknowledgementFailsAfter10001Tries) {
  harness::PtyPair& port = UseBarePort();
  serving_.waitUs = 0;
  // Replaces the handler that throws ScriptExhausted, because this long wait keeps looking for an
  // Esc that is not in the script.
  keys_->setExhaustedHandler([] {});  // nobody types: the keyboard is looked at in vain
  bool ok = true;
  OpenProgrammerPort(ok);
  const std::uint64_t before = serving_.monotonicMs();
  SendProgrammerCommand("PB", ok);
  const std::uint64_t waited = serving_.monotonicMs() - before;
  CloseProgrammerPort();
  EXPECT_FALSE(ok);
  EXPECT_EQ(Printable(port.read(1000, 50)), Printable(std::string(11, 'P') + std::string(11, 'B') + "\r\n"));
  // 10 ms, 2 x 121 echo reads of 10 ms, 100 ms, then 10,001 waits of 100 ms.
  EXPECT_EQ(waited, 10u + 2420u + 100u + 1000100u);
}

TEST_F(DialogueTest, EscEndsTheWaitForTheAcknowledgementOfADeadLine) {
  struct Case {
    const char* name;
    std::uint32_t typedAfterMs;  // after the keyboard is first looked at
    std::string keys;
    std::uint64_t endsBeforeMs;
  } cases[] = {
      {"Esc a minute on", 60000, "\x1b", 63000},
      {"other keys first", 3000, "x\r\x1b", 6000},
      {"Esc at once", 0, "\x1b", 3000},
  };
  // Each limit lies about 3 seconds after the Esc is typed, far below the 1000 seconds of the full
  // wait. Keys before the Esc are read and dropped without ending it.
  for (const Case& c : cases) {
    sim::Programmer& device = UseSimulator();
    device.faults().goneAt = "LB";
    bool ok = true;
    OpenProgrammerPort(ok);
    keys_->pushWait(c.typedAfterMs);
    TypeText(c.keys);
    TypeText("z");  // typed after the Esc: stays for whoever reads next
    const std::uint64_t before = serving_.monotonicMs();
    SendProgrammerCommand("LB", ok);
    const std::uint64_t waited = serving_.monotonicMs() - before;
    CloseProgrammerPort();
    EXPECT_FALSE(ok) << c.name;
    EXPECT_LT(waited, c.endsBeforeMs) << c.name;
    // Every character went out once, so the echo still worked and the line died only after the
    // whole command.
    EXPECT_EQ(device.pcBytes(), "LB\r\n") << c.name;
    // One unread key is two entries, its wait and the key itself: the dialogue must stop reading
    // right at the Esc.
    ASSERT_EQ(keys_->pending(), 2u) << c.name;  // the "z"
    // Otherwise the unread "z" would be the first key of the next case.
    keys_->clearScript();
  }
}

TEST_F(DialogueTest, ReplyWaitOverMidnightEndsAtItsTimeOut) {
  UseBarePort();
  serving_.waitUs = 0;
  // Two seconds before midnight, so the time of day starts again from 0 in the middle of the
  // 5-second wait. A plain difference of day times would turn negative there and the wait would
  // not end on time.
  serving_.setStart(dos::DateTime{2000, 1, 1, 6, 23, 59, 58, 0});
  bool ok = true;
  std::string reply;
  OpenProgrammerPort(ok);
  AwaitProgrammerReply(ok, reply, 500);
  CloseProgrammerPort();
  EXPECT_FALSE(ok);
  EXPECT_GE(serving_.monotonicMs(), 5000u);
  EXPECT_LT(serving_.monotonicMs(), 5200u);
}

TEST_F(DialogueTest, PortThatDoesNotOpenWritesTheKitErrorsAndThePromptFails) {
  ::setenv("DOS_COM1", (dir_ + "/no-such-port").c_str(), 1);
  bool ok = true;
  OpenProgrammerPort(ok);
  // Opening reports its errors on the screen only; the flag stays true, and the failure shows
  // first in GetProgrammerPrompt.
  EXPECT_TRUE(ok);
  GetProgrammerPrompt(ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(WindowRow(1).substr(0, 55), "Error in OpenA2 = 60 - COM1: the device does not exist ")
      << ScreenDump();
  // Reading and setting the options are still tried after the failed opening, and both give 3 as
  // no port is open.
  EXPECT_EQ(WindowRow(2).substr(0, 21), "Error in retopa2 = 3 ");
  EXPECT_EQ(WindowRow(3).substr(0, 21), "Error in setopa2 = 3 ");
  EXPECT_EQ(WindowRow(4).substr(0, 26), "Flushing the output queue ");
  EXPECT_EQ(WindowRow(5).substr(0, 25), "Flushing the input queue ");
}

TEST_F(DialogueTest, KitOperationsNeedTheDriverInstalled) {
  UseSimulator();
  // Taken out first, so that the next call meets a missing driver; the same call succeeds once it
  // is installed again.
  kit1988::remove();
  EXPECT_EQ(kit1988::OpenA2(1, 20000, 20000, 0, 0), kit1988::kNotInstalled);
  kit1988::install();
  EXPECT_EQ(kit1988::OpenA2(1, 20000, 20000, 0, 0), 0);
  kit1988::PortOptions options;
  EXPECT_EQ(kit1988::retopa2(1, options), 0);
  options.baud = 19200;
  EXPECT_EQ(kit1988::setopa2(1, options), 0);
  kit1988::PortOptions back;
  EXPECT_EQ(kit1988::retopa2(1, back), 0);
  // Read into a second object, so the 19200 can only come from the port and not from the options
  // passed in.
  EXPECT_EQ(back.baud, 19200);
  // Removing the driver closes what it opened.
  kit1988::remove();
  kit1988::install();
  // The driver is installed again but the port was not opened again, so 3 here means that remove()
  // closed it.
  EXPECT_EQ(kit1988::retopa2(1, back), 3);
}

// ---- the EPROM type -------------------------------------------------------------------------

struct TypeCase {
  // Also becomes the name of the test, so two cases must still differ after other characters have
  // turned into underscores.
  const char* name;
  std::uint8_t radioType;
  std::string signature;   // empty: "DS" fails
  // While copying, the address commands "I2 8000" and "I5 7FFF" are left out, even for a 64 KB
  // type.
  bool copying;
  // Typed in this order; empty when the signature settles the type and no menu comes.
  std::vector<std::uint16_t> keys;
  // Command line to error text: the simulator refuses exactly these commands.
  std::map<std::string, std::string> errors;
  // The complete list in order, so a surplus command fails the case as much as a missing one.
  std::vector<std::string> commands;
  bool ok;
  bool menuShown;
};

class EpromTypeTest : public ma1000_test::ProgrammerFixture,
                      public ::testing::WithParamInterface<TypeCase> {};

TEST_P(EpromTypeTest, CommandsFollowTheSignatureOrTheMenuChoice) {
  const TypeCase& c = GetParam();
  promcore::RadioType = c.radioType;
  sim::Programmer& device = UseSimulator(promcore::Is32KModel(c.radioType) ? 32768 : 65536);
  device.setSignature(c.signature);
  device.faults().errorReplies = c.errors;
  bool menuSeen = false;
  for (std::uint16_t k : c.keys) {
    // Queued ahead of the key, so it looks at the screen on which that key is about to be read.
    // The callback runs inside SetEpromType and writes to the local through its reference.
    if (!menuSeen) At([&menuSeen] { menuSeen = OnScreen("SELECT EPROM TYPE"); });
    Type(k);
  }
  // Starts as the opposite of the expected result, so the case passes only if SetEpromType really
  // sets the flag.
  promcore::EpromTypeSet = !c.ok;
  bool ok = true;
  OpenProgrammerPort(ok);
  SetEpromType(ok, c.copying);
  CloseProgrammerPort();
  EXPECT_EQ(ok, c.ok);
  EXPECT_EQ(promcore::EpromTypeSet, c.ok);
  EXPECT_EQ(device.commands(), c.commands);
  EXPECT_EQ(menuSeen, c.menuShown);
  EXPECT_EQ(keys_->pending(), 0u);
}

// The menu has two columns: Left and Right step one item.
using scr::kbEnter;
using scr::kbEsc;
using scr::kbLeft;
using scr::kbRight;
// A BIOS key word with the scan code in the high byte and the character in the low one: 39h and
// 20h, the space bar.
constexpr std::uint16_t kAnyKey = 0x3920;

// A signature needs no "I1", and without one the menu opens on item 3. From there Left reaches the
// generic item, two Lefts READ TYPE, and each Right one later part. For types 2 and up, which are
// 64 KB here, "I2 8000" and "I5 7FFF" follow unless the case is copying.
INSTANTIATE_TEST_SUITE_P(
    Types, EpromTypeTest,
    ::testing::Values(
        TypeCase{"signature 32k", 0, "27C256", false, {}, {}, {"DS"}, true, false},
        TypeCase{"signature 64k", 2, "27C512", false, {}, {}, {"DS", "I2 8000", "I5 7FFF"}, true, false},
        TypeCase{"signature 64k copying", 3, "27C512", true, {}, {}, {"DS"}, true, false},
        TypeCase{"menu 32k item 3", 1, "", false, {kbEnter}, {}, {"DS", "I1 NMC27C256"}, true, true},
        TypeCase{"menu 32k generic", 0, "", false, {kbLeft, kbEnter}, {},
                 {"DS", "I1 27256", "IA QP"}, true, true},
        TypeCase{"menu 32k item 4", 0, "", false, {kbRight, kbEnter}, {}, {"DS", "I1 HN27C256"}, true, true},
        TypeCase{"menu 32k item 5", 0, "", false, {kbRight, kbRight, kbEnter}, {},
                 {"DS", "I1 UPD27C256"}, true, true},
        TypeCase{"menu 64k item 3", 2, "", false, {kbEnter}, {},
                 {"DS", "I1 27512", "IA NS", "I2 8000", "I5 7FFF"}, true, true},
        TypeCase{"menu 64k item 3 copying", 4, "", true, {kbEnter}, {}, {"DS", "I1 27512", "IA NS"}, true, true},
        TypeCase{"menu 64k generic", 3, "", false, {kbLeft, kbEnter}, {},
                 {"DS", "I1 27512", "IA QP", "I2 8000", "I5 7FFF"}, true, true},
        TypeCase{"menu 64k items 4 to 6", 2, "", true, {kbRight, kbEnter}, {}, {"DS", "I1 MBM27C512"}, true, true},
        TypeCase{"menu 64k item 5", 2, "", true, {kbRight, kbRight, kbEnter}, {}, {"DS", "I1 AM27C512"}, true, true},
        TypeCase{"menu 64k item 6", 2, "", true, {kbRight, kbRight, kbRight, kbEnter}, {},
                 {"DS", "I1 UPD27C512"}, true, true},
        TypeCase{"esc", 2, "", false, {kbEsc}, {}, {"DS"}, false, true},
        // A refused part brings the menu back with the last choice highlighted.
        TypeCase{"refused then another", 0, "", false, {kbEnter, kbRight, kbEnter},
                 {{"I1 NMC27C256", "DEVICE FAULT"}}, {"DS", "I1 NMC27C256", "I1 HN27C256"}, true, true},
        // READ TYPE without a signature: the message, a key, the menu again.
        TypeCase{"read type fails", 0, "", false, {kbLeft, kbLeft, kbEnter, kAnyKey, kbEsc}, {}, {"DS", "DS"},
                 false, true},
        // A failed address command ends false.
        TypeCase{"address refused", 2, "27C512", false, {}, {{"I2 8000", "BAD"}}, {"DS", "I2 8000"}, false,
                 false}),
    [](const ::testing::TestParamInfo<TypeCase>& info) {
      // GoogleTest builds the test name from this string and does not take blanks or punctuation,
      // so "menu 32k item 3" becomes "menu_32k_item_3".
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(DialogueTest, EpromTypeStepsDoNothingWhenOkIsFalse) {
  promcore::RadioType = 2;
  sim::Programmer& device = UseSimulator(65536);
  bool ok = false;
  OpenProgrammerPort(ok);
  SetEpromType(ok, false);
  CloseProgrammerPort();
  EXPECT_FALSE(ok);
  EXPECT_FALSE(promcore::EpromTypeSet);
  // Not even "DS" goes out, so with a false flag neither the signature nor the menu is tried; no
  // key is scripted for one.
  EXPECT_TRUE(device.pcBytes().empty());
}

TEST_F(DialogueTest, EpromTypeMenuItemsFollowTheEpromSize) {
  struct Case {
    std::uint8_t type;
    std::vector<std::string> items;
  } cases[] = {
      {0, {" [ READ TYPE     ]", " [ GENERIC 12.5v ]", " [ NS NMC27C256  ]", " [ HI HN27C256   ]",
           " [ NEC UPD27C256 ]"}},
      {3, {" [ READ TYPE     ]", " [ GENERIC 12.5v ]", " [ NAT NMC27C512 ]", " [ FU MBM27C512  ]",
           " [ AMD AM27C512  ]", " [ NEC UPD27C512 ]"}},
  };
  for (const Case& c : cases) {
    promcore::RadioType = c.type;
    At([&c] {
      EXPECT_TRUE(OnScreen("SELECT EPROM TYPE")) << ScreenDump();
      for (const std::string& item : c.items) EXPECT_TRUE(OnScreen(item)) << item << "\n" << ScreenDump();
      // Five items mark the 32 KB menu, which must not offer a 64 KB part.
      if (c.items.size() == 5) {
        EXPECT_FALSE(OnScreen("UPD27C512"));
      }
    });
    Type(kbEsc);
    std::uint16_t choice = 3;
    SelectEpromTypeMenu(choice);
    // The choice goes in as 3, the highlighted item, and Esc turns it into 12, which is the number
    // of no item in either menu.
    EXPECT_EQ(choice, 12);
  }
}

}  // namespace
}  // namespace ma1000

namespace ma1000 {
namespace {

// The dialogue in real time against sim-programmer running as its own process: the prompt
// comes within the 101 tries, and the echo and reply waits fit a real line.
TEST_F(DialogueTest, RealTimeAgainstTheSimulatorExecutable) {
  const char* build = std::getenv("HFPROG_BUILD_DIR");
  // Without the build directory the executable cannot be found, so the test is skipped and does
  // not count as failed.
  if (build == nullptr) GTEST_SKIP() << "HFPROG_BUILD_DIR not set (run under ctest)";
  const std::string exe = std::string(build) + "/sim/programmer/sim-programmer";
  // Carries the child's standard output; its first line is the path of the serial port to open.
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t pid = ::fork();
  // The child ends with _exit if execl fails, so it does not run the exit handlers or flush the
  // buffers it inherited from the test program.
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::execl(exe.c_str(), exe.c_str(), "--signature", "HN27C256", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  // Read up to the line end. If the simulator did not start, the pipe ends without data, as the
  // parent has closed its own writing end, and the empty path fails the test instead of leaving it
  // waiting.
  std::string path;
  char c = 0;
  while (::read(out[0], &c, 1) == 1 && c != '\n') path += c;
  ::close(out[0]);
  ASSERT_FALSE(path.empty());
  ::setenv("DOS_COM1", path.c_str(), 1);
  // The other process runs in real time, so the virtual clock would let the time-outs pass before
  // it could answer.
  dos::SystemClock real;
  dos::setClock(&real);

  bool ok = true;
  std::string reply;
  OpenProgrammerPort(ok);
  GetProgrammerPrompt(ok);
  EXPECT_TRUE(ok);
  // A 32 KB type to match the signature HN27C256: "DS" succeeds, no menu comes and no keys need to
  // be scripted.
  promcore::RadioType = 0;
  SetEpromType(ok, false);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(promcore::EpromTypeSet);
  SendProgrammerCommand("LB", ok);
  AwaitProgrammerReply(ok, reply, 1000);
  EXPECT_TRUE(ok);
  CloseProgrammerPort();
  // Must happen before the function ends, because the clock in use is a pointer to the local
  // object.
  dos::setClock(&serving_);
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // True only when the simulator catches SIGTERM and exits by itself; a process killed by the
  // signal would fail here. The waitpid before it also keeps a zombie from staying behind.
  EXPECT_TRUE(WIFEXITED(status));
}

}  // namespace
}  // namespace ma1000
