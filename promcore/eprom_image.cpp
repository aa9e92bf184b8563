/*
 * Translates between the program's records and the byte layouts of the EPROM image. Image access
 * goes through ImageByte and WriteImageBytes, which check the address and a null ImageBuffer, so
 * the readers built on them need no checks of their own. The encoders only return byte arrays and
 * leave the image alone; a caller places the result with WriteImageBytes. The decoders work on
 * spans of item bytes and fill the caller's record. The layout depends on the bigModel argument,
 * which must be the same for writing and reading an item.
 */
#include "promcore/eprom_image.h"

#include <cstdio>

#include "promcore/globals.h"
#include "promcore/radio_types.h"

namespace promcore {

// Slots 0 to 7 hold the type of the same number and slot 8 holds type 50. DescriptorIndex and
// ClearRecordDescriptors rely on the same order, so a new type has to be added in all three.
std::array<RecordDescriptor, kRecordTypeCount> RecordDescriptors = [] {
  std::array<RecordDescriptor, kRecordTypeCount> d{};
  for (std::size_t i = 0; i < kRecordTypeCount; ++i)
    d[i].type = static_cast<std::uint8_t>(i < 8 ? i : std::size_t{kType50Record});
  return d;
}();
std::uint16_t ImageWriteAddress = 0;
std::uint16_t LastRecordHeader = 0;
std::uint16_t ImageSum = 0;

int DescriptorIndex(std::uint8_t type) {
  if (type <= kSelcallResponseRecord) return type;
  if (type == kType50Record) return 8;
  return -1;
}

bool IsKnownRecordType(std::uint8_t type) { return DescriptorIndex(type) >= 0; }

RecordDescriptor& Descriptor(EpromRecordType type) {
  const int i = DescriptorIndex(type);
  // An unknown type falls back to slot 0 to keep the index in range, so the caller then gets the
  // descriptor of type 0. Test with IsKnownRecordType first when the type comes from the image.
  return RecordDescriptors[static_cast<std::size_t>(i < 0 ? 0 : i)];
}

// Resets the descriptors only; ImageWriteAddress, LastRecordHeader and ImageSum keep their values.
void ClearRecordDescriptors() {
  for (std::size_t i = 0; i < kRecordTypeCount; ++i) {
    RecordDescriptors[i] = RecordDescriptor{};
    RecordDescriptors[i].type = static_cast<std::uint8_t>(i < 8 ? i : std::size_t{kType50Record});
  }
}

// ---- Bytes ----------------------------------------------------------------------------

std::uint8_t ImageByte(std::uint32_t address) {
  if (address >= kImageEnd || ImageBuffer == nullptr) return 0xFF;
  return ImageBuffer[address];
}

std::uint16_t ImageWord(std::uint32_t address) {
  // Bytes 12h 34h give 1234h. At the last address, 32767, the low byte lies outside and reads as
  // FFh.
  return static_cast<std::uint16_t>((ImageByte(address) << 8) | ImageByte(address + 1));
}

bool InImage(std::uint32_t address, std::uint32_t length) {
  // Subtracting instead of adding address and length avoids a 32-bit overflow for large values.
  // Six bytes fit at 32762 but not at 32763, and a length of 0 is accepted even at 32768.
  return address <= kImageEnd && length <= kImageEnd - address;
}

std::uint16_t ImageWordSum() {
  std::uint32_t sum = 0;
  // The 32-bit sum cannot overflow, since 16384 words of FFFFh add up to less than 2^32. A blank
  // image gives C000h after the cut to 16 bits.
  for (std::uint32_t a = 0; a < kImageEnd; a += 2) sum += ImageWord(a);
  return static_cast<std::uint16_t>(sum & 0xFFFF);
}

void WriteImageBytes(std::uint32_t address, const std::uint8_t* bytes, std::size_t count,
                     bool check) {
  if (ImageBuffer == nullptr) return;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t a = address + static_cast<std::uint32_t>(i);
    if (a >= kImageEnd) return;
    // The old byte must be tested before the store below replaces it.
    OverwriteFlag = check && ImageBuffer[a] != 0xFF;
    ImageBuffer[a] = bytes[i];
  }
}

// ---- Header ---------------------------------------------------------------------------

ImageHeader ReadImageHeader() {
  ImageHeader h;
  h.generationLength = ImageByte(43);
  h.format = ImageByte(44);
  h.kind = ImageByte(45);
  // ImageWord would swap this number: bytes 34h 12h stand for 1234h here.
  h.word = static_cast<std::uint16_t>(ImageByte(46) | (ImageByte(47) << 8));
  return h;
}

// Bits 7 and 6 are not tested, so 09h and 49h both pass; bit 6 only sets the search direction.
bool IsChainLayout(std::uint8_t format) { return (format & 0x38) == 0x08 && (format & 0x07) == 1; }

bool ReadRecordHeader(std::uint32_t address, RecordHeader& header) {
  // On false the caller's header keeps its former contents.
  if (!InImage(address, kRecordHeaderSize)) return false;
  header.type = ImageByte(address);
  header.next = ImageWord(address + 1);
  header.itemSizePointer = ImageWord(address + 3);
  header.count = ImageByte(address + 5);
  return true;
}

std::array<std::uint8_t, kRecordHeaderSize> EncodeRecordHeader(const RecordHeader& h) {
  return {h.type,
          static_cast<std::uint8_t>(h.next >> 8),
          static_cast<std::uint8_t>(h.next & 0xFF),
          static_cast<std::uint8_t>(h.itemSizePointer >> 8),
          static_cast<std::uint8_t>(h.itemSizePointer & 0xFF),
          h.count};
}

std::uint32_t RecordBodySize(std::uint8_t type, std::uint8_t count, std::uint8_t itemSize) {
  // The count byte of a history record is a slot mask and must not be used as a factor. With
  // 7-byte slots the body is 56 bytes whatever the mask; 10 channel items of 16 bytes take 160.
  if (type == kHistoryRecord) return static_cast<std::uint32_t>(kHistorySlots) * itemSize;
  return static_cast<std::uint32_t>(count) * itemSize;
}

// ---- Channel items --------------------------------------------------------------------
//
// Item bytes behind the number (offset from ChannelItemBody):
//   0-1 RxKHz  2 RxHundredths  3-4 TxKHz  5 TxHundredths  6 flag byte F  7 option byte A
//   8 option byte B  9 02h  10 E0h, FFh up to byte 15.
// F: bit 0 BCD, bits 2-1 SpareA (00b on a 4630, 11b otherwise as written), bit 3 set,
//    bit 4 WhistleOff, bits 6-5 set, bit 7 EmergencyOff.
// A: bits 1-0 sideband code, bit 2 TwoToneOff, bits 4-3 TonePair, bit 5 ClarifierOff,
//    bit 6 SpareB, bit 7 TxEnabled.
// B: bit 0 OptionAOff, bit 1 SelcallOff, bit 2 SpareD, bit 3 SpareC, bits 7-4 set.

namespace {
constexpr std::size_t kRx = 0, kRxHund = 2, kTx = 3, kTxHund = 5, kFlagF = 6, kOptA = 7,
                      kOptB = 8, kFixed = 9;

// Keeps a field holding more than 0 or 1 from spilling into the neighbouring flag bits.
std::uint8_t Bit(std::uint8_t v) { return static_cast<std::uint8_t>(v & 1); }
std::uint8_t ItemByte(std::span<const std::uint8_t> item, std::size_t i) {
  // An item cut short decodes as if its missing bytes were unprogrammed.
  return i < item.size() ? item[i] : 0xFF;
}
}  // namespace

ChannelItemBytes EncodeChannelItemBytes(const ChannelRecord& rec, bool bigModel, bool is4630) {
  ChannelItemBytes it;
  // Bytes not set below stay FFh, the unprogrammed state.
  it.fill(0xFF);
  const std::size_t b = ChannelItemBody(bigModel);
  if (bigModel) {
    // Bit 7 is the valid bit and sits above the number: channel 300 (012Ch) becomes 81h 2Ch. In
    // the small layout channel 5 becomes 85h.
    it[0] = static_cast<std::uint8_t>(0x80 | ((rec.ChannelNumber >> 8) & 0x7F));
    it[1] = static_cast<std::uint8_t>(rec.ChannelNumber & 0xFF);
  } else {
    it[0] = static_cast<std::uint8_t>(0x80 | (rec.ChannelNumber & 0x7F));
  }
  it[b + kRx] = static_cast<std::uint8_t>(rec.RxKHz >> 8);
  it[b + kRx + 1] = static_cast<std::uint8_t>(rec.RxKHz & 0xFF);
  it[b + kRxHund] = rec.RxHundredths;
  it[b + kTx] = static_cast<std::uint8_t>(rec.TxKHz >> 8);
  it[b + kTx + 1] = static_cast<std::uint8_t>(rec.TxKHz & 0xFF);
  it[b + kTxHund] = rec.TxHundredths;
  // The frequencies always go in binary: the BCD bit stays clear.
  it[b + kFlagF] = static_cast<std::uint8_t>((is4630 ? 0x68 : 0x6E) | (Bit(rec.WhistleOff) << 4) |
                                              (Bit(rec.EmergencyOff) << 7));
  // Code 1 is never written; the decoder reads it as 0, like code 0. Values 0, 1 and 2 therefore
  // survive a round trip, and a larger value comes back as 2.
  const std::uint8_t sideband = rec.Sideband == 0 ? 0 : rec.Sideband == 1 ? 2 : 3;
  // Sideband 1, TwoToneOff 1, TonePair 3 and TxEnabled 1 with the rest 0 give 02h + 04h + 18h +
  // 80h = 9Eh.
  it[b + kOptA] = static_cast<std::uint8_t>(sideband | (Bit(rec.TwoToneOff) << 2) |
                                             ((rec.TonePair & 3) << 3) |
                                             (Bit(rec.ClarifierOff) << 5) |
                                             (Bit(rec.SpareB) << 6) | (Bit(rec.TxEnabled) << 7));
  it[b + kOptB] = static_cast<std::uint8_t>(0xF0 | Bit(rec.OptionAOff) |
                                             (Bit(rec.SelcallOff) << 1) |
                                             (Bit(rec.SpareD) << 2) | (Bit(rec.SpareC) << 3));
  it[b + kFixed] = 0x02;
  it[b + kFixed + 1] = 0xE0;
  return it;
}

// An unprogrammed item (FFh) also has this bit set and counts as valid; the end item, starting
// with 00h, does not.
bool ChannelItemValid(std::span<const std::uint8_t> item) { return (ItemByte(item, 0) & 0x80) != 0; }

std::uint16_t ChannelItemNumber(std::span<const std::uint8_t> item, bool bigModel) {
  if (bigModel)
    return static_cast<std::uint16_t>(((ItemByte(item, 0) & 0x7F) << 8) | ItemByte(item, 1));
  return static_cast<std::uint16_t>(ItemByte(item, 0) & 0x7F);
}

void BcdToFrequency(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint16_t& kHz,
                    std::uint8_t& hundredths) {
  if (b0 == 0xFF && b1 == 0xFF && b2 == 0xFF) {
    kHz = 0xFFFF;
    hundredths = 0xFF;
    return;
  }
  // The six digits are five of kHz and one of tenths: 12h 34h 56h gives 12345 kHz, and the last
  // digit 6 becomes 60 hundredths. Digits are not checked, and a value above 65535 is cut to 16
  // bits.
  const std::uint32_t v = 10000u * (b0 >> 4) + 1000u * (b0 & 0x0F) + 100u * (b1 >> 4) +
                          10u * (b1 & 0x0F) + (b2 >> 4);
  kHz = static_cast<std::uint16_t>(v & 0xFFFF);
  hundredths = static_cast<std::uint8_t>(10 * (b2 & 0x0F));
}

// Some fields are set only under a condition, and SpareB and SpareD not at all, so rec must be
// filled with defaults before the call.
void DecodeChannelItemInto(std::span<const std::uint8_t> item, bool bigModel, ChannelRecord& rec) {
  const std::size_t b = ChannelItemBody(bigModel);
  auto at = [&](std::size_t i) { return ItemByte(item, b + i); };
  const std::uint8_t f = at(kFlagF);
  const std::uint8_t a = at(kOptA);
  const std::uint8_t o = at(kOptB);
  if ((f & 1) == 0) {
    rec.RxKHz = static_cast<std::uint16_t>(at(kRx) << 8 | at(kRx + 1));
    rec.RxHundredths = at(kRxHund);
    rec.TxKHz = static_cast<std::uint16_t>(at(kTx) << 8 | at(kTx + 1));
    rec.TxHundredths = at(kTxHund);
  } else {
    BcdToFrequency(at(kRx), at(kRx + 1), at(kRxHund), rec.RxKHz, rec.RxHundredths);
    const bool noTx = at(kTx) == 0xFF && at(kTx + 1) == 0xFF && at(kTxHund) == 0xFF;
    // With transmit enabled but no transmit frequency, rec keeps the transmit fields it came with.
    // With transmit disabled, the same three FFh bytes are decoded to FFFFh and FFh.
    if (!((a & 0x80) != 0 && noTx))
      BcdToFrequency(at(kTx), at(kTx + 1), at(kTxHund), rec.TxKHz, rec.TxHundredths);
  }
  rec.TxEnabled = static_cast<std::uint8_t>(a >> 7);
  rec.EmergencyOff = static_cast<std::uint8_t>(f >> 7);
  rec.WhistleOff = static_cast<std::uint8_t>((f >> 4) & 1);
  rec.SpareA = static_cast<std::uint8_t>((f >> 1) & 3);
  const std::uint8_t code = a & 3;
  rec.Sideband = code <= 1 ? 0 : code == 2 ? 1 : 2;
  // A set bit does not write TwoToneOff; the value from entry stands.
  if ((a & 0x04) == 0) rec.TwoToneOff = 0;
  rec.TonePair = static_cast<std::uint8_t>((a >> 3) & 3);
  rec.ClarifierOff = static_cast<std::uint8_t>((a >> 5) & 1);
  rec.SelcallOff = static_cast<std::uint8_t>((o >> 1) & 1);
  rec.SpareC = static_cast<std::uint8_t>((o >> 3) & 1);
  // In the small layout this bit is ignored and OptionAOff keeps its entry value.
  if (bigModel) rec.OptionAOff = static_cast<std::uint8_t>(o & 1);
  // Cleared even for a BCD item, because the kHz fields now hold binary numbers.
  rec.BcdFrequencies = 0;
}

ChannelItemBytes EndItemBytes() {
  ChannelItemBytes it;
  it.fill(0xFF);
  // Bit 7 is clear, so ChannelItemValid returns false for this item.
  it[0] = 0x00;
  it[1] = 0x20;
  return it;
}

// ---- Time stamps ----------------------------------------------------------------------

PackedTimeStamp PackTimeStamp(const dos::DateTime& t) {
  // Eight bits cover the years 1986 to 2241; a year outside that range wraps.
  const auto y = static_cast<std::uint8_t>((t.year - 1986) & 0xFF);
  const auto mo = static_cast<unsigned>(t.month);
  const auto d = static_cast<unsigned>(t.day);
  const auto h = static_cast<unsigned>(t.hour);
  const auto mi = static_cast<unsigned>(t.minute);
  const auto s = static_cast<unsigned>(t.second);
  // Fields straddle byte borders, and each cast drops the high bits already stored in the byte
  // before. Month 11 (1011b) leaves 10b at the end of the second byte and 11b at the start of the
  // third; hour 22 (10110b) is split into 1b and 0110b.
  return {static_cast<std::uint8_t>(0xFC | (y >> 6)),
          static_cast<std::uint8_t>((y << 2) | (mo >> 2)),
          static_cast<std::uint8_t>((mo << 6) | (d << 1) | (h >> 4)),
          static_cast<std::uint8_t>((h << 4) | (mi >> 2)),
          static_cast<std::uint8_t>((mi << 6) | s)};
}

// The span must hold at least five bytes; its length is not checked. Nothing is validated either:
// five FFh bytes unpack to year 2241, month 15, day 31, hour 31, minute 63 and second 63.
dos::DateTime UnpackTimeStamp(std::span<const std::uint8_t> b) {
  dos::DateTime t;
  t.year = ((b[0] & 3) * 64) + (b[1] >> 2) + 1986;
  t.month = ((b[1] & 3) * 4) + (b[2] >> 6);
  t.day = (b[2] >> 1) & 0x1F;
  t.hour = ((b[2] & 1) * 16) + (b[3] >> 4);
  t.minute = ((b[3] & 0x0F) * 4) + (b[4] >> 6);
  t.second = b[4] & 0x3F;
  return t;
}

std::string FormatHistoryEntry(const dos::DateTime& t) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d   %02d:%02d:%02d", t.day, t.month, t.year,
                t.hour, t.minute, t.second);
  return buf;
}

// ---- Settings items -------------------------------------------------------------------

std::uint8_t GeneralItemSize(bool bigModel) { return bigModel ? 35 : 34; }
std::uint8_t SelcallItemSize(bool bigModel) { return bigModel ? 21 : 19; }

std::array<std::uint8_t, 35> GeneralItemBytes(const std::string& order, const std::string& serial,
                                              std::uint8_t flags) {
  std::array<std::uint8_t, 35> it;
  it.fill(0xFF);
  for (std::size_t i = 0; i < 20; ++i)
    it[i] = i < order.size() ? static_cast<std::uint8_t>(order[i]) : ' ';
  for (std::size_t i = 0; i < 10; ++i)
    it[20 + i] = i < serial.size() ? static_cast<std::uint8_t>(serial[i]) : ' ';
  it[30] = 0xFF;
  it[31] = 0xFF;
  it[32] = 0x00;
  it[kGeneralFlagsAt] = flags;
  // This byte exists only in the 35-byte item; the 34-byte item ends with the flags.
  it[34] = 0xFF;
  return it;
}

std::uint8_t GeneralOptionFlags(bool optionSN, bool optionH, bool flagB, bool flagC, bool flagD) {
  // The bits are inverted: an option that is on gives 0. With everything off the byte is 7Fh; with
  // only optionSN and optionH on it is 7Ch. Bits 4 and 6 are set in every case and bit 7 is clear.
  return static_cast<std::uint8_t>((optionSN ? 0 : 0x01) | (optionH ? 0 : 0x02) |
                                   (flagB ? 0 : 0x04) | (flagC ? 0 : 0x08) | 0x10 |
                                   (flagD ? 0 : 0x20) | 0x40);
}

std::array<std::uint8_t, kTwoToneItemSize> TwoToneItemBytes(
    const std::array<std::uint16_t, 8>& words) {
  std::array<std::uint8_t, kTwoToneItemSize> it{};
  for (std::size_t i = 0; i < 8; ++i) {
    // A divisor of 1666 (0682h), about 1000 Hz, is stored as 06h 82h; FFFFh for no tone leaves
    // both bytes unprogrammed.
    it[2 * i] = static_cast<std::uint8_t>(words[i] >> 8);
    it[2 * i + 1] = static_cast<std::uint8_t>(words[i] & 0xFF);
  }
  it[16] = 0x02;
  it[17] = 0x2E;
  it[18] = 0xE0;
  it[19] = 0x20;
  return it;
}

std::array<std::uint8_t, 21> SelcallItemBytes() {
  // The two bytes that the 19-byte form drops are both FFh.
  return {0x83, 0xFF, 0xFF, 0x02, 0x21, 0xFF, 0x03, 0xE8, 0x2E, 0xE0, 0x03,
          0x0C, 0x0A, 0xEF, 0xC2, 0xF4, 0x68, 0xFF, 0xFF, 0xFF, 0xFF};
}

std::array<std::uint8_t, 6> SelcallResponseBytes() { return {0x02, 0x2A, 0x0C, 0x21, 0xE0, 0x21}; }

// Worked out afresh at each call, so the answer follows a change of RadioType. Decoding an item
// with the wrong answer shifts each field behind the number by one byte.
bool IsBigModel() { return !Is32KModel(RadioType); }

}  // namespace promcore
