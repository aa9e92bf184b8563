// The serial port to the transceiver: opens the configured COM port through the serial kit,
// writes single bytes with a fixed pause before each, reads single bytes within a time-out
// on the BIOS tick count (sleeping on the port between looks), and offers the "Serial
// Options" dialog that chooses the port.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/serial/serial.h"

inline constexpr unsigned kSerialQueueSize = 256;
inline constexpr std::uint32_t kBytePauseMs = 50;
inline constexpr std::int16_t kBreakLengthMs = 100;
// The configuration item that holds the port: 1 = COM1, 2 = COM2.
inline constexpr int kConfigSerialPort = 14;

class SerialPort {
 public:
  SerialPort(std::int16_t port, std::int16_t baud, std::int16_t parity, std::int16_t dataBits,
             std::int16_t stopBits);
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // (Re)opens the configured port.
  void open();
  // timeout in tenths of a second; 0 waits until a byte arrives or a key is pressed.
  // Returns the byte, or FFh after a time-out or an error of the kit.
  std::uint8_t readByte(std::int16_t timeout);
  // Pauses 50 ms, then queues the byte; returns the kit's status (0 = queued).
  std::int16_t writeByte(std::uint8_t byte);
  void flushInput();
  // "Serial Options": the port, COM1 or COM2.
  void optionsDialog();

  std::int16_t portInUse = 0;
  std::int16_t requestedPort;
  std::int16_t baud;
  std::int16_t parity;
  std::int16_t dataBits;
  std::int16_t stopBits;
  std::unique_ptr<LineParams> lineParams;
  std::int16_t dialogIndex = 0;
  std::int16_t configuredPort = 1;
};
