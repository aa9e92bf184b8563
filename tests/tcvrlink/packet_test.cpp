// Frames, the length table, the checksum and the channel record, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tcvrlink/packet.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The frame the link puts on the line for a packet: length and checksum as the link sets them.
Bytes frameOf(PacketBuffer p) {
  // The flag is not looked at here, so callers pass ids that framedLength knows; an unknown id
  // would be framed with length 0.
  bool known = false;
  p.length = framedLength(p, known);
  // The length has to be set first because the checksum covers it: for hello, 01h + 33h = 34h, and
  // 100h - 34h = CCh.
  p.checksum = frameChecksum(p);
  // Room for the length byte, the id, a full payload and the checksum. frameBytes returns how many
  // of these are in use, which is length + 2 for the frames tested below.
  std::uint8_t out[2 + kPacketPayloadSize + 1];
  const std::size_t n = frameBytes(p, out);
  return Bytes(out, out + n);
}

// The payload must fit into p.payload, since its size is not checked. Length and checksum are left
// to frameOf or to the test itself.
PacketBuffer packet(std::uint8_t id, Bytes payload = {}) {
  PacketBuffer p;
  p.id = id;
  // The data pointer of an empty vector may be null, which memcpy does not accept even for a count
  // of zero.
  if (!payload.empty()) std::memcpy(p.payload, payload.data(), payload.size());
  return p;
}

// The length byte counts the id and the payload but neither itself nor the checksum. A bare
// command therefore has length 1, and a request for one item has 3: the id, the item code and the
// FFh end mark.
TEST(PacketFrames, FixedPacketsOnTheWire) {
  const struct {
    const char* name;
    PacketBuffer packet;
    Bytes wire;
  } cases[] = {
      {"hello", packet(pkHello), {0x01, 0x33, 0xCC}},
      {"ack", packet(pkAck), {0x01, 0x4D, 0xB2}},
      {"nak", packet(pkNak), {0x01, 0x48, 0xB7}},
      {"clear all", packet(pkClearAll), {0x01, 0x35, 0xCA}},
      {"clear unprotected", packet(pkClearUnprotected), {0x01, 0x34, 0xCB}},
      {"type request", packet(pkTypeRequest), {0x01, 0x38, 0xC7}},
      {"channel list request", packet(pkRequest, {0x0F, 0xFF}), {0x03, 0x36, 0x0F, 0xFF, 0xB9}},
      {"identification request", packet(pkRequest, {0x10, 0xFF}), {0x03, 0x36, 0x10, 0xFF, 0xB8}},
      {"both items requested", packet(pkRequest, {0x0F, 0x10, 0xFF}), {0x04, 0x36, 0x0F, 0x10, 0xFF, 0xA8}},
  };
  for (const auto& c : cases) EXPECT_EQ(frameOf(c.packet), c.wire) << c.name;
}

// Lengths include the id byte, so a packet without payload counts 1 and the channel packet (15)
// carries 14 payload bytes. The request packet, 54, is left out because its length depends on its
// payload; it has a test of its own.
TEST(PacketFrames, LengthTable) {
  const struct {
    std::uint8_t id;
    std::uint8_t length;
  } known[] = {{1, 38},  {3, 19},  {4, 68},  {6, 27},  {7, 6},   {8, 13},  {10, 47}, {12, 32},
               {14, 23}, {15, 15}, {22, 4},  {51, 1},  {52, 1},  {53, 1},  {55, 1},  {56, 1},
               {71, 1},  {72, 1},  {73, 1},  {74, 1},  {75, 1},  {76, 1},  {77, 1},  {78, 3}};
  for (const auto& c : known) {
    // Starts at the opposite of the expected answer, here and in the loop below, so a call that
    // leaves the flag alone fails the test.
    bool ok = false;
    EXPECT_EQ(framedLength(packet(c.id), ok), c.length) << int(c.id);
    EXPECT_TRUE(ok) << int(c.id);
  }
  // Gaps between the known ids and both ends of the range: an unknown id must give length 0 and
  // clear the flag.
  for (std::uint8_t id : {0, 2, 5, 9, 16, 17, 50, 57, 70, 79, 255}) {
    bool ok = true;
    EXPECT_EQ(framedLength(packet(id), ok), 0) << int(id);
    EXPECT_FALSE(ok) << int(id);
  }
}

TEST(PacketFrames, RequestLengthCountsCodesBeforeTheEndMark) {
  bool ok = false;
  // No codes at all still gives 2, for the id and the end mark.
  EXPECT_EQ(framedLength(packet(pkRequest, {0xFF}), ok), 2);
  PacketBuffer many = packet(pkRequest);
  // Without an end mark anywhere in the payload only the limit can stop the count: 1 for the id +
  // 100 codes + 1 for the mark = 102.
  std::memset(many.payload, 0x0F, sizeof many.payload);
  EXPECT_EQ(framedLength(many, ok), 102);  // counting stops at 100 codes
  // The mark now sits in the last place the count looks at, so 99 codes come before it: 1 + 99 + 1
  // = 101.
  many.payload[99] = 0xFF;
  EXPECT_EQ(framedLength(many, ok), 101);
}

TEST(PacketFrames, ChecksumMakesTheFrameSumToZero) {
  PacketBuffer p = packet(78, {0x12, 0x34});
  // Set by hand because frameChecksum takes the number of bytes to add from the packet: the id and
  // two payload bytes here.
  p.length = 3;
  // 03 + 4E + 12 + 34 = 97h; 100h - 97h = 69h
  EXPECT_EQ(frameChecksum(p), 0x69);
  p = packet(0, {});
  p.length = 1;
  p.id = 0xFF;  // 01 + FF = 100h: checksum 0
  EXPECT_EQ(frameChecksum(p), 0x00);
}

// One channel and the 14 payload bytes it must become: number, Tx and Rx (each as kHz in two
// bytes, high byte first, then one byte for the fraction), options, three zeros and two FFh.
struct Encoding {
  const char* name;
  ChannelSlot slot;
  Bytes payload;
};

// The option texts must have at most two characters: strncpy with a count of 3 adds no terminating
// zero after a text of three or more.
ChannelSlot slot(std::int16_t number, ChannelFrequency tx, ChannelFrequency rx, const char* sideband,
                 const char* emergency, const char* selcall) {
  ChannelSlot s;
  s.number = number;
  s.tx = tx;
  s.rx = rx;
  std::strncpy(s.sideband, sideband, 3);
  std::strncpy(s.emergency, emergency, 3);
  std::strncpy(s.selcall, selcall, 3);
  // Every slot gets a comment although no expected payload holds one, so the encoder must leave it
  // out.
  std::strcpy(s.comment, "never sent");
  return s;
}

TEST(ChannelPacket, EncodingsSentByTheProgram) {
  const ChannelFrequency none = kNoFrequency;
  // The options byte has 03h set in every case. To that the sideband adds 04h for U, 08h for L or
  // nothing for LU, a missing emergency adds 10h and a missing selcall 20h. L with neither gives
  // 03h + 08h + 10h + 20h = 3Bh. Without a separate Rx the Tx bytes are repeated, and FFh three
  // times stands for no frequency.
  const Encoding cases[] = {
      {"U E S, no separate Rx", slot(3, {2182, 0}, none, "U", "E", "S"),
       {0x80, 0x03, 0x08, 0x86, 0x00, 0x08, 0x86, 0x00, 0x07, 0x00, 0x00, 0x00, 0xFF, 0xFF}},
      {"L, no emergency, no selcall, separate Rx", slot(15, {24000, 50}, {30000, 99}, "L", "", ""),
       {0x80, 0x0F, 0x5D, 0xC0, 0x32, 0x75, 0x30, 0x63, 0x3B, 0x00, 0x00, 0x00, 0xFF, 0xFF}},
      {"LU, blank emergency, selcall", slot(1, {2000, 1}, none, "LU", " ", "S"),
       {0x80, 0x01, 0x07, 0xD0, 0x01, 0x07, 0xD0, 0x01, 0x13, 0x00, 0x00, 0x00, 0xFF, 0xFF}},
      {"Inhibit with Rx", slot(7, none, {5000, 0}, "U", "E", " "),
       {0x80, 0x07, 0xFF, 0xFF, 0xFF, 0x13, 0x88, 0x00, 0x27, 0x00, 0x00, 0x00, 0xFF, 0xFF}},
      {"Inhibit without Rx", slot(8, none, none, "U", "E", "S"),
       {0x80, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x00, 0x00, 0x00, 0xFF, 0xFF}},
      {"Tx kHz 0 counts as none", slot(9, {0, 25}, none, "U", "E", "S"),
       {0x80, 0x09, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x00, 0x00, 0x00, 0xFF, 0xFF}},
      {"other sideband texts send U; E and S by first letter", slot(2, {3023, 50}, none, "X", "EX", "SX"),
       {0x80, 0x02, 0x0B, 0xCF, 0x32, 0x0B, 0xCF, 0x32, 0x07, 0x00, 0x00, 0x00, 0xFF, 0xFF}},
      {"empty sideband sends U; lower case e and s do not count", slot(4, {4000, 0}, none, "", "e", "s"),
       {0x80, 0x04, 0x0F, 0xA0, 0x00, 0x0F, 0xA0, 0x00, 0x37, 0x00, 0x00, 0x00, 0xFF, 0xFF}},
      {"number bits 8 to 13 in byte 0", slot(0x1234, {2500, 0}, none, "U", "E", "S"),
       {0x92, 0x34, 0x09, 0xC4, 0x00, 0x09, 0xC4, 0x00, 0x07, 0x00, 0x00, 0x00, 0xFF, 0xFF}},
  };
  for (const Encoding& c : cases) {
    PacketBuffer p;
    // A filler that occurs in no expected payload: a byte the encoder fails to write, even one of
    // the zeros, shows up as AAh.
    std::memset(p.payload, 0xAA, sizeof p.payload);
    encodeChannelPacket(c.slot, p);
    EXPECT_EQ(p.id, pkChannel) << c.name;
    EXPECT_EQ(Bytes(p.payload, p.payload + kChannelPayloadSent), c.payload) << c.name;
  }
}

TEST(ChannelPacket, WholeFrameOfTheFirstExample) {
  PacketBuffer p;
  encodeChannelPacket(slot(3, {2182, 0}, kNoFrequency, "U", "E", "S"), p);
  EXPECT_EQ(frameOf(p), (Bytes{0x0F, 0x0F, 0x80, 0x03, 0x08, 0x86, 0x00, 0x08, 0x86, 0x00, 0x07, 0x00, 0x00,
                               0x00, 0xFF, 0xFF, 0x3E}));
}

struct Decoding {
  const char* name;
  Bytes payload;
  std::int16_t number;
  ChannelFrequency tx, rx;
  const char* sideband;
  const char* emergency;
  const char* selcall;
  const char* comment;
};

// Builds the fixed 14 bytes, then the tail with the comment. The 5Ah stands where the encoder
// sends a zero, so decoding must not depend on that byte.
Bytes record(std::uint8_t b0, std::uint8_t b1, Bytes freqs, std::uint8_t options, Bytes tail) {
  Bytes p{b0, b1};
  p.insert(p.end(), freqs.begin(), freqs.end());
  p.push_back(options);
  p.insert(p.end(), {0x5A, 0x00, 0x00, 0xFF, 0xFF});
  p.insert(p.end(), tail.begin(), tail.end());
  return p;
}

// The length is passed separately from the text so that a case can announce more characters than
// it supplies.
Bytes commentBytes(std::uint8_t length, const std::string& text) {
  Bytes b{length};
  b.insert(b.end(), text.begin(), text.end());
  return b;
}

TEST(ChannelPacket, DecodingsReceivedFromTheTransceiver) {
  const Bytes same{0x08, 0x86, 0x00, 0x08, 0x86, 0x00};
  const std::string c19 = "ABCDEFGHIJKLMNOPQRS";
  const std::string c20 = c19 + "T";
  const Decoding cases[] = {
      {"Rx equal to Tx is no separate Rx; 0Ch gives U", record(0x00, 0x03, same, 0x0C | 0x10, {0x00}), 3,
       {2182, 0}, kNoFrequency, "U", " ", "S", ""},
      {"separate Rx; 00h gives LU", record(0x00, 0x0F, {0x5D, 0xC0, 0x32, 0x75, 0x30, 0x63}, 0x00, {0x00}), 15,
       {24000, 50}, {30000, 99}, "LU", "E", "S", ""},
      {"08h gives L; selcall bit set gives a blank", record(0x80, 0x01, same, 0x0B | 0x20, {0x00}), 1,
       {2182, 0}, kNoFrequency, "L", "E", " ", ""},
      {"04h gives U; bits 6 and 7 of byte 0 ignored", record(0xC5, 0x01, same, 0x07, {0x00}), 0x0501, {2182, 0},
       kNoFrequency, "U", "E", "S", ""},
      {"Inhibit comes back as no Tx", record(0x00, 0x07, {0xFF, 0xFF, 0xFF, 0x13, 0x88, 0x00}, 0x04, {0x00}), 7,
       kNoFrequency, {5000, 0}, "U", "E", "S", ""},
      {"comment of 1", record(0x00, 0x02, same, 0x04, commentBytes(1, "A")), 2, {2182, 0}, kNoFrequency, "U",
       "E", "S", "A"},
      {"comment of 19", record(0x00, 0x02, same, 0x04, commentBytes(19, c19)), 2, {2182, 0}, kNoFrequency, "U",
       "E", "S", c19.c_str()},
      {"comment of 20 is cut to 19", record(0x00, 0x02, same, 0x04, commentBytes(20, c20)), 2, {2182, 0},
       kNoFrequency, "U", "E", "S", c19.c_str()},
      {"length 21 means no comment", record(0x00, 0x02, same, 0x04, commentBytes(21, c20 + "U")), 2, {2182, 0},
       kNoFrequency, "U", "E", "S", ""},
      {"no comment byte at all", record(0x00, 0x02, same, 0x04, {}), 2, {2182, 0}, kNoFrequency, "U", "E", "S",
       ""},
      {"comment longer than the frame", record(0x00, 0x02, same, 0x04, commentBytes(9, "ABC")), 2, {2182, 0},
       kNoFrequency, "U", "E", "S", "ABC"},
  };
  for (const Decoding& c : cases) {
    PacketBuffer p;
    // Bytes after the record read as 'Z'. In the case that announces 9 characters but holds 3,
    // reading past the received size would give "ABCZZZZZZ" and not "ABC".
    std::memset(p.payload, 'Z', sizeof p.payload);
    p.id = pkChannel;
    std::memcpy(p.payload, c.payload.data(), c.payload.size());
    const ChannelSlot s = decodeChannelPacket(p, c.payload.size());
    EXPECT_EQ(s.number, c.number) << c.name;
    EXPECT_EQ(s.tx, c.tx) << c.name;
    EXPECT_EQ(s.rx, c.rx) << c.name;
    EXPECT_STREQ(s.sideband, c.sideband) << c.name;
    EXPECT_STREQ(s.emergency, c.emergency) << c.name;
    EXPECT_STREQ(s.selcall, c.selcall) << c.name;
    EXPECT_STREQ(s.comment, c.comment) << c.name;
    // The number read straight from the packet must agree with the decoded one, including the
    // masking of the two top bits: C5h 01h gives 0501h.
    EXPECT_EQ(channelPacketNumber(p), c.number) << c.name;
  }
}

// Packet ids that report a failure have a text, the others give null. The nak is 48h = 72 and so
// has one; the ack is 4Dh = 77 and has none.
TEST(ChannelPacket, ErrorPacketTexts) {
  EXPECT_STREQ(errorPacketText(70), "Transceiver could not complete operation.");
  EXPECT_STREQ(errorPacketText(72), "Serial communication error.");
  EXPECT_STREQ(errorPacketText(73), "Command not recognised by transceiver.");
  EXPECT_STREQ(errorPacketText(74), "Invalid instance.");
  EXPECT_STREQ(errorPacketText(75), "Transceiver memory full.");
  EXPECT_EQ(errorPacketText(71), nullptr);
  EXPECT_EQ(errorPacketText(77), nullptr);
}

}  // namespace
