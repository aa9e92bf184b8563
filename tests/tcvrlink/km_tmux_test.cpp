// As an operator would do it: the simulator started on its pty, km started in a real
// terminal with DOS_COM1 naming that pty, a channel typed, programmed with Alt-W and read
// back with Alt-R.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/harness/tmux_session.h"

namespace {

// The simulator as a child process; its first line of output names the pty.
class SimProcess {
 public:
  SimProcess(const std::string& program, const std::string& logFile) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      std::FILE* log = std::fopen(logFile.c_str(), "w");
      if (log != nullptr) dup2(fileno(log), 2);
      close(out[0]);
      close(out[1]);
      execl(program.c_str(), program.c_str(), "--log", static_cast<char*>(nullptr));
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

TEST(KmInTerminal, ProgramAndReadBackAgainstTheSimulator) {
  TMUX_SKIP_IF_MISSING();
  char tmpl[] = "/tmp/tcvrlink-tmux.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const std::string logFile = dir + "/sim.log";
  SimProcess sim(harness::buildPath("sim/transceiver/sim-transceiver"), logFile);
  ASSERT_FALSE(sim.path().empty());

  harness::TmuxSession::Options o = harness::TmuxSession::command({harness::buildPath("app/km")});
  o.env["DOS_COM1"] = sim.path();
  o.workDir = dir;
  harness::TmuxSession t(o);
  ASSERT_TRUE(t.ok()) << t.error();
  ASSERT_TRUE(t.waitFor("Channel List")) << t.capture();

  t.sendText("3");
  t.sendKeys({"Tab"});
  t.sendText("2182");
  t.sendKeys({"Tab"});
  ASSERT_TRUE(t.waitFor("2,182")) << t.capture();

  t.sendKeys({"M-w"});
  ASSERT_TRUE(t.waitFor("Sure you wish to program transceiver ?")) << t.capture();
  t.sendKeys({"Enter"});
  // Each byte to the transceiver takes 50 ms: hello, type, clear and one channel take ~2 s.
  ASSERT_TRUE(t.waitFor("Programmed Successfully.", 20000)) << t.capture();
  t.sendKeys({"Enter"});
  ASSERT_TRUE(t.waitForGone("Programmed Successfully.")) << t.capture();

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
    log = readFile(logFile);
    const std::size_t at = log.find(request);
    if (at != std::string::npos && log.find(channel, at) != std::string::npos) break;
    usleep(100 * 1000);
  }
  const std::size_t at = log.find(request);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_NE(log.find(channel, at), std::string::npos) << log;
  EXPECT_TRUE(t.waitFor("2,182")) << t.capture();
  std::remove(logFile.c_str());
  rmdir(dir.c_str());
}

}  // namespace
