#include "platform/ioport/ioport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define HFPROG_HAVE_IOPERM 1
#endif

namespace ioport {

namespace {

bool inCardRange(std::uint16_t port) { return port >= kCardRangeFirst && port <= kCardRangeLast; }

#ifdef HFPROG_HAVE_IOPERM
// The host's ports through the instructions themselves, after ioperm granted the range.
class HostPortBus final : public PortBus {
 public:
  // The last argument 0 withdraws the permission for the 32 ports that openDefault was granted.
  ~HostPortBus() override { ::ioperm(kCardRangeFirst, kCardRangeLast - kCardRangeFirst + 1, 0); }
  // The check keeps the instruction from running on a port without permission, which would fault.
  // The leading :: picks the C library's inb; the one in this namespace would come back here
  // through bus().
  std::uint8_t in(std::uint16_t port) override { return inCardRange(port) ? ::inb(port) : 0xFF; }
  void out(std::uint16_t port, std::uint8_t value) override {
    if (inCardRange(port)) ::outb(value, port);
  }
};
#endif

// The host's ports through /dev/port, where the file offset is the port number.
class DevPortBus final : public PortBus {
 public:
  // Takes over the descriptor and closes it in the destructor.
  explicit DevPortBus(int fd) : fd_(fd) {}
  ~DevPortBus() override { ::close(fd_); }
  std::uint8_t in(std::uint16_t port) override {
    std::uint8_t b = 0xFF;
    if (!inCardRange(port) || ::pread(fd_, &b, 1, port) != 1) return 0xFF;
    return b;
  }
  void out(std::uint16_t port, std::uint8_t value) override {
    if (inCardRange(port)) {
      // A failed write is dropped, as out() has no way to report it.
      [[maybe_unused]] const ssize_t n = ::pwrite(fd_, &value, 1, port);
    }
  }

 private:
  int fd_;
};

struct DefaultBus {
  std::unique_ptr<PortBus> bus;
  Backend backend = Backend::Absent;
  std::string problem;
};

DefaultBus& defaultBus() {
  static DefaultBus d;
  return d;
}

// Returns a reference to the pointer, so that setBus and ScopedBus can assign through it.
PortBus*& installed() {
  static PortBus* b = nullptr;
  return b;
}

void openDefault(DefaultBus& d) {
  d.problem.clear();
  std::string why;
#ifdef HFPROG_HAVE_IOPERM
  if (::ioperm(kCardRangeFirst, kCardRangeLast - kCardRangeFirst + 1, 1) == 0) {
    d.bus = std::make_unique<HostPortBus>();
    d.backend = Backend::HostPorts;
    return;
  }
  why = std::string("ioperm: ") + std::strerror(errno) + "; ";
#endif
  const int fd = ::open("/dev/port", O_RDWR | O_CLOEXEC);
  if (fd >= 0) {
    d.bus = std::make_unique<DevPortBus>(fd);
    d.backend = Backend::DevPort;
    return;
  }
  why += std::string("/dev/port: ") + std::strerror(errno);
  d.bus = std::make_unique<AbsentBus>();
  d.backend = Backend::Absent;
  d.problem = "the I/O ports cannot be used (" + why + ")";
}

DefaultBus& openedDefault() {
  DefaultBus& d = defaultBus();
  // An AbsentBus counts as opened too, so a failed attempt is not repeated at every access.
  if (!d.bus) openDefault(d);
  return d;
}

}  // namespace

PortBus& bus() {
  if (installed()) return *installed();
  return *openedDefault().bus;
}

void setBus(PortBus* b) { installed() = b; }

std::uint8_t inb(std::uint16_t port) { return bus().in(port); }
void outb(std::uint16_t port, std::uint8_t value) { bus().out(port, value); }
void endOfAccess() { bus().endOfAccess(); }

// Remembering the previous bus lets scopes nest, provided they end in reverse order.
ScopedBus::ScopedBus(PortBus& b) : previous_(installed()) { installed() = &b; }
ScopedBus::~ScopedBus() { installed() = previous_; }

void plugDefaultBus(std::unique_ptr<PortBus> b) {
  closeDefaultBus();
  if (!b) return;
  DefaultBus& d = defaultBus();
  d.bus = std::move(b);
  d.backend = Backend::Plugged;
}

// Describes the default bus even while another is installed, and opens it if needed.
Backend defaultBackend() { return openedDefault().backend; }
std::string defaultBackendProblem() { return openedDefault().problem; }

void closeDefaultBus() {
  DefaultBus& d = defaultBus();
  // Destroying the bus releases its descriptor or port permission; the null pointer makes the next
  // use choose again.
  d.bus.reset();
  d.backend = Backend::Absent;
  d.problem.clear();
}

}  // namespace ioport
