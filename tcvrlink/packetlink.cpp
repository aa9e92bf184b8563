/*
 * Sends packets as checksummed frames and turns each reception into one reply class for the
 * caller. sendPacket completes the packet's length and checksum before writing it; receivePacket
 * reads one frame, checks the sum, then acknowledges data or shows an error. Both reuse the
 * caller's packet record, and the counters record how exchanges went.
 */
#include "tcvrlink/packetlink.h"

#include "platform/tv/msgbox.h"
#include "tcvrlink/ui.h"

PacketLink::PacketLink() : SerialPort(1, 9600, 0, 8, 1) {}

std::uint8_t PacketLink::packetLength(const PacketBuffer& packet) {
  bool known = false;
  const std::uint8_t length = framedLength(packet, known);
  if (!known) {
    tcvrlink::ui().message(tcvrlink::format("Command pkt code %d not recognised.", packet.id),
                           mfError | mfOKButton, hcNoContext);
  }
  return length;
}

std::int16_t PacketLink::sendPacket(PacketBuffer& packet) {
  // Drops leftover input so that it is not read as the answer to this packet.
  flushInput();
  // Must precede the checksum, which covers the length.
  packet.length = packetLength(packet);
  packet.checksum = packetChecksum(packet);
  std::uint8_t frame[2 + kPacketPayloadSize + 1];
  const std::size_t n = frameBytes(packet, frame);
  std::int16_t status = 0;
  for (std::size_t i = 0; i < n; ++i) status = writeByte(frame[i]);
  ++outputPackets;
  return status;
}

std::int16_t PacketLink::receivePacket(PacketBuffer& packet, std::int16_t timeout) {
  bool missing = true;
  receivedPayload_ = 0;
  unsigned sum = 0;
  std::uint8_t checksum = 0;
  packet.length = readByte(timeout);
  // FFh stands for no byte here, so a frame cannot start with that length or carry that
  // identifier.
  if (packet.length != 0xFF) {
    packet.id = readByte(kByteTimeout);
    if (packet.id != 0xFF) {
      missing = false;
      const std::size_t most = (packet.id == 15 || packet.id == 17 || packet.id == 78) ? 101 : 102;
      std::size_t count = packet.length > 0 ? packet.length - 1u : 0u;
      // Keeps the reads inside the payload array. The sum still uses the received length, and the
      // byte after the last one read is taken as the checksum.
      if (count > most) count = most;
      sum = packet.length + packet.id;
      for (std::size_t i = 0; i < count; ++i) {
        // A byte that does not come in time counts as FFh and reading goes on.
        packet.payload[i] = readByte(kByteTimeout);
        sum += packet.payload[i];
      }
      receivedPayload_ = count;
      checksum = readByte(kByteTimeout);
      packet.checksum = checksum;
    }
  }
  // A missing frame and a damaged one look the same to the caller; repeating is left to it.
  if (missing || static_cast<std::uint8_t>(sum + checksum) != 0) {
    ++retryPackets;
    return replyNothing;
  }
  ++inputPackets;
  switch (packet.id) {
    case 1: case 3: case 4: case 6: case 7: case 8: case 10: case 12: case 14:
    case 15: case 16: case 17: case 22: {
      // A separate record leaves the received data intact for the caller. Sending it also flushes
      // the input and counts as an output packet.
      PacketBuffer ack;
      ack.id = pkAck;
      sendPacket(ack);
      return replyData;
    }
    case 76: case 77: case 78: case 79:
      return replyEnd;
    case 70: case 72: case 73: case 74: case 75:
      // errorPacketText has a message for each identifier listed here; a new one must be added in
      // both places.
      tcvrlink::ui().message(errorPacketText(packet.id), mfError | mfOKButton, hcNoContext);
      return replyError;
    default:
      tcvrlink::ui().message(tcvrlink::format("Received unexpected packet ID %d", packet.id),
                             mfError | mfOKButton, hcNoContext);
      return replyEnd;
  }
}
