// Framing of the transceiver's packets over the serial port: length byte and checksum on
// the way out, one frame within a time-out on the way in, acknowledgement of data packets,
// the transceiver's error packets shown, every reply sorted into a class, and counters of
// the packets sent, received and retried.
#pragma once

#include <cstdint>

#include "tcvrlink/packet.h"
#include "tcvrlink/serialport.h"

// Time-out of every byte of a frame after its length byte, in tenths of a second.
inline constexpr std::int16_t kByteTimeout = 10;

class PacketLink : public SerialPort {
 public:
  // COM port as configured, 9600 baud, no parity, 8 data bits, 1 stop bit.
  PacketLink();
  ~PacketLink() = default;

  // L for the packet's identifier; an identifier the table lacks shows
  // "Command pkt code %d not recognised." and gives 0.
  std::uint8_t packetLength(const PacketBuffer& packet);
  std::uint8_t packetChecksum(const PacketBuffer& packet) { return frameChecksum(packet); }
  // Flushes the input, sets length and checksum, writes the frame; the status of the last
  // byte written.
  std::int16_t sendPacket(PacketBuffer& packet);
  // One frame into `packet`; timeout (tenths of a second) for its first byte. The reply
  // class (ReplyClass).
  std::int16_t receivePacket(PacketBuffer& packet, std::int16_t timeout);
  // Payload bytes that came with the last frame received.
  std::size_t receivedPayload() const { return receivedPayload_; }

  std::int32_t outputPackets = 0;
  std::int32_t inputPackets = 0;
  std::int32_t retryPackets = 0;

 private:
  std::size_t receivedPayload_ = 0;
};
