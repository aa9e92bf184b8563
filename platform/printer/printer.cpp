#include "platform/printer/printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace lpt {
namespace {

constexpr std::uint8_t kNoPrinter = kIoError | kTimeOut;

std::string defaultPaths[kPortCount] = {"/dev/lp0", "/dev/lp1"};

// The DOS_LPTn setting of a port, null when there is none.
const char* namedPath(int port) {
  const char* value = std::getenv(port == 0 ? "DOS_LPT1" : "DOS_LPT2");
  return value != nullptr && *value != '\0' ? value : nullptr;
}

bool namedInEnvironment(int port) { return namedPath(port) != nullptr; }
// How long a character may wait for a busy printer before the port reports a time-out.
constexpr int kBusyWaitMs = 2000;

// The device or file named for a port, opened at its first use.
class HostDevice final : public PrinterDevice {
 public:
  explicit HostDevice(int port) : port_(port) {}
  ~HostDevice() override { close(); }

  std::uint8_t initialize() override { return status(); }

  // Returns once the byte is written or has failed; an interrupted write, or a busy printer that
  // becomes ready, leads to another attempt.
  std::uint8_t printChar(std::uint8_t ch) override {
    if (!open()) return kNoPrinter;
    for (;;) {
      const ssize_t n = ::write(fd_, &ch, 1);
      if (n == 1) return status();
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) {
        // Character devices are opened non-blocking, so a busy printer shows up as EAGAIN and the
        // waiting is done here, up to two seconds for each attempt.
        pollfd p{fd_, POLLOUT, 0};
        const int ready = ::poll(&p, 1, kBusyWaitMs);
        if (ready > 0 && (p.revents & POLLOUT) != 0) continue;
        // Not busy is cleared and time-out set: a status of 90h becomes 11h.
        return static_cast<std::uint8_t>((status() & ~kNotBusy) | kTimeOut);
      }
      // Gives 38h. A full disk behind a printer file is reported in the same way, as out of paper.
      if (n < 0 && errno == ENOSPC) return static_cast<std::uint8_t>(kSelected | kOutOfPaper | kIoError);
      return static_cast<std::uint8_t>(status() | kIoError | kTimeOut);
    }
  }

  std::uint8_t status() override {
    // Asking for the status opens the port too, and so creates a missing printer file.
    if (!open()) return kNoPrinter;
    if (!characterDevice_) return kReady;
    int raw = 0;
    // A terminal or a null device in place of a printer has no status lines: always ready.
    if (::ioctl(fd_, LPGETSTATUS, &raw) != 0) return kReady;
    return biosStatusFromPortStatus(static_cast<std::uint8_t>(raw));
  }

  void close() {
    if (fd_ >= 0) ::close(fd_);
    // The value -1 marks the device as closed, so closing twice does nothing and the next use
    // opens it again.
    fd_ = -1;
  }

 private:
  bool open() {
    if (fd_ >= 0) return true;
    const std::string path = printerPath(port_);
    if (path.empty()) return false;
    struct stat st {};
    characterDevice_ = ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
    // Only a path the operator named becomes a print file; the port's own device is a device
    // or no printer at all.
    if (!characterDevice_ && !namedInEnvironment(port_)) return false;
    const int flags = characterDevice_ ? (O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)
                                       : (O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC);
    fd_ = ::open(path.c_str(), flags, 0644);
    return fd_ >= 0;
  }

  int port_;
  int fd_ = -1;
  bool characterDevice_ = false;
};

HostDevice lpt1(0);
HostDevice lpt2(1);
HostDevice* hostDevices[kPortCount] = {&lpt1, &lpt2};
PrinterDevice* installed[kPortCount] = {nullptr, nullptr};

// An installed device goes before the host device; a bad port gives null, which the callers answer
// with 09h.
PrinterDevice* deviceFor(int port) {
  if (port < 0 || port >= kPortCount) return nullptr;
  if (installed[port] != nullptr) return installed[port];
  return hostDevices[port];
}

}  // namespace

std::uint8_t biosStatusFromPortStatus(std::uint8_t portStatus) {
  // The exclusive-or flips bits 40h and 08h and the mask drops the low three: DFh becomes 97h and
  // then 90h, a ready printer.
  return static_cast<std::uint8_t>((portStatus ^ (kAcknowledge | kIoError)) & 0xF8);
}

std::string printerPath(int port) {
  if (port < 0 || port >= kPortCount) return {};
  const char* named = namedPath(port);
  return named != nullptr ? std::string(named) : defaultPaths[port];
}

void setDefaultPrinterPath(int port, const std::string& hostPath) {
  if (port < 0 || port >= kPortCount) return;
  defaultPaths[port] = !hostPath.empty() ? hostPath : port == 0 ? "/dev/lp0" : "/dev/lp1";
  hostDevices[port]->close();
}

std::uint8_t printChar(int port, std::uint8_t ch) {
  PrinterDevice* device = deviceFor(port);
  return device != nullptr ? device->printChar(ch) : kNoPrinter;
}

std::uint8_t initializePrinter(int port) {
  PrinterDevice* device = deviceFor(port);
  return device != nullptr ? device->initialize() : kNoPrinter;
}

std::uint8_t printerStatus(int port) {
  PrinterDevice* device = deviceFor(port);
  return device != nullptr ? device->status() : kNoPrinter;
}

void setPrinterDevice(int port, PrinterDevice* device) {
  if (port < 0 || port >= kPortCount) return;
  // The pointer is kept as it is, so the device has to outlive its installation.
  installed[port] = device;
  hostDevices[port]->close();
}

void resetPrinterPorts() {
  // Devices installed by setPrinterDevice stay in place.
  for (HostDevice* device : hostDevices) device->close();
}

}  // namespace lpt
