// The transceiver's packets: the packet record, the identifiers, the length table, the
// checksum, and the channel record carried by pkChannel.
//
// Frame on the wire, in both directions:
//   L (identifier and payload bytes), identifier, L - 1 payload bytes, checksum,
// where the checksum makes all L + 2 bytes sum to 0 modulo 256. Numbers in payloads are
// big-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "chanstore/channelstore.h"

inline constexpr std::size_t kPacketPayloadSize = 102;

// The record every operation fills and hands to the framing layer; replies are received
// into the same record.
struct PacketBuffer {
  std::uint8_t length = 0;
  std::uint8_t id = 0;
  std::uint8_t payload[kPacketPayloadSize] = {};
  std::uint8_t checksum = 0;
};

enum PacketId : std::uint8_t {
  pkChannel = 15,
  pkIdentification = 16,
  pkTypeReply = 17,
  pkHello = 51,
  pkClearUnprotected = 52,
  pkClearAll = 53,
  pkRequest = 54,
  pkTypeRequest = 56,
  pkErrIncomplete = 70,
  pkNak = 72,
  pkErrUnknownCommand = 73,
  pkErrInvalidInstance = 74,
  pkErrMemoryFull = 75,
  pkAck = 77,
};

// Item codes of pkRequest; the list of codes ends with kRequestEnd.
inline constexpr std::uint8_t kItemChannelList = 15;
inline constexpr std::uint8_t kItemIdentification = 16;
inline constexpr std::uint8_t kRequestEnd = 0xFF;

// Reply classes of a reception.
enum ReplyClass : std::int16_t {
  replyError = 0,     // an error packet arrived; its message has been shown
  replyEnd = 1,       // the exchange has ended (end packet or an unexpected identifier)
  replyData = 2,      // a data packet arrived and was acknowledged; more may follow
  replyNothing = 3,   // no valid frame
};

// L for a packet the program sends; `known` is false (and L 0) for an identifier the table
// does not hold.
std::uint8_t framedLength(const PacketBuffer& packet, bool& known);
// The two's complement of the 8-bit sum of the length, the identifier and the L - 1 payload
// bytes.
std::uint8_t frameChecksum(const PacketBuffer& packet);
// The bytes of a frame (length, identifier, payload, checksum) as the fields of the packet
// give them; at most 2 + kPacketPayloadSize + 1 bytes. Returns the number written.
std::size_t frameBytes(const PacketBuffer& packet, std::uint8_t* out);

// The message of an error packet, or nullptr for another identifier.
const char* errorPacketText(std::uint8_t id);

// Payload bytes of a pkChannel the program sends, and those of a received pkChannel.
inline constexpr std::size_t kChannelPayloadSent = 14;
inline constexpr std::size_t kCommentLengthByte = 14;
inline constexpr std::size_t kMaxReceivedComment = 20;

// Fills id and payload bytes 0 to 13 of a pkChannel from a slot (byte 9 is 00h).
void encodeChannelPacket(const ChannelSlot& slot, PacketBuffer& packet);
// The channel a received pkChannel carries, as a slot: number, Tx, Rx (none when equal to
// Tx), sideband, emergency, selcall and comment. `received` is the number of payload bytes
// that came with the frame; a comment is taken only as far as they go, and is cut to the
// 19 characters the slot holds.
ChannelSlot decodeChannelPacket(const PacketBuffer& packet, std::size_t received);
// The channel number a received pkChannel carries.
std::int16_t channelPacketNumber(const PacketBuffer& packet);
