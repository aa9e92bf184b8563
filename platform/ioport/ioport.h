// I/O port access for the programmer card: single-byte reads and writes of I/O ports, as the
// PC's IN and OUT instructions make them.
//
// Every access goes through a bus that a test can replace. The default bus is chosen at the
// first access:
//   - a back end that the program plugged in (plugDefaultBus), e.g. a simulated card;
//   - else the host's ports, when the program may use them (ioperm on x86, else /dev/port);
//   - else no card: every port reads FFh and writes go nowhere, as on a bus with nothing at
//     the address.
// The host's ports are reached only for the card's address range 300h to 31Fh (the four port
// blocks the card can be set to); other ports read FFh and writes to them are dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ioport {

inline constexpr std::uint16_t kCardRangeFirst = 0x300;
inline constexpr std::uint16_t kCardRangeLast = 0x31F;

class PortBus {
 public:
  virtual ~PortBus() = default;
  virtual std::uint8_t in(std::uint16_t port) = 0;
  virtual void out(std::uint16_t port, std::uint8_t value) = 0;
  // A run of accesses has ended (the card driver returns to its caller); a simulated card
  // saves its EPROM then.
  virtual void endOfAccess() {}
};

// No card: every port reads FFh.
class AbsentBus final : public PortBus {
 public:
  std::uint8_t in(std::uint16_t) override { return 0xFF; }
  void out(std::uint16_t, std::uint8_t) override {}
};

std::uint8_t inb(std::uint16_t port);
void outb(std::uint16_t port, std::uint8_t value);
void endOfAccess();

// The bus in use: the installed one, else the default.
PortBus& bus();
// Installs a bus (not owned); nullptr goes back to the default.
void setBus(PortBus* b);

// Installs a bus for the lifetime of the object.
class ScopedBus {
 public:
  explicit ScopedBus(PortBus& b);
  ~ScopedBus();
  ScopedBus(const ScopedBus&) = delete;
  ScopedBus& operator=(const ScopedBus&) = delete;

 private:
  PortBus* previous_;
};

enum class Backend { Plugged, HostPorts, DevPort, Absent };

// Plugs a back end in as the default bus, in place of the host's ports, until the default bus
// is closed. The bus it replaces is closed first.
void plugDefaultBus(std::unique_ptr<PortBus> b);

// Which default bus is in use (choosing it when none is yet), and why the host's ports could
// not be used (empty when nothing went wrong).
Backend defaultBackend();
std::string defaultBackendProblem();
// Closes the default bus (a plugged back end goes with it); the next access chooses again.
void closeDefaultBus();

}  // namespace ioport
