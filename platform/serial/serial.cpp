#include "platform/serial/serial.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/dos/clock.h"

namespace {

// A fixed-size ring of bytes.
class Queue {
 public:
  // Drops the old contents and fixes the capacity. The size must not be 0, since push() and pop()
  // divide by it; serialOpenPort refuses 0 beforehand.
  bool allocate(unsigned size) {
    try {
      bytes_.assign(size, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    head_ = count_ = 0;
    return true;
  }
  void release() {
    // Swapping with an empty vector gives the memory back, which clear() on the vector would not
    // promise.
    std::vector<std::uint8_t>().swap(bytes_);
    head_ = count_ = 0;
  }
  std::size_t size() const { return bytes_.size(); }
  std::size_t count() const { return count_; }
  std::size_t room() const { return bytes_.size() - count_; }
  // The caller must have checked room(), or the oldest byte is overwritten. With size 4, head 3
  // and 2 queued, the byte goes to index 5 % 4 = 1.
  void push(std::uint8_t b) {
    bytes_[(head_ + count_) % bytes_.size()] = b;
    ++count_;
  }
  std::uint8_t front() const { return bytes_[head_]; }
  void pop(std::size_t n = 1) {
    head_ = (head_ + n) % bytes_.size();
    count_ -= n;
  }
  // The longest run of queued bytes that lies contiguous from the front.
  std::size_t frontRun(const std::uint8_t** data) const {
    *data = bytes_.data() + head_;
    // With size 8, head 6 and 5 queued, the first run is 2 bytes; after they are popped, the
    // second is the remaining 3.
    const std::size_t toEnd = bytes_.size() - head_;
    return count_ < toEnd ? count_ : toEnd;
  }
  void clear() { head_ = count_ = 0; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

struct Port {
  int fd = -1;
  Queue receive;
  Queue transmit;
  LineParams params;
  std::uint16_t errorWord = 0;
  bool haveCounts = false;
  bool noCounts = false;  // the driver keeps no error counters (a pty): not asked again
  serial_icounter_struct counts{};
};

Port ports[serialkit::kPortCount];
// Keeps the text behind the pointer portDevice returns, which holds until the next call for the
// same port.
std::string deviceNames[serialkit::kPortCount];

bool validPort(int port) { return port >= 1 && port <= serialkit::kPortCount; }

int statusFromErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case ENOTDIR:
      return serialkit::kNoDevice;
    case EBUSY:
    case EWOULDBLOCK:
      // EWOULDBLOCK is how a non-blocking flock() reports a lock held elsewhere.
      return serialkit::kDeviceBusy;
    case EACCES:
    case EPERM:
    case EROFS:
      return serialkit::kNoPermission;
    case ENOMEM:
      return serialkit::kNoMemory;
    default:
      return serialkit::kDeviceFailure;
  }
}

bool speedFor(int baud, speed_t& speed) {
  struct Rate { int baud; speed_t speed; };
  static const Rate rates[] = {{110, B110},   {150, B150},     {300, B300},     {600, B600},
                               {1200, B1200}, {2400, B2400},   {4800, B4800},   {9600, B9600},
                               {19200, B19200}, {38400, B38400}};
  for (const auto& r : rates)
    if (r.baud == baud) {
      speed = r.speed;
      return true;
    }
  return false;
}

// Puts the line into raw mode with the given parameters.
int applyLine(int fd, const LineParams& p) {
  // All parameters are checked before the device is touched, so a refused set leaves the line as
  // it was.
  speed_t speed;
  if (!speedFor(p.baud, speed)) return serialkit::kBadArgument;
  if (p.parity < 0 || p.parity > 2 || p.dataBits < 5 || p.dataBits > 8 || p.stopBits < 1 ||
      p.stopBits > 2)
    return serialkit::kBadArgument;
  termios t{};
  if (tcgetattr(fd, &t) != 0) return serialkit::kDeviceFailure;
  cfmakeraw(&t);
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | ISTRIP | PARMRK);
  // A break puts no zero byte among the data; noteLineErrors picks it up from the driver's counter
  // instead.
  t.c_iflag |= IGNBRK;
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
  t.c_cflag |= sizes[p.dataBits - 5] | CREAD | CLOCAL;
  // Parity 1 is odd and 2 is even, which is PARENB without PARODD.
  if (p.parity != 0) t.c_cflag |= PARENB | (p.parity == 1 ? PARODD : 0);
  if (p.stopBits == 2) t.c_cflag |= CSTOPB;
  // With both at 0 a read returns at once, even when nothing has arrived.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  if (tcsetattr(fd, TCSANOW, &t) != 0) return serialkit::kDeviceFailure;
  return serialkit::kOk;
}

// The line's error counters, where the driver keeps them (real UARTs do, ptys do not).
void noteLineErrors(Port& p) {
  if (p.noCounts) return;
  serial_icounter_struct now{};
  if (ioctl(p.fd, TIOCGICOUNT, &now) != 0) {
    p.haveCounts = false;
    // A driver without the request says so every time; one that has it may fail once.
    if (errno == ENOTTY || errno == EINVAL) p.noCounts = true;
    return;
  }
  if (p.haveCounts) {
    if (now.parity != p.counts.parity) p.errorWord |= serialkit::kErrParity;
    if (now.overrun != p.counts.overrun || now.buf_overrun != p.counts.buf_overrun)
      p.errorWord |= serialkit::kErrOverrun;
    if (now.frame != p.counts.frame) p.errorWord |= serialkit::kErrFraming;
    if (now.brk != p.counts.brk) p.errorWord |= serialkit::kErrBreak;
  }
  p.counts = now;
  p.haveCounts = true;
}

// Moves received bytes into the receive queue as far as it has room.
void pollReceive(Port& p) {
  std::uint8_t buf[256];
  while (p.receive.room() > 0) {
    // Never reads more than the ring can hold; the excess stays with the device for a later call.
    const std::size_t want = p.receive.room() < sizeof buf ? p.receive.room() : sizeof buf;
    const ssize_t n = ::read(p.fd, buf, want);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      break;
    }
    for (ssize_t i = 0; i < n; ++i) p.receive.push(buf[i]);
  }
  noteLineErrors(p);
}

// Hands queued bytes to the device as far as it takes them.
void pollTransmit(Port& p) {
  while (p.transmit.count() > 0) {
    const std::uint8_t* data = nullptr;
    const std::size_t run = p.transmit.frontRun(&data);
    const ssize_t n = ::write(p.fd, data, run);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      // A full device ends the loop, and the unsent bytes stay queued in order.
      break;
    }
    p.transmit.pop(static_cast<std::size_t>(n));
  }
}

void poll(Port& p) {
  pollTransmit(p);
  pollReceive(p);
}

bool onHostClock() { return dynamic_cast<dos::SystemClock*>(&dos::clock()) != nullptr; }

}  // namespace

namespace serialkit {

const char* portDevice(int port) {
  if (!validPort(port)) return "";
  const std::string var = "DOS_COM" + std::to_string(port);
  const char* v = std::getenv(var.c_str());
  // Port 2 uses DOS_COM2, or /dev/ttyS1 when that is unset or empty.
  deviceNames[port - 1] = (v != nullptr && *v != '\0') ? v : "/dev/ttyS" + std::to_string(port - 1);
  return deviceNames[port - 1].c_str();
}

}  // namespace serialkit

int serialOpenPort(int port, unsigned receiveSize, unsigned transmitSize, int hardware1,
                   int hardware2) {
  using namespace serialkit;
  if (!validPort(port)) return kBadPort;
  if (receiveSize == 0 || receiveSize > 65535) return kBadReceiveSize;
  if (transmitSize == 0 || transmitSize > 65535) return kBadTransmitSize;
  if (hardware1 != 0 || hardware2 != 0) return kBadArgument;
  Port& p = ports[port - 1];
  if (p.fd >= 0) serialClosePort(port);

  const int fd = ::open(portDevice(port), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return statusFromErrno(errno);
  // One user at a time: a port another program (or another COM number) holds is busy.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    return statusFromErrno(err);
  }
  if (!isatty(fd)) {
    ::close(fd);
    return kDeviceFailure;
  }
  LineParams defaults;
  if (const int st = applyLine(fd, defaults); st != kOk) {
    ::close(fd);
    return st;
  }
  if (!p.receive.allocate(receiveSize) || !p.transmit.allocate(transmitSize)) {
    p.receive.release();
    p.transmit.release();
    ::close(fd);
    return kNoMemory;
  }
  tcflush(fd, TCIOFLUSH);
  p.fd = fd;
  p.params = defaults;
  p.errorWord = 0;
  p.haveCounts = false;
  p.noCounts = false;
  noteLineErrors(p);
  return kOk;
}

int serialSetLineParams(int port, const LineParams& params) {
  using namespace serialkit;
  if (!validPort(port)) return kBadPort;
  Port& p = ports[port - 1];
  if (p.fd < 0) return kNotOpen;
  pollTransmit(p);
  const int st = applyLine(p.fd, params);
  // Kept only on success, so serialGetLineParams does not report refused settings.
  if (st == kOk) p.params = params;
  return st;
}

int serialGetLineParams(int port, LineParams& params) {
  using namespace serialkit;
  if (!validPort(port)) return kBadPort;
  const Port& p = ports[port - 1];
  if (p.fd < 0) return kNotOpen;
  params = p.params;
  return kOk;
}

int serialClosePort(int port) {
  using namespace serialkit;
  if (!validPort(port)) return kBadPort;
  Port& p = ports[port - 1];
  if (p.fd < 0) return kNotOpen;
  // What is still queued goes out first, for as long as the device keeps taking it; the
  // wait is bounded so that a stalled line cannot hold the program.
  constexpr std::uint64_t kDrainMs = 2000;
  const std::uint64_t start = dos::clock().monotonicMs();
  while (p.transmit.count() > 0) {
    const std::size_t before = p.transmit.count();
    pollTransmit(p);
    if (p.transmit.count() != before) continue;
    const std::uint64_t waited = dos::clock().monotonicMs() - start;
    if (waited > kDrainMs) break;
    if (!onHostClock()) {
      dos::delayMs(1);
      continue;
    }
    // Asleep until the device takes more; one that hung up or failed takes nothing more.
    pollfd out{p.fd, POLLOUT, 0};
    if (::poll(&out, 1, static_cast<int>(kDrainMs + 1 - waited)) > 0 &&
        (out.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
      break;
  }
  ::close(p.fd);
  p.fd = -1;
  p.receive.release();
  p.transmit.release();
  p.errorWord = 0;
  return kOk;
}

int serialPutChar(int port, std::uint8_t byte) {
  using namespace serialkit;
  if (!validPort(port)) return kBadPort;
  Port& p = ports[port - 1];
  if (p.fd < 0) return kNotOpen;
  // The first pass makes room, the second sends the new byte without waiting for another call. On
  // kTransmitFull the byte was not taken and can be offered again.
  pollTransmit(p);
  if (p.transmit.room() == 0) return kTransmitFull;
  p.transmit.push(byte);
  pollTransmit(p);
  return kOk;
}

int serialGetChar(int port, std::uint8_t& byte, int& remaining, std::uint16_t& errorWord) {
  using namespace serialkit;
  if (!validPort(port)) return kBadPort;
  Port& p = ports[port - 1];
  if (p.fd < 0) return kNotOpen;
  poll(p);
  // Errors are handed over and cleared even when no byte is waiting.
  errorWord = p.errorWord;
  p.errorWord = 0;
  if (p.receive.count() == 0) {
    remaining = 0;
    return kReceiveEmpty;
  }
  byte = p.receive.front();
  p.receive.pop();
  remaining = static_cast<int>(p.receive.count());
  return kOk;
}

int serialFlushInput(int port) {
  using namespace serialkit;
  if (!validPort(port)) return kBadPort;
  Port& p = ports[port - 1];
  if (p.fd < 0) return kNotOpen;
  pollTransmit(p);
  // Both places must be emptied, or old bytes held by the device would reach the ring at the next
  // poll. Queued output is kept.
  tcflush(p.fd, TCIFLUSH);
  p.receive.clear();
  return kOk;
}

namespace {

// What both waits do first: the port's status, or -1 when the wait is to go on (nothing
// queued, a time to wait); the screen has then been shown. A wait that blocks on the device
// (on the host's clock) does not look at the device first: its poll of the device ends at
// once when a byte is there.
int startWait(int port, std::uint32_t maxMs, bool blocks) {
  using namespace serialkit;
  if (!validPort(port)) return kBadPort;
  Port& p = ports[port - 1];
  if (p.fd < 0) return kNotOpen;
  if (maxMs == 0 || !blocks) poll(p);
  if (p.receive.count() > 0) return kOk;
  if (maxMs == 0) return kReceiveEmpty;
  dos::beforeWait();
  return -1;
}

// Sleeps on the device (and the wake descriptor) until a byte is queued, the wake descriptor
// has input or maxMs have passed on the host's clock.
int blockOnPort(Port& p, std::uint32_t maxMs, int wakeFd) {
  using namespace serialkit;
  dos::Clock& clock = dos::clock();
  const std::uint64_t deadline = clock.monotonicMs() + maxMs;
  // A device that reports a hang-up or an error (the far end of a pty went away) does so at
  // every poll; it is then looked at again only every kQuietMs, so the wait sleeps meanwhile.
  constexpr std::uint64_t kQuietMs = 50;
  bool quiet = false;
  for (;;) {
    const std::uint64_t now = clock.monotonicMs();
    if (now >= deadline) return kReceiveEmpty;
    std::uint64_t left = deadline - now;
    if (quiet && left > kQuietMs) left = kQuietMs;
    if (left > 60000) left = 60000;
    const short portEvents = static_cast<short>(POLLIN | (p.transmit.count() > 0 ? POLLOUT : 0));
    pollfd fds[2] = {pollfd{quiet ? -1 : p.fd, portEvents, 0}, pollfd{wakeFd, POLLIN, 0}};
    const nfds_t count = wakeFd >= 0 ? 2 : 1;
    const bool resting = quiet;  // the device is not polled this time
    const int r = ::poll(fds, count, static_cast<int>(left));
    if (r < 0 && errno != EINTR) {
      clock.sleepMs(static_cast<std::uint32_t>(left < 10 ? left : 10));
      continue;
    }
    // A byte at the device is the wait's answer, also when input came at the same time.
    if (!resting && fds[0].revents != 0) {
      poll(p);
      if (p.receive.count() > 0) return kOk;
      // Input readiness that brought nothing: a hang-up, an error, or a device that keeps
      // saying so; do not spin on it.
      if ((fds[0].revents & ~POLLOUT) != 0) quiet = true;
    }
    if (count > 1 && fds[1].revents != 0) {
      if ((fds[1].revents & POLLIN) != 0) return kReceiveEmpty;
      wakeFd = -1;  // a closed or failed descriptor cannot wake anyone
    }
    if (resting) {
      // Time to look at the device again.
      quiet = false;
      poll(p);
      if (p.receive.count() > 0) return kOk;
    }
  }
}

}  // namespace

int serialWaitReceive(int port, std::uint32_t maxMs, int wakeFd) {
  using namespace serialkit;
  const bool host = onHostClock();
  if (const int st = startWait(port, maxMs, host); st >= 0) return st;
  Port& p = ports[port - 1];
  if (!host) {
    // Virtual time: one look at the device, then the clock moves on as a short delay would.
    dos::clock().sleepMs(1);
    poll(p);
    return p.receive.count() > 0 ? kOk : kReceiveEmpty;
  }
  return blockOnPort(p, maxMs, wakeFd);
}

int serialWaitReceiveFor(int port, std::uint32_t maxMs, int wakeFd) {
  using namespace serialkit;
  const bool host = onHostClock();
  if (const int st = startWait(port, maxMs, host); st >= 0) return st;
  Port& p = ports[port - 1];
  if (!host) {
    // Virtual time: the clock moves on in steps, the device looked at after each.
    constexpr std::uint32_t kVirtualStepMs = 10;
    for (std::uint32_t left = maxMs; left > 0;) {
      const std::uint32_t step = left < kVirtualStepMs ? left : kVirtualStepMs;
      dos::clock().sleepMs(step);
      left -= step;
      poll(p);
      if (p.receive.count() > 0) return kOk;
    }
    return kReceiveEmpty;
  }
  return blockOnPort(p, maxMs, wakeFd);
}
