// The 1988 edition of the serial communications kit, as promser calls it: a driver that is
// installed behind software interrupt 66h at start-up and removed at the end, and eight
// operations on a COM port (1 to 4). It runs on the same ports and queues as the newer
// edition in serial.h; every operation returns a status word, 0 = success, with the kit's
// status numbers (serial.h) and 1 when the driver is not installed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kit1988 {

inline constexpr int kNotInstalled = 1;
inline constexpr std::uint8_t kInterruptVector = 0x66;

// Bits of the line status that getChars reports: a break or an overrun ends a character
// with an error (the other error bits of the port are reported as well).
inline constexpr std::uint16_t kLineOverrun = 0x20;
inline constexpr std::uint16_t kLineBreak = 0x80;

// The port options record: baud rate, parity (0 none), data bits, stop bits, then the five
// option flags of the kit.
struct PortOptions {
  std::int16_t baud = 9600;
  std::int16_t parity = 0;
  std::int16_t dataBits = 8;
  std::int16_t stopBits = 1;
  std::uint8_t flags[5] = {0, 0, 0, 0, 0};
};

// Hooks the driver (idempotent). Removing it closes every port the kit opened.
void install();
void remove();
bool installed();

// Opens a port with receive and transmit queues of the given sizes; the last two arguments
// (hardware interrupt and port address) are 0.
int OpenA2(int port, unsigned receiveSize, unsigned transmitSize, int irq, int address);
// Returns the options of an open port.
int retopa2(int port, PortOptions& options);
// Sets the options of an open port.
int setopa2(int port, const PortOptions& options);
int closePort(int port);
// Sends characters first..last (1-based, inclusive) of text.
int putChars(int port, const std::string& text, std::size_t first, std::size_t last);
// Sends a block of bytes; a full transmit queue is waited for and retried up to `retries`
// times, `used` telling how many retries it took.
int putBlock(int port, const std::uint8_t* data, std::size_t n, unsigned retries, unsigned& used);
// Takes one waiting character into buffer[first-1] (the buffer grows to hold it); returns at
// once: 0 when a character was taken, 10 when none was waiting.
int getChars(int port, std::string& buffer, std::size_t first, std::size_t last);
// The same for one character; `lineStatus` gets the port's error bits since the last call.
int getChar(int port, std::uint8_t& c, std::uint16_t& lineStatus);
int flushOutput(int port);
int flushInput(int port);
// Waits until a character is waiting (0), at most maxMs milliseconds (then 10): blocks on
// the device after the before-wait hook has shown the screen, instead of asking again and
// again. Input on wakeFd (not -1) also ends the wait, with 10. When nothing comes the wait
// lasts maxMs, also on a virtual clock (serialWaitReceiveFor in serial.h).
int waitForChar(int port, std::uint32_t maxMs, int wakeFd = -1);

}  // namespace kit1988
