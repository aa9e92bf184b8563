/*
 * Drives a program in a detached tmux session by running the tmux client once per request and
 * reading back what it prints. The constructor writes the server's configuration, wraps the
 * program in a shell script that leaves the exit code in a status file, and starts the session.
 * Socket, configuration and status file share a base name made from the process id and a counter,
 * so sessions in one test run stay apart. Screen text and pane state are fetched anew at each
 * poll, and the waits compare them with a steady-clock deadline. The destructor ends the server
 * before it removes the files.
 */
#include "tests/harness/tmux_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace harness {
namespace {

// Runs argv with standard output (and error) read back; returns the exit code, -1 when it
// could not run.
int runCapture(const std::vector<std::string>& argv, std::string* out) {
  int pipeFds[2];
  // The copies that dup2 makes do not inherit close-on-exec, so the executed program holds the
  // pipe only as its standard output and error.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return -1;
  }
  if (pid == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::dup2(pipeFds[1], STDERR_FILENO);
    const int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0) ::dup2(devnull, STDIN_FILENO);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  std::string text;
  char buf[4096];
  // Read to the end before waitpid: a child with more output than the pipe holds would block in
  // its write and never exit.
  for (;;) {
    const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
    if (n > 0) {
      text.append(buf, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (out) *out = std::move(text);
  // A program that could not be executed gives 127 from the child's _exit; one ended by a signal
  // gives -1, like a failed fork.
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return -1;
}

// Quotes a word for the shell that tmux runs the command with.
std::string shellQuote(const std::string& s) {
  // A single quote cannot stand inside single quotes, so the quoting is closed, an escaped quote
  // added and the quoting opened again: it's becomes 'it'\''s'.
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

std::string trimRight(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

// Numbers the sessions of this process; the process id in the base name keeps parallel test
// programs apart.
std::atomic<int> sessionCounter{0};

}  // namespace

std::string buildPath(const std::string& relative) {
  const char* dir = std::getenv("HFPROG_BUILD_DIR");
  std::string base = dir ? dir : ".";
  // Without the variable, app/km becomes ./app/km; a directory that already ends in a slash gets
  // no second one.
  if (!base.empty() && base.back() != '/') base += '/';
  return base + relative;
}

bool TmuxSession::available() {
  // A static local, so tmux is tried once per test program and later calls reuse the answer.
  static const bool found = [] {
    std::string out;
    return runCapture({"tmux", "-V"}, &out) == 0;
  }();
  return found;
}

TmuxSession::TmuxSession(const Options& options) {
  const std::string base = "/tmp/hfprog-tmux-" + std::to_string(::getpid()) + "-" +
                           std::to_string(sessionCounter.fetch_add(1));
  socket_ = base + ".sock";
  config_ = base + ".conf";
  // Exists only once the program has ended; readStatusFile takes its absence as still running.
  status_ = base + ".status";
  {
    // Read by the server before the program starts: a dead pane stays with its exit status,
    // no status line takes a row, and the pane keeps its size without a client.
    std::ofstream conf(config_);
    conf << "set -g remain-on-exit on\n"
         << "set -g status off\n"
         << "set -g default-terminal " << options.term << "\n"
         << "set -g default-size " << options.width << "x" << options.height << "\n"
         << "set -g history-limit 2000\n"
         << "set -g escape-time 0\n";
    if (!conf) {
      error_ = "cannot write " + config_;
      return;
    }
  }
  if (options.command.empty()) {
    error_ = "no command";
    return;
  }
  // A small shell runs the program and leaves its exit status in a file: tmux does not
  // always learn the status of a pane whose program ended (a race in the server). The
  // programs' own settings come from the test alone: those it does not name are cleared,
  // whatever the environment of the caller holds.
  std::string script;
  {
    std::vector<std::string> settings = {"KM", "DOMESTIC", "HALVO", "COMSPEC", "DOS_MPS1_SIM",
                                         "DOS_LPT1", "DOS_LPT2"};
    for (int i = 1; i <= 4; ++i) settings.push_back("DOS_COM" + std::to_string(i));
    for (char d = 'A'; d <= 'Z'; ++d) settings.push_back(std::string("DOS_DRIVE_") + d);
    std::string unset;
    // A setting that the test names must stay out of the unset: tmux has already put it into the
    // environment with -e when this script starts, and unset would remove it again.
    for (const auto& name : settings)
      if (options.env.count(name) == 0) unset += " " + name;
    if (!unset.empty()) script = "unset" + unset + ";";
  }
  for (const auto& word : options.command) {
    if (!script.empty()) script += ' ';
    script += shellQuote(word);
  }
  // Written under another name and then renamed, so that a poll never reads a status file that
  // exists but is still empty.
  const std::string tmp = status_ + ".tmp";
  // $? is saved first because echo and mv overwrite it. The shell then exits with the same code,
  // so the pane's own status agrees with the file.
  script += "; s=$?; echo \"$s\" > " + shellQuote(tmp) + " && mv " + shellQuote(tmp) + " " +
            shellQuote(status_) + "; exit \"$s\"";
  // Quoted twice: each word for the inner sh, the whole script for the shell that tmux starts. The
  // exec replaces that outer shell, so pane_pid is the sh whose child is the program, which
  // programPid relies on.
  const std::string command = "exec /bin/sh -c " + shellQuote(script);
  std::vector<std::string> args = {"new-session", "-d", "-s", target_,
                                   "-x", std::to_string(options.width),
                                   "-y", std::to_string(options.height)};
  if (!options.workDir.empty()) {
    args.push_back("-c");
    args.push_back(options.workDir);
  }
  for (const auto& [name, value] : options.env) {
    args.push_back("-e");
    args.push_back(name + "=" + value);
  }
  args.push_back(command);
  std::string out;
  if (tmux(args, &out) != 0) {
    error_ = "tmux new-session failed: " + out;
    return;
  }
  ok_ = true;
}

TmuxSession::~TmuxSession() {
  tmux({"kill-server"});
  ::unlink(socket_.c_str());
  ::unlink(config_.c_str());
  ::unlink(status_.c_str());
  ::unlink((status_ + ".tmp").c_str());
}

int TmuxSession::tmux(const std::vector<std::string>& args, std::string* out) {
  // The server reads the -f file only when it starts, which is at new-session; later calls reach
  // the running server through the socket.
  std::vector<std::string> argv = {"tmux", "-u", "-S", socket_, "-f", config_};
  argv.insert(argv.end(), args.begin(), args.end());
  return runCapture(argv, out);
}

bool TmuxSession::sendKeys(const std::vector<std::string>& names) {
  std::vector<std::string> args = {"send-keys", "-t", target_};
  args.insert(args.end(), names.begin(), names.end());
  return tmux(args) == 0;
}

bool TmuxSession::sendText(std::string_view text) {
  if (text.empty()) return true;
  return tmux({"send-keys", "-t", target_, "-l", std::string(text)}) == 0;
}

bool TmuxSession::sendBytes(std::string_view bytes) {
  if (bytes.empty()) return true;
  std::vector<std::string> args = {"send-keys", "-t", target_, "-H"};
  char hex[4];
  for (char c : bytes) {
    // Without the cast a byte such as 0xE9 would be negative where char is signed and print as
    // ffffffe9, cut to fff by the buffer; with it the result is e9.
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
    args.emplace_back(hex);
  }
  return tmux(args) == 0;
}

bool TmuxSession::resize(int width, int height) {
  return tmux({"resize-window", "-t", target_, "-x", std::to_string(width), "-y",
               std::to_string(height)}) == 0;
}

bool TmuxSession::recordOutput(const std::string& file) {
  return tmux({"pipe-pane", "-o", "-t", target_, "cat >> '" + file + "'"}) == 0;
}

std::string TmuxSession::capture(bool withColours, bool withHistory) {
  std::vector<std::string> args = {"capture-pane", "-p", "-t", target_};
  if (withColours) args.push_back("-e");
  // A start line of "-" means the beginning of the history.
  if (withHistory) {
    args.push_back("-S");
    args.push_back("-");
  }
  std::string out;
  if (tmux(args, &out) != 0) return {};
  return out;
}

std::vector<std::string> TmuxSession::lines() {
  std::vector<std::string> rows;
  std::istringstream in(capture());
  std::string line;
  while (std::getline(in, line)) rows.push_back(line);
  return rows;
}

bool TmuxSession::waitFor(std::string_view text, int timeoutMs) {
  // With the same text twice the result is 1 or 0, never 2.
  return waitForEither(text, text, timeoutMs) != 0;
}

int TmuxSession::waitForEither(std::string_view first, std::string_view second, int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Whether it was dead before the capture: a program that ended shows nothing more.
    const bool dead = format("#{pane_dead}") == "1";
    const std::string screen = capture();
    if (screen.find(first) != std::string::npos) return 1;
    if (screen.find(second) != std::string::npos) return 2;
    // Tested after the search, so the screen is looked at once even with a time-out of 0, and the
    // last screen of a dead pane still counts.
    if (dead || std::chrono::steady_clock::now() >= until) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
}

bool TmuxSession::waitForGone(std::string_view text, int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (capture().find(text) == std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
}

std::string TmuxSession::format(const std::string& fmt) {
  std::string out;
  // A failed call gives an empty string, which is not "1", so the waits treat the pane as alive
  // and go on until their deadline.
  if (tmux({"display-message", "-p", "-t", target_, fmt}, &out) != 0) return {};
  return trimRight(out);
}

std::optional<int> TmuxSession::readStatusFile() const {
  std::ifstream in(status_);
  int code = 0;
  if (in >> code) return code;
  return std::nullopt;
}

bool TmuxSession::waitForExit(int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (readStatusFile()) {
      // The shell leaves right after writing it; wait for the pane to be dead as well.
      while (format("#{pane_dead}") != "1" && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      return true;
    }
    // A dead pane without a status file also counts as ended, for instance when the shell itself
    // was killed; exitStatus then has no value.
    if (format("#{pane_dead}") == "1") return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
}

std::optional<int> TmuxSession::exitStatus() {
  if (auto code = readStatusFile()) return code;
  return std::nullopt;
}

int TmuxSession::programPid() {
  const std::string shell = format("#{pane_pid}");
  if (shell.empty()) return -1;
  const std::string children = "/proc/" + shell + "/task/" + shell + "/children";
  // The shell may not have started the program yet, so the list of its children is read up to 200
  // times, 10 ms apart, about two seconds. The unset before it is built into the shell and makes
  // no child.
  for (int attempt = 0; attempt < 200; ++attempt) {
    std::ifstream in(children);
    int pid = 0;
    if (in >> pid && pid > 0) return pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

bool TmuxSession::alternateScreen() { return format("#{alternate_on}") == "1"; }

}  // namespace harness
