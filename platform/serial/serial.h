// The serial communications kit: COM1 to COM4 with receive and transmit queues, on the
// host's terminal devices.
//
// COM1 to COM4 are /dev/ttyS0 to /dev/ttyS3 unless DOS_COM1 ... DOS_COM4 name another device
// (a USB adapter, a pty). A port runs raw: the data bits as set, no flow control, no
// character conversion, 9600 baud 8N1 until the line parameters are set.
//
// Every operation takes the port number (1 to 4) first and returns a status:
//   0 success, 2 bad port number, 3 port not open (every operation but the opening),
//   7 transmit queue full, 10 receive queue empty,
//   50 no memory for the queues, 51 bad receive-queue size, 52 bad transmit-queue size,
//   53 bad argument or line parameter,
//   60 no such device, 61 device busy (another program has it open), 62 no permission to
//   use the device, 63 the device is not a serial line or refused its settings.
//
// The queues are polled: every operation on a port moves what the device has received into
// the receive queue and what is waiting in the transmit queue out to the device. A program
// that waits for a byte blocks in serialWaitReceive instead of calling serialGetChar again and
// again.
#pragma once

#include <cstdint>

namespace serialkit {

inline constexpr int kOk = 0;
inline constexpr int kBadPort = 2;
inline constexpr int kNotOpen = 3;
inline constexpr int kTransmitFull = 7;
inline constexpr int kReceiveEmpty = 10;
inline constexpr int kNoMemory = 50;
inline constexpr int kBadReceiveSize = 51;
inline constexpr int kBadTransmitSize = 52;
inline constexpr int kBadArgument = 53;
inline constexpr int kNoDevice = 60;
inline constexpr int kDeviceBusy = 61;
inline constexpr int kNoPermission = 62;
inline constexpr int kDeviceFailure = 63;

// Bits of a port's error word (cleared by every serialGetChar).
inline constexpr std::uint16_t kErrReceiveQueue = 0x02;
inline constexpr std::uint16_t kErrParity = 0x10;
inline constexpr std::uint16_t kErrOverrun = 0x20;
inline constexpr std::uint16_t kErrFraming = 0x40;
inline constexpr std::uint16_t kErrBreak = 0x80;

inline constexpr int kPortCount = 4;

// The host device of a port: DOS_COMn, else /dev/ttyS(n-1); empty for a bad port number.
const char* portDevice(int port);

}  // namespace serialkit

// The kit's line-parameter record: ten 16-bit values.
struct LineParams {
  std::int16_t baud = 9600;
  std::int16_t parity = 0;    // 0 none, 1 odd, 2 even
  std::int16_t dataBits = 8;  // 5 to 8
  std::int16_t stopBits = 1;  // 1 or 2
  std::int16_t options[5] = {0, 0, 0, 0, 0};  // kept; the line never uses flow control
  std::int16_t breakLength = 100;             // milliseconds
};

// Opens a port with queues of the given sizes (1 to 65535 bytes). The two hardware arguments
// (interrupt line and port address of a UART) must be 0: the device is named by its port.
// Opening a port that is open closes it first.
int serialOpenPort(int port, unsigned receiveSize, unsigned transmitSize, int hardware1 = 0,
                   int hardware2 = 0);
// Applies baud rate, parity, data and stop bits.
int serialSetLineParams(int port, const LineParams& params);
// The line parameters in use.
int serialGetLineParams(int port, LineParams& params);
// Closes the port, after sending what the transmit queue still holds, and frees its queues.
int serialClosePort(int port);
// Appends a byte to the transmit queue.
int serialPutChar(int port, std::uint8_t byte);
// Takes the oldest received byte (status 0) or reports 10 when there is none; `remaining`
// tells how many bytes are still queued and `errorWord` gives the port's error bits, which
// are cleared by the call.
int serialGetChar(int port, std::uint8_t& byte, int& remaining, std::uint16_t& errorWord);
// Discards everything received and not yet taken.
int serialFlushInput(int port);
// Waits until the receive queue holds a byte (status 0), at most maxMs milliseconds (then 10).
// When wakeFd is a descriptor (not -1), input becoming readable there also ends the wait
// (status 10; the input is left for its reader). Meanwhile what the transmit queue holds goes
// on to the device. The wait blocks on the device, after dos::beforeWait(), and returns at
// once when a byte is already queued or at the device; a byte at the device ends it with
// status 0 also when input came at the same time. On a clock other than the host's (a test's virtual
// clock) it does not block: it looks once and lets the clock move on by at most 1 ms, so that
// a caller looping until its time-out neither hangs nor loses track of the time.
int serialWaitReceive(int port, std::uint32_t maxMs, int wakeFd = -1);
// The same wait, for a caller that counts its tries in waits of a fixed length: when nothing
// ends it, it lasts the whole of maxMs also on a virtual clock, which then moves on in steps
// of at most 10 ms with a look at the device after each (as a wait in short delays would).
int serialWaitReceiveFor(int port, std::uint32_t maxMs, int wakeFd = -1);
