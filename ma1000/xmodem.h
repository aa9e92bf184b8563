// XMODEM file transfer on the MA1000's serial port: 128-byte blocks framed by SOH, the block
// number and its complement, a one-byte arithmetic checksum or a CRC-16 (high byte first),
// answered with ACK or NAK, ended by EOT and broken off by CAN. A progress bar of 64 cells is
// drawn at (8,16) with its scale below.
#pragma once

#include <cstdint>
#include <string>

namespace ma1000 {

struct XmodemParams {
  std::uint8_t Ack = 0x06;
  std::uint8_t Nak = 0x15;
  std::uint8_t Soh = 0x01;
  std::uint8_t Eot = 0x04;
  std::uint8_t Can = 0x18;
  std::int32_t FirstTimeout = 10;   // seconds: start character, block header, answer to a block
  std::int32_t SecondTimeout = 1;   // seconds: a block after a NAK, the answer to EOT
  std::uint16_t ErrorLimit = 12;
  std::uint16_t ErrorCount = 0;
  std::uint16_t BlockSize = 128;
  std::uint16_t CheckSize = 1;      // 1 checksum, 2 CRC
  std::uint8_t CheckType = 0;       // 0 checksum, 1 CRC-16 poly 1021h, 2 CRC-16 poly 8005h
  std::uint16_t Port = 1;
};

// Results of the transfers (the serial kit's own statuses pass through unchanged).
enum XmodemResult : std::uint16_t {
  kXmOk = 0,
  kXmBadPort = 2,
  kXmTimeout = 10,
  kXmNotInitialised = 51,
  kXmBadCheckType = 52,
  kXmNoCrcTable = 53,
  kXmRepeatedBlock = 60,
  kXmNoBlock = 61,
  kXmUnexpected = 62,
  kXmBlockErrorLimit = 63,
  kXmReceiveError = 64,
  kXmChecksumMismatch = 65,
  kXmCrcMismatch = 66,
  kXmCancelled = 67,
  kXmSendCancelled = 68,
  kXmCannotCreate = 71,
  kXmCannotClose = 73,
  kXmNoStart = 81,
  kXmBadStart = 82,
  kXmSendErrorLimit = 84,
  kXmEotFailed = 85,
  kXmEotNotAcked = 86,
  kXmEndErrorLimit = 87,
  kXmCannotOpen = 91,
  kXmCannotRead = 92,
  kXmSendCannotClose = 93,
};

// Fills the record for a port (1 to 4; else 2) and marks the module initialised.
std::uint16_t initxm(int Port, XmodemParams& Params);
// Switches the record to a CRC (1: polynomial 1021h, 2: 8005h) and builds its table.
void SetCheckType(std::uint8_t Type, XmodemParams& Params);
// Sends a file; Blocks returns the number of blocks sent. SizeCode 0, 1, 2 (64, 32, 16 KB)
// sets the progress step.
std::uint16_t sfilexm(const std::string& FileName, XmodemParams& Params, std::uint16_t& Blocks,
                      int SizeCode);
// Receives into a file (replaced only when the whole transfer succeeded); Blocks returns the
// blocks handled.
std::uint16_t rfilexm(const std::string& FileName, XmodemParams& Params, std::uint8_t& Blocks,
                      int SizeCode);
// The block check of the record's type over 128 data bytes; false for an unknown type or a
// missing table (Result 52 or 53).
bool XmodemBlockCheck(const std::uint8_t* Data, std::size_t Size, const XmodemParams& Params,
                      std::uint16_t& Check, std::uint16_t& Result);
// The module as at program start: not initialised, no CRC table.
void ResetXmodemModule();

}  // namespace ma1000
