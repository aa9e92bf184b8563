// Printer ports LPT1 and LPT2 as the BIOS printer service offers them: initialise, print a
// character, read the status.
//
// LPT1 and LPT2 are /dev/lp0 and /dev/lp1 unless DOS_LPT1 or DOS_LPT2 name another device or a
// file (a named file is created when missing and printed to at its end). The port's own device
// is only ever used as a device: when it is missing, or is not a character device, the port
// has no printer, and nothing is created there. Every call returns the BIOS status byte:
//   80h not busy, 40h acknowledge, 20h out of paper, 10h selected, 08h I/O error, 01h time-out.
// A ready printer answers 90h. A port whose device cannot be opened answers 08h | 01h (I/O
// error and time-out), as a port without a printer does.
//
// Tests replace a port's device with their own (setPrinterDevice).
#pragma once

#include <cstdint>
#include <string>

namespace lpt {

inline constexpr std::uint8_t kTimeOut = 0x01;
inline constexpr std::uint8_t kIoError = 0x08;
inline constexpr std::uint8_t kSelected = 0x10;
inline constexpr std::uint8_t kOutOfPaper = 0x20;
inline constexpr std::uint8_t kAcknowledge = 0x40;
inline constexpr std::uint8_t kNotBusy = 0x80;
// The status of a printer that is selected, not busy, has paper and reports no error.
inline constexpr std::uint8_t kReady = kNotBusy | kSelected;
// A character did not get out when its status has one of these bits.
inline constexpr std::uint8_t kFailureMask = kTimeOut | kIoError | kOutOfPaper;

inline constexpr int kPortCount = 2;  // port 0 = LPT1, port 1 = LPT2

// What stands behind a printer port.
class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  virtual std::uint8_t initialize() = 0;
  virtual std::uint8_t printChar(std::uint8_t ch) = 0;
  virtual std::uint8_t status() = 0;
};

// The BIOS status byte for the value of a parallel port's status register (as the Linux
// printer driver reports it): the acknowledge and error lines are inverted, the low three bits
// are not status.
std::uint8_t biosStatusFromPortStatus(std::uint8_t portStatus);

// The host path of a port (0 or 1): DOS_LPTn, else the port's own device, /dev/lp(n-1); empty
// for a bad port.
std::string printerPath(int port);
// Puts the port's own device elsewhere (a test does); empty goes back to /dev/lp(n-1). The
// device is opened again at its next use.
void setDefaultPrinterPath(int port, const std::string& hostPath);

// BIOS printer service: function 0 (print), 1 (initialise), 2 (status). A bad port number
// answers 08h | 01h.
std::uint8_t printChar(int port, std::uint8_t ch);
std::uint8_t initializePrinter(int port);
std::uint8_t printerStatus(int port);

// Puts a device behind a port (not owned); nullptr goes back to the host device. The host
// device is closed and opened again, from the environment as it is then, at its next use.
void setPrinterDevice(int port, PrinterDevice* device);
// Closes the host devices; their next use opens them again from the environment.
void resetPrinterPorts();

}  // namespace lpt
