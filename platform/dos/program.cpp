/*
 * Finds and starts other programs, lending them the terminal meanwhile. findProgram turns a DOS or
 * host path into a host file, argvOf builds the arguments, and suspendTerminal and resumeTerminal
 * bracket the start through the hooks set by setTerminalHandover. execProgram replaces this
 * process and returns only on failure; spawnProgram forks, waits and reports the exit code.
 * runCommand and runCommandProcessor use it with the shell from commandProcessor.
 */
#include "platform/dos/program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/dos/drives.h"
#include "platform/dos/errors.h"

namespace dos {
namespace {

// A function-local static is built on first use, so it can be set even during the start-up of
// other static objects.
std::function<void()>& suspendFn() {
  static std::function<void()> f;
  return f;
}

std::function<void()>& resumeFn() {
  static std::function<void()> f;
  return f;
}

// Suspends not yet resumed; the hooks run only on the steps from 0 to 1 and from 1 to 0.
int handoverDepth = 0;

// Only s is folded to upper case, so the suffix must be given in capitals.
bool endsWithNoCase(const std::string& s, const char* suffix) {
  const std::string suf(suffix);
  if (s.size() < suf.size()) return false;
  for (std::size_t i = 0; i < suf.size(); ++i) {
    char c = s[s.size() - suf.size() + i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != suf[i]) return false;
  }
  return true;
}

bool isHostFile(const std::string& host) {
  struct stat st{};
  return ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Finds the host file of a program: a DOS path (a .EXE/.COM/.BAT name also without its
// extension), or a host path as the environment may give it ("/bin/sh").
int findProgram(const std::string& path, std::string& host) {
  // A path like /bin/sh is used as it stands if it names a regular file; otherwise it is resolved
  // as a DOS path.
  if (!path.empty() && path[0] == '/' && path.find('\\') == std::string::npos && isHostFile(path)) {
    host = path;
    return 0;
  }
  ResolvedPath r;
  int e = resolvePath(path, r);
  if (e != 0) return e;
  if (r.exists && isHostFile(r.host)) {
    host = r.host;
    return 0;
  }
  // C:\TOOLS\EDIT.EXE also finds a host file called EDIT. A failure here is ignored, and the error
  // then comes from the full name.
  if (endsWithNoCase(path, ".EXE") || endsWithNoCase(path, ".COM") || endsWithNoCase(path, ".BAT")) {
    ResolvedPath bare;
    if (resolvePath(path.substr(0, path.size() - 4), bare) == 0 && bare.exists && isHostFile(bare.host)) {
      host = bare.host;
      return 0;
    }
  }
  if (r.exists) return kErrAccessDenied;  // a directory
  return r.parentExists ? kErrFileNotFound : kErrPathNotFound;
}

// The pointers lead into storage, which must stay alive and unchanged until the exec. The first
// argument is the program's own name; without arguments the host path fills that place.
std::vector<char*> argvOf(const std::string& host, const std::vector<std::string>& args,
                          std::vector<std::string>& storage) {
  storage = args;
  if (storage.empty()) storage.push_back(host);
  std::vector<char*> argv;
  for (auto& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

std::string programHostPath() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  // readlink adds no terminating zero, so the length it returns is needed.
  return std::string(buf, static_cast<std::size_t>(n));
}

std::string programPath() {
  std::string out;
  if (dosPathFromHost(programHostPath(), out) != 0) return {};
  return out;
}

std::string programDirectory() {
  const std::string p = programPath();
  const std::size_t cut = p.rfind('\\');
  return cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
}

std::string commandProcessor() {
  const char* comspec = std::getenv("COMSPEC");
  if (comspec != nullptr && *comspec != '\0') return comspec;
  const char* shell = std::getenv("SHELL");
  if (shell != nullptr && *shell != '\0') return shell;
  return "/bin/sh";
}

std::optional<std::string> getEnv(const std::string& name) {
  if (name == "COMSPEC") return commandProcessor();
  const char* v = std::getenv(name.c_str());
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

void setTerminalHandover(std::function<void()> suspend, std::function<void()> resume) {
  suspendFn() = std::move(suspend);
  resumeFn() = std::move(resume);
}

void suspendTerminal() {
  if (handoverDepth++ == 0 && suspendFn()) suspendFn()();
  std::fflush(stdout);
  std::fflush(stderr);
}

void resumeTerminal() {
  // A resume without a matching suspend is ignored and cannot push the depth below zero.
  if (handoverDepth == 0) return;
  if (--handoverDepth == 0 && resumeFn()) resumeFn()();
}

int execProgram(const std::string& path, const std::vector<std::string>& args) {
  std::string host;
  int e = findProgram(path, host);
  if (e != 0) return e;
  // Checked before the terminal is given up, so a file without execute permission causes no
  // switch.
  if (::access(host.c_str(), X_OK) != 0) return dosErrorFromErrno(errno);
  std::vector<std::string> storage;
  std::vector<char*> argv = argvOf(host, args, storage);
  suspendTerminal();
  ::execv(host.c_str(), argv.data());
  // Saved first because the resume hook may change errno.
  e = errno;
  resumeTerminal();
  return dosErrorFromErrno(e);
}

int spawnProgram(const std::string& path, const std::vector<std::string>& args, int& exitCode) {
  exitCode = 0;
  std::string host;
  int e = findProgram(path, host);
  if (e != 0) return e;
  std::vector<std::string> storage;
  std::vector<char*> argv = argvOf(host, args, storage);

  // The child reports a failed start through this pipe (it closes on a successful exec).
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return dosErrorFromErrno(errno);

  // While the child runs, the interrupt and quit keys should end it and not this process. They are
  // ignored before the fork, so there is no gap.
  struct sigaction ignore{}, oldInt{}, oldQuit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  suspendTerminal();
  ::sigaction(SIGINT, &ignore, &oldInt);
  ::sigaction(SIGQUIT, &ignore, &oldQuit);

  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(report[0]);
    // Ignored signals stay ignored across exec, so the child puts the defaults back; the
    // blocked-signal mask is inherited too and is cleared next.
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGWINCH})
      ::sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execv(host.c_str(), argv.data());
    const int err = errno;
    ssize_t ignored = ::write(report[1], &err, sizeof err);
    (void)ignored;
    ::_exit(127);
  }
  int result = 0;
  if (pid < 0) {
    result = dosErrorFromErrno(errno);
    ::close(report[0]);
    ::close(report[1]);
  } else {
    ::close(report[1]);
    int childErr = 0;
    ssize_t n;
    do {
      // Returns 0 bytes once a successful exec closes the child's end, or a whole int with its
      // errno. Closing the parent's own write end beforehand makes that end visible.
      n = ::read(report[0], &childErr, sizeof childErr);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    int status = 0;
    pid_t w;
    do {
      // Also done after a failed exec, so the child does not stay behind as a zombie.
      w = ::waitpid(pid, &status, 0);
    } while (w < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(sizeof childErr)) {
      result = dosErrorFromErrno(childErr);
    } else if (w == pid) {
      // Exit code 3 gives 3; a child killed by signal 9 gives 137.
      exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 0;
    }
  }
  ::sigaction(SIGINT, &oldInt, nullptr);
  ::sigaction(SIGQUIT, &oldQuit, nullptr);
  resumeTerminal();
  return result;
}

int runCommand(const std::string& command, int& exitCode) {
  exitCode = 0;
  std::size_t a = command.find_first_not_of(" \t");
  std::size_t b = command.find_last_not_of(" \t\r\n");
  const std::string trimmed = a == std::string::npos ? std::string() : command.substr(a, b - a + 1);
  // Setting bit 0x20 folds ASCII letters to lower case. CLS is handled here, as a shell started
  // for it would be another process.
  if (trimmed.size() == 3 && (trimmed[0] | 0x20) == 'c' && (trimmed[1] | 0x20) == 'l' && (trimmed[2] | 0x20) == 's') {
    std::fputs("\x1b[H\x1b[2J", stdout);
    std::fflush(stdout);
    return 0;
  }
  const std::string shell = commandProcessor();
  return spawnProgram(shell, {shell, "-c", command}, exitCode);
}

int runCommandProcessor(int& exitCode) {
  const std::string shell = commandProcessor();
  return spawnProgram(shell, {shell}, exitCode);
}

}  // namespace dos
