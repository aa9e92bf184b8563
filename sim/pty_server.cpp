/*
 * Opens a pseudo-terminal, sets its slave to raw mode and moves bytes over the non-blocking
 * master. Construction can fail, which leaves master_ at -1 and a text in error_, so callers check
 * ok() first. Waiting is kept apart from reading: it polls the master for input or asks the slave
 * how many bytes are unread.
 */
#include "sim/pty_server.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace sim {

PtyServer::PtyServer() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    // The text is built before close(), which may change errno.
    error_ = std::string("cannot open a pseudo-terminal: ") + strerror(errno);
    if (master_ >= 0) ::close(master_);
    master_ = -1;
    return;
  }
  char name[128];
  if (ptsname_r(master_, name, sizeof name) != 0) {
    error_ = std::string("cannot name the pseudo-terminal: ") + strerror(errno);
    ::close(master_);
    master_ = -1;
    return;
  }
  slavePath_ = name;
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (slave_ >= 0) {
    termios t{};
    if (tcgetattr(slave_, &t) == 0) {
      // Raw mode stops echo, CR/LF translation and signal characters, which would spoil binary
      // blocks.
      cfmakeraw(&t);
      t.c_cflag |= CLOCAL | CREAD;
      t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
      tcsetattr(slave_, TCSANOW, &t);
    }
  }
}

PtyServer::~PtyServer() {
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

void PtyServer::readAvailable(const std::function<void(const std::uint8_t*, std::size_t)>& take) {
  std::uint8_t buf[512];
  for (;;) {
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    take(buf, static_cast<std::size_t>(n));
  }
}

std::size_t PtyServer::writeAll(const std::uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(master_, data + done, size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      break;
    } else {
      // A full terminal gives EAGAIN; wait up to 10 ms for room, then try again.
      pollfd p{master_, POLLOUT, 0};
      ::poll(&p, 1, 10);
    }
  }
  return done;
}

int PtyServer::waitingAtSlave() const {
  int waiting = 0;
  if (slave_ >= 0) ::ioctl(slave_, FIONREAD, &waiting);
  return waiting;
}

void PtyServer::settle(int count, useconds_t stepUs) {
  if (slave_ < 0) return;
  // The bound matters when the program reads bytes meanwhile and count is never reached; steps of
  // 50 us add up to about 0.1 s.
  for (int i = 0; i < 2000; ++i) {
    int waiting = 0;
    if (::ioctl(slave_, FIONREAD, &waiting) != 0 || waiting >= count) break;
    ::usleep(stepUs);
  }
}

void PtyServer::waitForInputUs(int waitUs) {
  pollfd p{master_, POLLIN, 0};
  // tv_nsec must stay below one second, so waitUs must be under 1000000.
  const timespec ts{0, static_cast<long>(waitUs) * 1000};
  ::ppoll(&p, 1, &ts, nullptr);
}

void PtyServer::waitForInput(int pollMs) {
  pollfd p{master_, POLLIN, 0};
  ::poll(&p, 1, pollMs);
  if ((p.revents & POLLHUP) != 0) ::usleep(static_cast<useconds_t>(pollMs) * 1000);
}

}  // namespace sim
