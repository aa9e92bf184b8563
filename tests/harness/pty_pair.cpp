/*
 * Gives tests serial lines without hardware, either as one pty pair opened in this process or as
 * two ptys linked by a socat child. Reads and writes go through two helpers that deal with short
 * transfers and interrupted calls. When a system call fails, the constructors leave a text in
 * error_ and return early. For socat, the constructor learns the paths from the child's standard
 * error, then a thread keeps emptying that pipe until the destructor stops the child.
 */
#include "tests/harness/pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace harness {

bool writeAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        // A non-blocking descriptor is full: wait for room, at most a second, then try again
        // whatever poll said.
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 1000);
        continue;
      }
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string readFor(int fd, std::size_t count, int timeoutMs) {
  std::string out;
  char buf[512];
  while (out.size() < count) {
    // The time-out starts afresh on every round, so it limits the gap between bytes, not the whole
    // read. With 100 ms and a byte each 80 ms, three bytes still arrive in full after 240 ms.
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, timeoutMs);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0 || (p.revents & POLLIN) == 0) break;
    // Never take more than was asked for; the rest stays in the terminal for the next call.
    const std::size_t want = std::min(sizeof buf, count - out.size());
    const ssize_t n = ::read(fd, buf, want);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

bool makeRaw(int fd) {
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return false;
  ::cfmakeraw(&t);
  t.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF | IXANY));
  t.c_cflag |= CLOCAL | CREAD;
  // A read blocks until at least one byte is there, with no timer running.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

PtyPair::PtyPair() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) {
    error_ = std::string("posix_openpt: ") + std::strerror(errno);
    return;
  }
  // The slave cannot be opened until both calls have succeeded.
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    error_ = std::string("grantpt/unlockpt: ") + std::strerror(errno);
    return;
  }
  char name[128];
  if (::ptsname_r(master_, name, sizeof name) != 0) {
    error_ = std::string("ptsname: ") + std::strerror(errno);
    return;
  }
  slavePath_ = name;
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) {
    error_ = std::string("open ") + name + ": " + std::strerror(errno);
    return;
  }
  if (!makeRaw(slave_) || !makeRaw(master_)) error_ = "cannot set raw mode";
}

PtyPair::~PtyPair() {
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

bool SocatPair::available() {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  std::size_t i = 0;
  // Running up to i == size lets the last entry through without a closing colon: for /a:/b, i goes
  // 0, 3, 6.
  while (i <= p.size()) {
    std::size_t j = p.find(':', i);
    if (j == std::string::npos) j = p.size();
    const std::string dir = p.substr(i, j - i);
    if (!dir.empty() && ::access((dir + "/socat").c_str(), X_OK) == 0) return true;
    i = j + 1;
  }
  return false;
}

SocatPair::SocatPair(int startTimeoutMs) {
  if (!available()) {
    error_ = "socat not found";
    return;
  }
  int pipeFd[2];
  // Both ends close on exec, and only the copy made by dup2 stays open in socat. Once the parent
  // has closed its write end, the end of socat shows up as end of file.
  if (::pipe2(pipeFd, O_CLOEXEC) != 0) {
    error_ = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(pipeFd[1], 2);
    const int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      ::dup2(devnull, 0);
      ::dup2(devnull, 1);
    }
    ::execlp("socat", "socat", "-d", "-d", "pty,raw,echo=0", "pty,raw,echo=0", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeFd[1]);
  if (pid_ < 0) {
    error_ = std::string("fork: ") + std::strerror(errno);
    ::close(pipeFd[0]);
    return;
  }
  errFd_ = pipeFd[0];
  // Notices look like "2026/01/01 00:00:00 socat[123] N PTY is /dev/pts/7".
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(startTimeoutMs);
  std::vector<std::string> paths;
  while (paths.size() < 2) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{errFd_, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    char buf[256];
    const ssize_t n = ::read(errFd_, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    std::size_t nl;
    // A read can stop in the middle of a line, so the unfinished part stays in text until more
    // comes.
    while ((nl = text.find('\n')) != std::string::npos) {
      const std::string line = text.substr(0, nl);
      text.erase(0, nl + 1);
      const std::size_t at = line.find("PTY is ");
      if (at != std::string::npos) paths.push_back(line.substr(at + 7));
    }
  }
  if (paths.size() < 2) {
    error_ = "socat did not report two ptys";
    return;
  }
  pathA_ = paths[0];
  pathB_ = paths[1];
  // Keep reading socat's notices so that it never blocks on a full pipe.
  const int fd = errFd_;
  drain_ = std::thread([fd] {
    char buf[256];
    while (true) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n > 0) continue;
      if (n < 0 && errno == EINTR) continue;
      break;
    }
  });
}

SocatPair::~SocatPair() {
  // The order matters: the thread leaves its read only when socat's end closes the pipe, and the
  // descriptor may be closed only after the thread is done with it.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (drain_.joinable()) drain_.join();
  if (errFd_ >= 0) ::close(errFd_);
}

}  // namespace harness
