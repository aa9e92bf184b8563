// promser's MA1000 side in a real 80x25 terminal against the sim-programmer executable on a
// pseudo-terminal that takes its time (a slow master load, a slow line, a long programming):
// every status text and the progress bar are on the terminal while their operation runs, keys
// typed during the load answer nothing, and Esc ends the wait of a programmer gone silent.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness/process_stats.h"
#include "tests/harness/tmux_session.h"

namespace {

using harness::TmuxSession;
namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

long MsSince(Steady::time_point t) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - t).count());
}

// The times the program woke by itself over the given time (nothing is sent to it meanwhile).
long WakeUpsOver(TmuxSession& t, int ms) {
  const int pid = t.programPid();
  const long before = harness::processWakeUps(pid);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return harness::processWakeUps(pid) - before;
}

// sim-programmer as a child process: its terminal's path, Return on its input (GO), and its
// log (standard error) in a file.
class ProgrammerProcess {
 public:
  ProgrammerProcess(const std::vector<std::string>& options, const std::string& logFile) {
    int in[2];
    int out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    const std::string exe = harness::buildPath("sim/programmer/sim-programmer");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (log >= 0) ::dup2(log, 2);
      std::vector<char*> argv{const_cast<char*>(exe.c_str())};
      for (const std::string& o : options) argv.push_back(const_cast<char*>(o.c_str()));
      argv.push_back(nullptr);
      ::execv(exe.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    std::string line;
    char c = 0;
    pollfd p{out[0], POLLIN, 0};
    while (::poll(&p, 1, 5000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    path_ = line;
  }
  ~ProgrammerProcess() {
    if (input_ >= 0) ::close(input_);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  ProgrammerProcess(const ProgrammerProcess&) = delete;
  ProgrammerProcess& operator=(const ProgrammerProcess&) = delete;

  const std::string& path() const { return path_; }
  void pressGo() const {
    if (::write(input_, "\n", 1) != 1) ADD_FAILURE() << "GO not pressed";
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  std::string path_;
};

class ProgrammerTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "promser-ma1000-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Read(const std::string& name) const {
    std::ifstream f(dir_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }
  std::unique_ptr<ProgrammerProcess> StartProgrammer(const std::vector<std::string>& options) {
    auto p = std::make_unique<ProgrammerProcess>(options, dir_ + "/sim.log");
    EXPECT_FALSE(p->path().empty()) << Read("sim.log");
    return p;
  }
  // promser at its main menu, with the programmer on COM1.
  std::unique_ptr<TmuxSession> StartPromser(const std::string& port) {
    TmuxSession::Options o = TmuxSession::command({harness::buildPath("ma1000/promser")});
    o.workDir = dir_;
    o.env["DOS_COM1"] = port;
    auto t = std::make_unique<TmuxSession>(o);
    EXPECT_TRUE(t->ok()) << t->error();
    EXPECT_TRUE(t->waitFor("Press  <RETURN> to Continue")) << t->capture();
    t->sendKeys({"Enter"});
    EXPECT_TRUE(t->waitFor("SELECT TCVR TYPE")) << t->capture();
    t->sendKeys({"Enter"});
    EXPECT_TRUE(t->waitFor("SELECT FUNCTION")) << t->capture();
    return t;
  }
  // COPY EPROM from the main menu, past its first screen.
  static void StartCopy(TmuxSession& t) {
    t.sendKeys({"Right", "Right", "Right", "Right", "Right", "Enter"});
    ASSERT_TRUE(t.waitFor("Insert the master EPROM to COPY")) << t.capture();
    t.sendKeys({"Enter"});
  }
  std::unique_ptr<TmuxSession> StartProbe(const std::string& port, const std::string& what, int radioType) {
    TmuxSession::Options o = TmuxSession::command(
        {harness::buildPath("tests/promser/ma1000_probe"), what, std::to_string(radioType)});
    o.workDir = dir_;
    o.env["DOS_COM1"] = port;
    auto t = std::make_unique<TmuxSession>(o);
    EXPECT_TRUE(t->ok()) << t->error();
    return t;
  }
  // What the PC sent, in the log of a programmer started with --log (lines "<ms> PC> XX").
  std::string BytesFromThePc() const {
    std::istringstream log(Read("sim.log"));
    std::string line, bytes;
    while (std::getline(log, line)) {
      const std::size_t at = line.find(" PC> ");
      if (at != std::string::npos && line.size() >= at + 7)
        bytes += static_cast<char>(std::stoi(line.substr(at + 5, 2), nullptr, 16));
    }
    return bytes;
  }
  // Waits until the PC has sent `text` to the programmer; false at the time-out.
  bool WaitForBytesFromThePc(const std::string& text, int timeoutMs) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (BytesFromThePc().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  // The progress bar's row: filled and empty cells both there, the transfer under way.
  static bool BarUnderWay(TmuxSession& t) {
    for (int i = 0; i < 200; ++i) {
      for (const std::string& line : t.lines())
        if (line.find("\u2588") != std::string::npos && line.find("\u2592") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  std::string dir_;
};

TEST_F(ProgrammerTerminal, CopyShowsTheLoadWhileItRunsAndKeysTypedThenAnswerNothing) {
  TMUX_SKIP_IF_MISSING();
  // The EPROM in the socket: a master of 32 KB; the copy chip later holds other data.
  std::string master(32768, '\0');
  for (std::size_t i = 0; i < master.size(); ++i) master[i] = static_cast<char>(i * 3 + 1);
  Write("socket.bin", master);
  auto sim = StartProgrammer({"--image", dir_ + "/socket.bin", "--delay", "I1 NMC27C256=3000",
                              "--delay", "LB=4000"});
  auto t = StartPromser(sim->path());
  StartCopy(*t);
  // No signature: the type menu, then " Please Wait... " while the type is set.
  ASSERT_TRUE(t->waitFor("SELECT EPROM TYPE")) << t->capture();
  t->sendKeys({"Enter"});
  ASSERT_TRUE(t->waitFor("Please Wait...", 2500)) << t->capture();
  ASSERT_TRUE(t->waitFor("Loading EPROM to copy...", 5000)) << t->capture();
  EXPECT_EQ(t->capture().find("Hit a key to continue ESCape to exit"), std::string::npos) << t->capture();
  // Esc while the master loads: the instructions come and stay.
  t->sendKeys({"Escape"});
  ASSERT_TRUE(t->waitFor("To EXIT hit ESCape...", 8000)) << t->capture();
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  EXPECT_NE(t->capture().find("To EXIT hit ESCape..."), std::string::npos) << t->capture();
  // GO at the programmer: a chip that holds other data cannot take the copy.
  Write("socket.bin", std::string(32768, '\0'));
  sim->pressGo();
  ASSERT_TRUE(t->waitFor("VERIFY ERROR AT 0000")) << t->capture();
  // A blank chip takes it.
  Write("socket.bin", std::string(32768, '\xFF'));
  sim->pressGo();
  for (int i = 0; i < 100 && Read("socket.bin") != master; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(Read("socket.bin") == master);
  t->sendKeys({"Escape"});
  ASSERT_TRUE(t->waitFor("SELECT FUNCTION")) << t->capture();
  EXPECT_EQ(t->capture().find("Reset MA1000"), std::string::npos);
}

// While promser waits for the programmer (a slow master load, then the instruction screen) it
// sleeps until the programmer's answer or the operator's key, which it takes at once.
TEST_F(ProgrammerTerminal, CopyWaitsSleepUntilTheProgrammerAnswersOrAKeyComes) {
  TMUX_SKIP_IF_MISSING();
  Write("socket.bin", std::string(32768, '\x11'));
  auto sim = StartProgrammer({"--signature", "27C256", "--image", dir_ + "/socket.bin", "--delay",
                              "LB=3000"});
  auto t = StartPromser(sim->path());
  StartCopy(*t);
  ASSERT_TRUE(t->waitFor("Loading EPROM to copy...", 5000)) << t->capture();
  // Looking at the port every 10 ms would wake 150 times.
  EXPECT_LE(WakeUpsOver(*t, 1500), 6) << "while the master loads";
  ASSERT_TRUE(t->waitFor("To EXIT hit ESCape...", 8000)) << t->capture();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_LE(WakeUpsOver(*t, 2000), 6) << "at the instructions";
  // GO with a chip that holds other data: the programmer's error text is shown at once.
  Write("socket.bin", std::string(32768, '\0'));
  auto pressed = Steady::now();
  sim->pressGo();
  ASSERT_TRUE(t->waitFor("VERIFY ERROR AT 0000", 5000)) << t->capture();
  EXPECT_LT(MsSince(pressed), 700);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  pressed = Steady::now();
  t->sendKeys({"Escape"});
  ASSERT_TRUE(t->waitFor("SELECT FUNCTION", 5000)) << t->capture();
  EXPECT_LT(MsSince(pressed), 700);
}

// A programmer that never answers: the prompt is asked for 101 times, 10 ms apart, then the
// failure screen comes.
TEST_F(ProgrammerTerminal, ASilentProgrammerGetsItsWholePromptTime) {
  TMUX_SKIP_IF_MISSING();
  auto sim = StartProgrammer({"--silent"});
  auto t = StartPromser(sim->path());
  t->sendKeys({"Right", "Right", "Right", "Right", "Right", "Enter"});
  ASSERT_TRUE(t->waitFor("Insert the master EPROM to COPY")) << t->capture();
  const auto sent = Steady::now();
  t->sendKeys({"Enter"});
  ASSERT_TRUE(t->waitFor("Reset MA1000, check cables and try again.", 6000)) << t->capture();
  EXPECT_GE(MsSince(sent), 1000);
  t->sendKeys({"Enter"});
  ASSERT_TRUE(t->waitFor("SELECT FUNCTION")) << t->capture();
}

TEST_F(ProgrammerTerminal, EscEndsTheWaitOfAProgrammerThatStoppedAnswering) {
  TMUX_SKIP_IF_MISSING();
  auto sim = StartProgrammer({"--signature", "27C256", "--gone-at", "LB", "--log"});
  auto t = StartPromser(sim->path());
  StartCopy(*t);
  ASSERT_TRUE(t->waitFor("Loading EPROM to copy...", 5000)) << t->capture();
  // "LB" has reached the programmer, which answers nothing more: promser waits for it, in one
  // sleep, then in one that Esc also ends; tries of 100 ms each would wake 12 times.
  ASSERT_TRUE(WaitForBytesFromThePc("LB", 5000)) << Read("sim.log");
  EXPECT_LE(WakeUpsOver(*t, 1200), 5);
  const auto sent = Steady::now();
  t->sendKeys({"Escape"});
  ASSERT_TRUE(t->waitFor("Reset MA1000, check cables and try again.", 4000)) << t->capture();
  EXPECT_LT(MsSince(sent), 700);
  t->sendKeys({"Enter"});
  ASSERT_TRUE(t->waitFor("SELECT FUNCTION")) << t->capture();
}

TEST_F(ProgrammerTerminal, ProgrammingShowsEachStepWhileItRuns) {
  TMUX_SKIP_IF_MISSING();
  // A receiver that takes only CRC, a slow line and slow blank check and programming.
  auto sim = StartProgrammer({"--signature", "27C256", "--crc", "--xmodem-delay", "15",
                              "--delay", "DB=2500", "--delay", "PB=3000"});
  auto t = StartProbe(sim->path(), "program", 0);
  ASSERT_TRUE(t->waitFor("Please Wait...", 3000)) << t->capture();
  // "W" goes before the set-up looks for the receiver's check: the send starts at once.
  ASSERT_TRUE(t->waitFor("Sending 32k data to MA1000...", 7000)) << t->capture();
  EXPECT_TRUE(BarUnderWay(*t)) << t->capture();
  ASSERT_TRUE(t->waitFor("Programming EPROM...", 15000)) << t->capture();
  ASSERT_TRUE(t->waitFor("PROBE END ok", 6000)) << t->capture();
  t->sendKeys({"Enter"});
  ASSERT_TRUE(t->waitForExit()) << t->capture();
  EXPECT_EQ(t->exitStatus(), 0);
}

TEST_F(ProgrammerTerminal, ReadingShowsEachStepWhileItRuns) {
  TMUX_SKIP_IF_MISSING();
  auto sim = StartProgrammer({"--signature", "27C256", "--delay", "LB=2500", "--xmodem-delay", "15"});
  auto t = StartProbe(sim->path(), "read", 0);
  ASSERT_TRUE(t->waitFor("Reading EPROM !", 3000)) << t->capture();
  ASSERT_TRUE(t->waitFor("Loading EPROM  !", 1000)) << t->capture();
  ASSERT_TRUE(t->waitFor("Downloading  !", 5000)) << t->capture();
  EXPECT_TRUE(BarUnderWay(*t)) << t->capture();
  ASSERT_TRUE(t->waitFor("PROBE END ok", 15000)) << t->capture();
  t->sendKeys({"Enter"});
  ASSERT_TRUE(t->waitForExit()) << t->capture();
  EXPECT_EQ(Read("eprom.dat").size(), 32768u);
}

}  // namespace
