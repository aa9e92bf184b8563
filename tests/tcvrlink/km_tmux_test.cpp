// As an operator would do it: the simulator started on its pty, km started in a real
// terminal with DOS_COM1 naming that pty, a channel typed, programmed with Alt-W and read
// back with Alt-R.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/harness/tmux_session.h"

namespace {

// The simulator as a child process; its first line of output names the pty.
class SimProcess {
 public:
  SimProcess(const std::string& program, const std::string& logFile, const char* model = "5720",
             const std::vector<std::string>& options = {}) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      std::FILE* log = std::fopen(logFile.c_str(), "w");
      if (log != nullptr) dup2(fileno(log), 2);
      close(out[0]);
      close(out[1]);
      std::vector<std::string> args = {program, "--model", model, "--log"};
      args.insert(args.end(), options.begin(), options.end());
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    close(out[1]);
    std::FILE* f = fdopen(out[0], "r");
    char line[256] = {};
    if (f != nullptr && std::fgets(line, sizeof line, f) != nullptr) path_ = line;
    while (!path_.empty() && path_.back() == '\n') path_.pop_back();
    if (f != nullptr) std::fclose(f);
  }
  ~SimProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  const std::string& path() const { return path_; }

 private:
  pid_t pid_ = -1;
  std::string path_;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A scratch directory, removed with everything in it at the end of the test.
struct ScratchDir {
  ScratchDir() {
    char tmpl[] = "/tmp/tcvrlink-tmux.XXXXXX";
    if (mkdtemp(tmpl) != nullptr) path = tmpl;
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

// km in its own directory, with its data directory KM beside it so that its configuration and
// data files are written there and not beside the build's km, in a real terminal, with COM1 on
// a simulated transceiver of the given model started with the given options.
class KmWithSimulator {
 public:
  explicit KmWithSimulator(const std::vector<std::string>& simOptions = {}, const char* model = "5720") {
    namespace fs = std::filesystem;
    if (scratch.path.empty()) return;
    bin_ = fs::path(scratch.path) / "BIN";
    fs::create_directories(bin_ / "KM");
    fs::copy_file(harness::buildPath("app/km"), bin_ / "km");
    fs::permissions(bin_ / "km", fs::perms::owner_all);
    sim = std::make_unique<SimProcess>(harness::buildPath("sim/transceiver/sim-transceiver"), simLog(),
                                       model, simOptions);
    if (sim->path().empty()) return;
    harness::TmuxSession::Options o = harness::TmuxSession::command({(bin_ / "km").string()});
    o.env["DOS_COM1"] = sim->path();
    if (std::string(model) == "5860") o.env["DOMESTIC"] = "NO";
    o.workDir = scratch.path;
    tmux = std::make_unique<harness::TmuxSession>(o);
  }
  harness::TmuxSession& t() { return *tmux; }
  const std::filesystem::path& bin() const { return bin_; }
  // What the simulator logged of the line: "< " bytes from km, "> " bytes to it.
  std::string simLog() const { return scratch.path + "/sim.log"; }

  // Waits for the channel list of the program started.
  void start() {
    ASSERT_FALSE(scratch.path.empty());
    ASSERT_TRUE(sim != nullptr && !sim->path().empty()) << "the simulator gave no pty";
    ASSERT_TRUE(tmux != nullptr && tmux->ok()) << (tmux != nullptr ? tmux->error() : "");
    ASSERT_TRUE(t().waitFor("Channel List")) << t().capture();
  }
  // Types a channel number, Tab and a Tx/Rx frequency into the focused row, and waits until
  // the grid shows the frequency as it does.
  void typeChannel(std::string_view number, std::string_view kHz, std::string_view shown) {
    t().sendText(number);
    t().sendKeys({"Tab"});
    t().sendText(kHz);
    ASSERT_TRUE(t().waitFor(shown)) << t().capture();
  }
  // Starts and types channel 3 at 2182 kHz into the first row of the grid, then Tab.
  void startAndTypeChannel() {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(typeChannel("3", "2182", "2,182"));
    t().sendKeys({"Tab"});
  }
  // Programs the transceiver with Alt-W and closes the box of its success. With the print
  // manager in the program (print when programming: ask, by default) the printout is offered
  // next and declined; otherwise the editor has the focus again at once and shows its prompt.
  void programAndDeclinePrint(std::string_view editorPrompt = "Enter receive frequency") {
    t().sendKeys({"M-w"});
    ASSERT_TRUE(t().waitFor("Sure you wish to program transceiver ?")) << t().capture();
    t().sendKeys({"Enter"});
    // Each byte to the transceiver takes 50 ms: hello, type, clear and one channel take ~2 s.
    ASSERT_TRUE(t().waitFor("Programmed Successfully.", 20000)) << t().capture();
    t().sendKeys({"Enter"});
    ASSERT_TRUE(t().waitForGone("Programmed Successfully.")) << t().capture();
    const int next = t().waitForEither("Do you wish to print the channel list now?", editorPrompt);
    ASSERT_NE(next, 0) << t().capture();
    if (next == 1) {
      t().sendKeys({"n"});
      ASSERT_TRUE(t().waitForGone("Do you wish to print the channel list now?")) << t().capture();
    }
  }
  // Verifies with Alt-V, waits for the box that all is equal and closes it.
  void verifyAndCloseTheBox() {
    t().sendKeys({"M-v"});
    ASSERT_TRUE(t().waitFor("Channels verified ok.", 20000)) << t().capture();
    t().sendKeys({"Enter"});
    ASSERT_TRUE(t().waitForGone("Channels verified ok.")) << t().capture();
  }

 private:
  ScratchDir scratch;
  std::filesystem::path bin_;
  std::unique_ptr<SimProcess> sim;
  std::unique_ptr<harness::TmuxSession> tmux;
};

TEST(KmInTerminal, ProgramAndReadBackAgainstTheSimulator) {
  TMUX_SKIP_IF_MISSING();
  KmWithSimulator km;
  ASSERT_NO_FATAL_FAILURE(km.startAndTypeChannel());
  harness::TmuxSession& t = km.t();
  ASSERT_NO_FATAL_FAILURE(km.programAndDeclinePrint());

  t.sendKeys({"M-r"});
  ASSERT_TRUE(t.waitFor("Save your changes?")) << t.capture();
  t.sendKeys({"n"});
  ASSERT_TRUE(t.waitForGone("Save your changes?")) << t.capture();
  // The read sends the channel list request (36h); the transceiver answers with the channel
  // it was programmed with (0Fh, number 3, 2182.00 kHz).
  const std::string request = "< 03\n< 36\n< 0F\n< FF\n< B9\n";
  const std::string channel = "> 0F\n> 80\n> 03\n> 08\n> 86\n> 00\n";
  std::string log;
  for (int i = 0; i < 100; ++i) {
    log = readFile(km.simLog());
    const std::size_t at = log.find(request);
    if (at != std::string::npos && log.find(channel, at) != std::string::npos) break;
    usleep(100 * 1000);
  }
  const std::size_t at = log.find(request);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_NE(log.find(channel, at), std::string::npos) << log;
  EXPECT_TRUE(t.waitFor("2,182")) << t.capture();
  EXPECT_TRUE(std::filesystem::exists(km.bin() / "CONFIG.KVM")) << "the configuration beside the program";
}

// A channel typed frequency first (Tab, 3000, Shift-Tab twice, 4, Down), programmed with
// Alt-W and verified with Alt-V, on both models: Verify finds the transceiver equal.
TEST(KmInTerminal, FrequencyFirstChannelProgramsAndVerifiesOnBothModels) {
  TMUX_SKIP_IF_MISSING();
  for (const char* model : {"5720", "5860"}) {
    SCOPED_TRACE(model);
    KmWithSimulator km({}, model);
    ASSERT_NO_FATAL_FAILURE(km.start());
    harness::TmuxSession& t = km.t();

    t.sendKeys({"Tab"});
    t.sendText("3000");
    ASSERT_TRUE(t.waitFor("3,000")) << t.capture();
    t.sendKeys({"BTab"});
    t.sendKeys({"BTab"});
    t.sendText("4");
    t.sendKeys({"Down"});
    ASSERT_TRUE(t.waitFor("Enter new channel number")) << t.capture();
    ASSERT_NO_FATAL_FAILURE(km.programAndDeclinePrint("Enter new channel number"));

    t.sendKeys({"M-v"});
    const int outcome = t.waitForEither("Channels verified ok.", "Verify Failed on Channel", 20000);
    EXPECT_EQ(outcome, 1) << t.capture();
    // The channel as the transceiver holds it went over the line: number 4, 3000.00 kHz.
    const std::string log = readFile(km.simLog());
    EXPECT_NE(log.find("< 0F\n< 0F\n< 80\n< 04\n< 0B\n< B8\n< 00\n"), std::string::npos) << log;
  }
}

// Channel 5, Down, then channel 3 typed into the next row and, still in that row, Alt-W: the
// channels go out as 5, then 3. Verify finds the transceiver equal whether it lists them in
// the order they were programmed or by number.
TEST(KmInTerminal, VerifyAfterProgramWhicheverOrderTheTransceiverListsIn) {
  TMUX_SKIP_IF_MISSING();
  const struct {
    const char* order;
    const char* first;  // the channel the transceiver lists first: "> 80\n> 0N\n"
    const char* second;
  } cases[] = {{"programmed", "> 80\n> 05\n", "> 80\n> 03\n"}, {"number", "> 80\n> 03\n", "> 80\n> 05\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    KmWithSimulator km({"--order", c.order});
    ASSERT_NO_FATAL_FAILURE(km.start());
    harness::TmuxSession& t = km.t();
    ASSERT_NO_FATAL_FAILURE(km.typeChannel("5", "5000", "5,000"));
    t.sendKeys({"Down"});
    ASSERT_TRUE(t.waitFor("Enter new channel number")) << t.capture();
    ASSERT_NO_FATAL_FAILURE(km.typeChannel("3", "3000", "3,000"));
    ASSERT_NO_FATAL_FAILURE(km.programAndDeclinePrint("Enter transmit frequency"));
    const std::string programmed = readFile(km.simLog());
    const std::size_t five = programmed.find("< 0F\n< 0F\n< 80\n< 05\n");
    ASSERT_NE(five, std::string::npos) << programmed;
    EXPECT_NE(programmed.find("< 0F\n< 0F\n< 80\n< 03\n", five), std::string::npos) << "5 goes out first";

    t.sendKeys({"M-v"});
    const int outcome = t.waitForEither("Channels verified ok.", "Verify Failed on Channel", 20000);
    EXPECT_EQ(outcome, 1) << t.capture();
    const std::string log = readFile(km.simLog());
    const std::size_t request = log.find("< 03\n< 36\n< 0F\n< FF\n< B9\n", programmed.size());
    ASSERT_NE(request, std::string::npos) << log;
    const std::size_t first = log.find(c.first, request);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(c.second, first), std::string::npos) << log;
  }
}

// After a Verify its window stays on the screen, and what is typed goes to the grid again.
TEST(KmInTerminal, AfterAVerifyTheKeysGoToTheGridAgain) {
  TMUX_SKIP_IF_MISSING();
  KmWithSimulator km;
  ASSERT_NO_FATAL_FAILURE(km.startAndTypeChannel());
  harness::TmuxSession& t = km.t();
  ASSERT_NO_FATAL_FAILURE(km.programAndDeclinePrint());

  ASSERT_NO_FATAL_FAILURE(km.verifyAndCloseTheBox());
  EXPECT_TRUE(t.waitFor("Verification In Progress")) << t.capture();
  // The focus was on the Rx field of the channel: a receive frequency typed there shows.
  t.sendText("4125");
  t.sendKeys({"Tab"});
  EXPECT_TRUE(t.waitFor("4,125", 3000)) << t.capture();
  EXPECT_TRUE(t.waitFor("Verification In Progress")) << t.capture();
}

// A transceiver that takes its time: the box that was answered is gone from the terminal at
// once, long before the programming ends.
TEST(KmInTerminal, TheAnsweredProgramBoxGoesAtOnceWhileTheTransceiverIsSlow) {
  TMUX_SKIP_IF_MISSING();
  KmWithSimulator km({"--delay", "700"});
  ASSERT_NO_FATAL_FAILURE(km.startAndTypeChannel());
  harness::TmuxSession& t = km.t();
  t.sendKeys({"M-w"});
  ASSERT_TRUE(t.waitFor("Sure you wish to program transceiver ?")) << t.capture();
  t.sendKeys({"Enter"});
  // Hello, type, clear and the channel, each answered 0.7 s late: more than 3 s in all.
  EXPECT_TRUE(t.waitForGone("Sure you wish to program transceiver ?", 1500)) << t.capture();
  EXPECT_EQ(t.capture().find("Programmed Successfully."), std::string::npos) << t.capture();
  EXPECT_TRUE(t.waitFor("Programmed Successfully.", 20000)) << t.capture();
}

// The last line of the terminal: km's status line.
std::string statusLine(harness::TmuxSession& t) {
  const std::vector<std::string> rows = t.lines();
  return rows.size() >= 25 ? rows[24] : std::string();
}

// A transceiver that takes its time: once the box of an operation is answered (or its menu
// closed), the status line shows the keys and the hint of the field that has the focus, as it
// did before, for as long as the operation runs, not those of the box or the menu item.
TEST(KmInTerminal, TheStatusLineShowsTheFocusedFieldWhileASlowTransceiverWorks) {
  TMUX_SKIP_IF_MISSING();
  KmWithSimulator km({"--delay", "700"});
  ASSERT_NO_FATAL_FAILURE(km.startAndTypeChannel());
  harness::TmuxSession& t = km.t();
  const struct {
    const char* name;
    std::vector<std::string> keys;
    const char* shownWhileAsked;  // the box or menu, gone once answered
    std::vector<std::string> answer;
    const char* done;  // the box at the end, or nullptr: the test ends while it runs
  } steps[] = {
      {"Program", {"M-w"}, "Sure you wish to program transceiver ?", {"Enter"}, "Programmed Successfully."},
      {"Verify chosen in the menu", {"M-t"}, "Clear All Channels...", {"v"}, "Channels verified ok."},
      {"Clear All Channels", {"M-t", "c"}, "All unprotected channels will be deleted", {"Enter"}, "Channels Cleared."},
      {"Read, asked to save", {"M-r"}, "Save your changes?", {"n"}, nullptr},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    std::string before;
    for (int waited = 0; waited < 3000 && before.find("Alt-Q Quit ") == std::string::npos; waited += 100) {
      usleep(100 * 1000);
      before = statusLine(t);
    }
    ASSERT_NE(before.find("Alt-Q Quit "), std::string::npos) << t.capture();
    ASSERT_EQ(before.find("(Esc to edit)"), std::string::npos) << t.capture();
    t.sendKeys(step.keys);
    ASSERT_TRUE(t.waitFor(step.shownWhileAsked)) << t.capture();
    t.sendKeys(step.answer);
    // Every reply comes 0.7 s late: hello and type request alone take 1.4 s.
    ASSERT_TRUE(t.waitForGone(step.shownWhileAsked, 1000)) << t.capture();
    const std::string during = statusLine(t);
    EXPECT_EQ(during, before) << t.capture();
    if (step.done == nullptr) break;
    EXPECT_EQ(t.capture().find(step.done), std::string::npos) << "the operation is still running\n" << t.capture();
    ASSERT_TRUE(t.waitFor(step.done, 20000)) << t.capture();
    t.sendKeys({"Enter"});
    ASSERT_TRUE(t.waitForGone(step.done)) << t.capture();
    // After a programming the printout may be offered (and is declined); else the grid has
    // the keyboard again.
    const int next = t.waitForEither("Do you wish to print the channel list now?", "Alt-Q Quit ");
    ASSERT_NE(next, 0) << t.capture();
    if (next == 1) {
      t.sendKeys({"n"});
      ASSERT_TRUE(t.waitForGone("Do you wish to print the channel list now?")) << t.capture();
    }
  }
}

// A transceiver that answers the hello and the type request and then falls silent: the read
// shows the emptied list while it tries, and then its error.
TEST(KmInTerminal, AReadShowsTheEmptiedListWhileTheTransceiverIsSilent) {
  TMUX_SKIP_IF_MISSING();
  KmWithSimulator km({"--answer", "3"});
  ASSERT_NO_FATAL_FAILURE(km.startAndTypeChannel());
  harness::TmuxSession& t = km.t();
  t.sendKeys({"M-r"});
  ASSERT_TRUE(t.waitFor("Save your changes?")) << t.capture();
  t.sendKeys({"n"});
  EXPECT_TRUE(t.waitForGone("Save your changes?", 1500)) << t.capture();
  // Five requests of 1.5 s each go unanswered: the list is shown empty meanwhile.
  EXPECT_TRUE(t.waitForGone("2,182", 3000)) << t.capture();
  EXPECT_EQ(t.capture().find("Transceiver read ERROR."), std::string::npos) << t.capture();
  EXPECT_TRUE(t.waitFor("Transceiver read ERROR.", 20000)) << t.capture();
  t.sendKeys({"Enter"});
  EXPECT_TRUE(t.waitForGone("Transceiver read ERROR.")) << t.capture();
  EXPECT_EQ(t.capture().find("2,182"), std::string::npos) << t.capture();
}

// A frequency its field refuses, typed over Tx/Rx and not yet left: Alt-W shows the field's
// message and sends nothing to the transceiver; the value typed afresh then programs.
TEST(KmInTerminal, ARefusedFrequencyBeingTypedIsNotProgrammed) {
  TMUX_SKIP_IF_MISSING();
  KmWithSimulator km;
  ASSERT_NO_FATAL_FAILURE(km.start());
  harness::TmuxSession& t = km.t();
  t.sendText("3");
  t.sendKeys({"Tab"});
  t.sendText("1");
  ASSERT_TRUE(t.waitFor("Enter transmit frequency")) << t.capture();
  t.sendKeys({"M-w"});
  const int first = t.waitForEither("Frequency out of range.", "Sure you wish to program transceiver ?");
  EXPECT_EQ(first, 1) << t.capture();
  if (first == 2) t.sendKeys({"Escape"});
  t.sendKeys({"Enter"});
  ASSERT_TRUE(t.waitForGone("Frequency out of range.")) << t.capture();

  t.sendKeys({"BSpace"});
  t.sendText("2182");
  ASSERT_TRUE(t.waitFor("2,182")) << t.capture();
  // km has handled every key since Alt-W, and a programming would have held the keyboard
  // until the transceiver answered.
  EXPECT_EQ(readFile(km.simLog()).find("< "), std::string::npos) << "nothing goes to the transceiver";
  ASSERT_NO_FATAL_FAILURE(km.programAndDeclinePrint("Enter transmit frequency"));
}

// After a Verify a click on its window selects it: its lines stay on it. A click on its close
// icon then closes it, and what is typed goes to the grid.
TEST(KmInTerminal, TheVerifyWindowKeepsItsLinesWhenClickedAndClosesByItsIcon) {
  TMUX_SKIP_IF_MISSING();
  KmWithSimulator km;
  ASSERT_NO_FATAL_FAILURE(km.startAndTypeChannel());
  harness::TmuxSession& t = km.t();
  ASSERT_NO_FATAL_FAILURE(km.programAndDeclinePrint());
  ASSERT_NO_FATAL_FAILURE(km.verifyAndCloseTheBox());
  ASSERT_TRUE(t.waitFor("Output Packets:")) << t.capture();

  // The 42 x 9 window is centred on the desktop: columns 19 to 60, lines 8 to 16.
  ASSERT_TRUE(t.sendBytes("\x1b[<0;30;12M\x1b[<0;30;12m"));
  ASSERT_TRUE(t.waitFor("[\xe2\x96\xa0]\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90 Verification In Progress")) << t.capture();
  usleep(300 * 1000);
  const std::string selected = t.capture();
  EXPECT_NE(selected.find("Verifying Channel List:"), std::string::npos) << selected;
  EXPECT_NE(selected.find("Output Packets:"), std::string::npos) << selected;
  EXPECT_NE(selected.find("Retry  Packets: 0"), std::string::npos) << selected;

  ASSERT_TRUE(t.sendBytes("\x1b[<0;22;9M\x1b[<0;22;9m"));
  ASSERT_TRUE(t.waitForGone("Verification In Progress")) << t.capture();
  t.sendText("4125");
  t.sendKeys({"Tab"});
  EXPECT_TRUE(t.waitFor("4,125", 3000)) << t.capture();
}

// A frequency typed in a row without a channel number: Alt-W asks for the number instead of
// reporting a programming in which that row is never sent.
TEST(KmInTerminal, ARowWithoutAChannelNumberIsNotProgrammedAsASuccess) {
  TMUX_SKIP_IF_MISSING();
  KmWithSimulator km;
  ASSERT_NO_FATAL_FAILURE(km.startAndTypeChannel());
  harness::TmuxSession& t = km.t();
  t.sendKeys({"Enter"});
  ASSERT_TRUE(t.waitFor("Enter new channel number")) << t.capture();
  t.sendKeys({"Tab"});
  t.sendText("3000");
  ASSERT_TRUE(t.waitFor("3,000")) << t.capture();
  t.sendKeys({"M-w"});
  const int first = t.waitForEither("You must enter a channel number.", "Sure you wish to program transceiver ?");
  EXPECT_EQ(first, 1) << t.capture();
  if (first == 2) t.sendKeys({"Escape"});
  usleep(500 * 1000);
  EXPECT_EQ(readFile(km.simLog()).find("< "), std::string::npos) << "nothing goes to the transceiver";
}

// Model 5720, a channel typed frequency first; S chosen in Sel with Space, then Space in
// Tx/Rx ("Inhibit"): the S stays on the screen, and a transceiver that takes its time is
// programmed with the selcall (options byte 17h: upper sideband, no emergency, selcall).
TEST(KmInTerminal, ASelcallChosenBeforeInhibitStaysAndIsProgrammed) {
  TMUX_SKIP_IF_MISSING();
  KmWithSimulator km({"--delay", "300"});
  ASSERT_NO_FATAL_FAILURE(km.start());
  harness::TmuxSession& t = km.t();
  t.sendKeys({"Tab"});
  t.sendText("12345.50");
  t.sendKeys({"Tab"});
  t.sendText("12000");
  ASSERT_TRUE(t.waitFor("12,000")) << t.capture();
  t.sendKeys({"BTab", "BTab"});
  t.sendText("5");
  t.sendKeys({"Tab", "Tab", "Tab", "Tab", "Space", "Space"});
  ASSERT_TRUE(t.waitFor("12,345.50  12,000          S")) << t.capture();
  t.sendKeys({"BTab", "BTab", "BTab", "Space"});
  ASSERT_TRUE(t.waitFor("Inhibit")) << t.capture();
  usleep(300 * 1000);
  EXPECT_NE(t.capture().find("\xe2\x95\x91  5  Inhibit    12,000          S"), std::string::npos) << t.capture();

  ASSERT_NO_FATAL_FAILURE(km.programAndDeclinePrint("Enter transmit frequency"));
  // Channel 5: no Tx (FF FF FF), Rx 12,000.00 kHz, options 17h.
  const std::string log = readFile(km.simLog());
  EXPECT_NE(log.find("< 80\n< 05\n< FF\n< FF\n< FF\n< 2E\n< E0\n< 00\n< 17\n"), std::string::npos) << log;
}

}  // namespace
