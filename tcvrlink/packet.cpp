/*
 * Translates channel slots to and from the 14-byte channel record and works out the length,
 * checksum and byte sequence of a frame. Sending depends on order: identifier and payload first,
 * then framedLength, then frameChecksum, which covers the length, and last frameBytes, which
 * copies the fields as they stand. Decoding reads the payload directly and relies on the caller
 * for how much of it really arrived.
 */
#include "tcvrlink/packet.h"

#include <cstring>

namespace {

// L of each identifier the program may send (0 = not in the table); pkRequest is counted.
std::uint8_t tableLength(std::uint8_t id, bool& known) {
  known = true;
  switch (id) {
    case 1: return 38;
    case 3: return 19;
    case 4: return 68;
    case 6: return 27;
    case 7: return 6;
    case 8: return 13;
    case 10: return 47;
    case 12: return 32;
    case 14: return 23;
    case 15: return 15;
    case 22: return 4;
    case 51: case 52: case 53: return 1;
    case 55: case 56: return 1;
    case 71: case 72: case 73: case 74: case 75: case 76: case 77: return 1;
    case 78: return 3;
    default: known = false; return 0;
  }
}

void putWord(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value >> 8);
  at[1] = static_cast<std::uint8_t>(value & 0xFF);
}

std::uint16_t getWord(const std::uint8_t* at) {
  return static_cast<std::uint16_t>((at[0] << 8) | at[1]);
}

// Two bytes of kHz, high byte first, then the hundredths: 7100 kHz and 25 hundredths become 1B BC
// 19.
void putFrequency(std::uint8_t* at, ChannelFrequency f) {
  putWord(at, f.kHz);
  at[2] = f.hundredths;
}

ChannelFrequency getFrequency(const std::uint8_t* at) { return ChannelFrequency{getWord(at), at[2]}; }

// Clearing the field first gives strncat an empty string to append to. Longer text is cut to size
// - 1 characters, so the terminator always fits.
void setText(char* field, std::size_t size, const char* text) {
  std::memset(field, 0, size);
  std::strncat(field, text, size - 1);
}

}  // namespace

std::uint8_t framedLength(const PacketBuffer& packet, bool& known) {
  if (packet.id == pkRequest) {
    known = true;
    std::size_t codes = 0;
    while (codes < 100 && packet.payload[codes] != kRequestEnd) ++codes;
    // Adds the end code and the identifier to the codes: one item gives L 3. The scan stops at 100
    // codes, which keeps L within the payload array if no end code is found.
    return static_cast<std::uint8_t>(codes + 2);
  }
  return tableLength(packet.id, known);
}

std::uint8_t frameChecksum(const PacketBuffer& packet) {
  unsigned sum = packet.length + packet.id;
  // Guards the unsigned subtraction: an L of 0 means no payload rather than a huge count.
  const std::size_t payload = packet.length > 0 ? packet.length - 1u : 0u;
  for (std::size_t i = 0; i < payload && i < kPacketPayloadSize; ++i) sum += packet.payload[i];
  // The outer modulo turns 256 into 0 when the sum is already a multiple of 256.
  return static_cast<std::uint8_t>((256 - sum % 256) % 256);
}

std::size_t frameBytes(const PacketBuffer& packet, std::uint8_t* out) {
  std::size_t n = 0;
  out[n++] = packet.length;
  out[n++] = packet.id;
  const std::size_t payload = packet.length > 0 ? packet.length - 1u : 0u;
  for (std::size_t i = 0; i < payload && i < kPacketPayloadSize; ++i) out[n++] = packet.payload[i];
  out[n++] = packet.checksum;
  return n;
}

const char* errorPacketText(std::uint8_t id) {
  switch (id) {
    case pkErrIncomplete: return "Transceiver could not complete operation.";
    case pkNak: return "Serial communication error.";
    case pkErrUnknownCommand: return "Command not recognised by transceiver.";
    case pkErrInvalidInstance: return "Invalid instance.";
    case pkErrMemoryFull: return "Transceiver memory full.";
    default: return nullptr;
  }
}

void encodeChannelPacket(const ChannelSlot& slot, PacketBuffer& packet) {
  packet.id = pkChannel;
  std::uint8_t* p = packet.payload;
  const auto number = static_cast<std::uint16_t>(slot.number);
  p[0] = static_cast<std::uint8_t>(0x80 | ((number >> 8) & 0x3F));
  p[1] = static_cast<std::uint8_t>(number & 0xFF);
  // A slot without a Tx frequency (none typed, or "Inhibit") sends FF FF FF.
  const bool noTx = slot.tx.kHz == 0 || slot.tx.kHz == 0xFFFF;
  putFrequency(p + 2, noTx ? kNoFrequency : slot.tx);
  // FFFFh marks a slot without a separate Rx. The record then repeats the Tx bytes, which
  // decodeChannelPacket turns back into no Rx.
  if (slot.rx.kHz == 0xFFFF) {
    std::memcpy(p + 5, p + 2, 3);
  } else {
    putFrequency(p + 5, slot.rx);
  }
  std::uint8_t options = 0x03;
  if (std::strcmp(slot.sideband, "LU") == 0) {
    options |= 0x00;
  } else if (std::strcmp(slot.sideband, "L") == 0) {
    options |= 0x08;
  } else {
    options |= 0x04;  // "U" and any other text
  }
  // Emergency and selcall are active when their bit is clear. "U" with neither gives 37h; "LU"
  // with both gives 03h.
  if (slot.emergency[0] != 'E') options |= 0x10;
  if (slot.selcall[0] != 'S') options |= 0x20;
  p[8] = options;
  p[9] = 0x00;
  p[10] = 0x00;
  p[11] = 0x00;
  p[12] = 0xFF;
  p[13] = 0xFF;
}

std::int16_t channelPacketNumber(const PacketBuffer& packet) {
  return static_cast<std::int16_t>((packet.payload[0] & 0x3F) * 256 + packet.payload[1]);
}

ChannelSlot decodeChannelPacket(const PacketBuffer& packet, std::size_t received) {
  const std::uint8_t* p = packet.payload;
  ChannelSlot slot;
  slot.number = channelPacketNumber(packet);
  slot.tx = getFrequency(p + 2);
  // An Rx typed equal to Tx cannot be told from an absent one, so it comes back as none.
  slot.rx = std::memcmp(p + 5, p + 2, 3) == 0 ? kNoFrequency : getFrequency(p + 5);
  switch (p[8] & 0x0C) {
    case 0x00: setText(slot.sideband, sizeof slot.sideband, "LU"); break;
    case 0x08: setText(slot.sideband, sizeof slot.sideband, "L"); break;
    default: setText(slot.sideband, sizeof slot.sideband, "U"); break;  // 04h and 0Ch
  }
  setText(slot.emergency, sizeof slot.emergency, (p[8] & 0x10) == 0 ? "E" : " ");
  setText(slot.selcall, sizeof slot.selcall, (p[8] & 0x20) == 0 ? "S" : " ");
  std::size_t length = 0;
  // Bytes past `received` may be left over from an earlier frame in the same record, so the length
  // byte is read only if it arrived.
  if (received > kCommentLengthByte) {
    length = p[kCommentLengthByte];
    // A length above 20 is taken as no comment, not shortened.
    if (length < 1 || length > kMaxReceivedComment) length = 0;
    // Cannot wrap, since `received` exceeds the index of the length byte. With 20 bytes received,
    // 5 are left for text, even if the length byte says 10.
    const std::size_t available = received - kCommentLengthByte - 1;
    if (length > available) length = available;
  }
  // The slot holds 19 characters and the terminator; a 20-character comment loses its last.
  if (length > sizeof slot.comment - 1) length = sizeof slot.comment - 1;
  std::memcpy(slot.comment, p + kCommentLengthByte + 1, length);
  slot.comment[length] = '\0';
  return slot;
}
