/*
 * Puts an install gate in front of the serial port functions: until install() has run, each port
 * operation returns kNotInstalled and touches no port. Past the gate, queues and line settings
 * live in serial.h's ports, so OpenA2 comes before setting, reading or writing. The state kept
 * here is the gate and one flag per port opened through OpenA2, which tells remove() what to
 * close.
 */
#include "platform/serial/kit1988.h"

#include "platform/dos/clock.h"
#include "platform/serial/serial.h"

namespace kit1988 {

namespace {

bool gInstalled = false;
bool gOpenedHere[serialkit::kPortCount] = {};

bool validPort(int port) { return port >= 1 && port <= serialkit::kPortCount; }

}  // namespace

void install() { gInstalled = true; }

void remove() {
  if (!gInstalled) return;
  for (int port = 1; port <= serialkit::kPortCount; ++port) {
    if (gOpenedHere[port - 1]) serialClosePort(port);
    gOpenedHere[port - 1] = false;
  }
  gInstalled = false;
}

bool installed() { return gInstalled; }

int OpenA2(int port, unsigned receiveSize, unsigned transmitSize, int irq, int address) {
  if (!gInstalled) return kNotInstalled;
  const int st = serialOpenPort(port, receiveSize, transmitSize, irq, address);
  // Success proves the port number is in range, since serialOpenPort refuses others, so the index
  // needs no check of its own.
  if (st == serialkit::kOk) gOpenedHere[port - 1] = true;
  return st;
}

int retopa2(int port, PortOptions& options) {
  if (!gInstalled) return kNotInstalled;
  LineParams p;
  const int st = serialGetLineParams(port, p);
  if (st != serialkit::kOk) return st;
  options.baud = p.baud;
  options.parity = p.parity;
  options.dataBits = p.dataBits;
  options.stopBits = p.stopBits;
  for (int i = 0; i < 5; ++i) options.flags[i] = static_cast<std::uint8_t>(p.options[i]);
  return serialkit::kOk;
}

int setopa2(int port, const PortOptions& options) {
  if (!gInstalled) return kNotInstalled;
  LineParams p;
  // Reading the current parameters first reports a bad or closed port before anything changes.
  const int st = serialGetLineParams(port, p);
  if (st != serialkit::kOk) return st;
  p.baud = options.baud;
  p.parity = options.parity;
  p.dataBits = options.dataBits;
  p.stopBits = options.stopBits;
  for (int i = 0; i < 5; ++i) p.options[i] = options.flags[i];
  return serialSetLineParams(port, p);
}

int closePort(int port) {
  if (!gInstalled) return kNotInstalled;
  // Must come before the flag is indexed; serialClosePort's own check would be too late.
  if (!validPort(port)) return serialkit::kBadPort;
  gOpenedHere[port - 1] = false;
  return serialClosePort(port);
}

int putChars(int port, const std::string& text, std::size_t first, std::size_t last) {
  if (!gInstalled) return kNotInstalled;
  // Empty text ends here too: last can only be 0, which is below the smallest valid first.
  if (first < 1 || last > text.size() || first > last) return serialkit::kBadArgument;
  for (std::size_t i = first; i <= last; ++i) {
    const int st = serialPutChar(port, static_cast<std::uint8_t>(text[i - 1]));
    if (st != serialkit::kOk) return st;
  }
  return serialkit::kOk;
}

int putBlock(int port, const std::uint8_t* data, std::size_t n, unsigned retries, unsigned& used) {
  used = 0;
  if (!gInstalled) return kNotInstalled;
  for (std::size_t i = 0; i < n; ++i) {
    int st = serialPutChar(port, data[i]);
    // The retry budget covers the whole block, not each byte: with retries 3, a byte that takes 2
    // leaves 1 for the rest. On failure the bytes before this one have already been accepted.
    while (st == serialkit::kTransmitFull && used < retries) {
      ++used;
      dos::delayMs(10);
      st = serialPutChar(port, data[i]);
    }
    if (st != serialkit::kOk) return st;
  }
  return serialkit::kOk;
}

int getChar(int port, std::uint8_t& c, std::uint16_t& lineStatus) {
  lineStatus = 0;
  if (!gInstalled) return kNotInstalled;
  int remaining = 0;
  // The call hands over the port's collected error bits and clears them, even when no character is
  // waiting.
  return serialGetChar(port, c, remaining, lineStatus);
}

int getChars(int port, std::string& buffer, std::size_t first, std::size_t last) {
  if (!gInstalled) return kNotInstalled;
  if (first < 1 || last < first) return serialkit::kBadArgument;
  std::uint8_t c = 0;
  std::uint16_t status = 0;
  const int st = getChar(port, c, status);
  if (st == serialkit::kOk) {
    // With first 3 and buffer "A", two spaces are added and the character then replaces the second
    // of them.
    if (buffer.size() < first) buffer.resize(first, ' ');
    buffer[first - 1] = static_cast<char>(c);
  }
  return st;
}

int flushOutput(int port) {
  if (!gInstalled) return kNotInstalled;
  // Every operation hands the transmit queue to the device at once, so there is nothing
  // left to discard; the status tells whether the port is open.
  LineParams p;
  return serialGetLineParams(port, p);
}

int flushInput(int port) {
  if (!gInstalled) return kNotInstalled;
  return serialFlushInput(port);
}

int waitForChar(int port, std::uint32_t maxMs, int wakeFd) {
  if (!gInstalled) return kNotInstalled;
  return serialWaitReceiveFor(port, maxMs, wakeFd);
}

}  // namespace kit1988
