#include "sim/programmer/pty_programmer.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <time.h>

namespace sim {

PtyProgrammer::PtyProgrammer(std::size_t epromSize) : device_(epromSize) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    error_ = std::string("no pseudo-terminal: ") + strerror(errno);
    if (master_ >= 0) ::close(master_);
    master_ = -1;
    return;
  }
  char name[128];
  if (ptsname_r(master_, name, sizeof name) != 0) {
    error_ = std::string("pseudo-terminal without a name: ") + strerror(errno);
    ::close(master_);
    master_ = -1;
    return;
  }
  slavePath_ = name;
  // Held open here as well: the master then sees no hang-up between the PC's opens.
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (slave_ >= 0) {
    termios t{};
    if (tcgetattr(slave_, &t) == 0) {
      cfmakeraw(&t);
      t.c_cflag |= CLOCAL | CREAD;
      tcsetattr(slave_, TCSANOW, &t);
    }
  }
}

PtyProgrammer::~PtyProgrammer() {
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

void PtyProgrammer::pump(std::uint64_t nowMs, int waitUs) {
  if (master_ < 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (waitUs > 0) {
    pollfd p{master_, POLLIN, 0};
    const timespec ts{0, static_cast<long>(waitUs) * 1000};
    ::ppoll(&p, 1, &ts, nullptr);
  }
  std::uint8_t buf[512];
  for (;;) {
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    device_.receive(buf, static_cast<std::size_t>(n), nowMs);
  }
  int before = 0;
  if (slave_ >= 0) ::ioctl(slave_, FIONREAD, &before);
  const std::string out = device_.takeDue(nowMs);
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
      if (::ioctl(slave_, FIONREAD, &waiting) != 0 || waiting >= before + static_cast<int>(done)) break;
      ::usleep(50);
    }
  }
}

void PtyProgrammer::serve(const std::atomic<bool>& stop, const std::function<std::uint64_t()>& now,
                          int pollMs) {
  while (!stop.load()) {
    pollfd p{master_, POLLIN, 0};
    ::poll(&p, 1, pollMs);
    if ((p.revents & POLLHUP) != 0) ::usleep(static_cast<useconds_t>(pollMs) * 1000);
    std::uint8_t buf[512];
    std::lock_guard<std::mutex> lock(mutex_);
    for (;;) {
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      device_.receive(buf, static_cast<std::size_t>(n), now());
    }
    const std::string out = device_.takeDue(now());
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = ::write(master_, out.data() + done, out.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        break;
      } else {
        pollfd w{master_, POLLOUT, 0};
        ::poll(&w, 1, 10);
      }
    }
  }
}

}  // namespace sim
