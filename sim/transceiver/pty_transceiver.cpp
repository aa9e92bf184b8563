#include "sim/transceiver/pty_transceiver.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

PtyTransceiver::PtyTransceiver(Model model) : device_(model) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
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
  // The slave stays open here too, so that the master sees no hang-up while the programmer
  // has not opened the port yet or has closed it again; it runs raw like a serial line.
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (slave_ >= 0) {
    termios t{};
    if (tcgetattr(slave_, &t) == 0) {
      cfmakeraw(&t);
      t.c_cflag |= CLOCAL | CREAD;
      t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
      tcsetattr(slave_, TCSANOW, &t);
    }
  }
}

PtyTransceiver::~PtyTransceiver() {
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

void PtyTransceiver::pump(std::uint64_t nowMs) {
  if (master_ < 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  std::uint8_t buf[256];
  for (;;) {
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) device_.receive(buf[i], nowMs);
  }
  const std::vector<std::uint8_t> out = device_.takeDue(nowMs);
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::write(master_, out.data() + done, out.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      break;
    } else {
      pollfd p{master_, POLLOUT, 0};
      ::poll(&p, 1, 10);
    }
  }
  if (settle_ && done > 0 && slave_ >= 0) {
    for (int i = 0; i < 2000; ++i) {
      int waiting = 0;
      if (::ioctl(slave_, FIONREAD, &waiting) != 0 || waiting >= static_cast<int>(done)) break;
      ::usleep(100);
    }
  }
}

void PtyTransceiver::serve(const std::atomic<bool>& stop, const std::function<std::uint64_t()>& now, int pollMs) {
  while (!stop.load()) {
    pump(now());
    pollfd p{master_, POLLIN, 0};
    ::poll(&p, 1, pollMs);
    // A hang-up (nobody has the slave open) reports at once; wait instead of spinning.
    if ((p.revents & POLLHUP) != 0) ::usleep(static_cast<useconds_t>(pollMs) * 1000);
  }
}

}  // namespace sim
