/*
 * Builds complete EPROM images in memory, in two layouts: a chain of typed records, and a channel
 * table reached through pointers. For the chain, ChainImage first lays down the header and the
 * generation block; records are then appended at the write address, each linked from the header of
 * the one before. The history record also decides where two filler bytes lie, and sealing sets
 * them so that the word sum of the image equals the id of the model. Sealing therefore comes after
 * the last change and is repeated when records or stamps are added. The ready-made images run
 * these steps in several variations and return the image with its record addresses, from which
 * AppendedRecords can continue a finished chain.
 */
#include "sim/samples/golden_image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace golden {
namespace {

void Put16BE(Image& img, std::size_t at, std::uint16_t v) {
  img.at(at) = static_cast<std::uint8_t>(v >> 8);
  img.at(at + 1) = static_cast<std::uint8_t>(v & 0xFF);
}

std::uint16_t Get16BE(const Image& img, std::size_t at) {
  return static_cast<std::uint16_t>((img.at(at) << 8) | img.at(at + 1));
}

// Fills exactly `width` bytes: a shorter text is padded with blanks, a longer one is cut, and no
// end mark is written.
void PutText(std::vector<std::uint8_t>& out, std::size_t at, const std::string& text,
             std::size_t width) {
  for (std::size_t i = 0; i < width; ++i)
    out.at(at + i) = i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ';
}

// The first start address, in the search direction, whose n bytes add up to the word behind
// them; brute force, the way the layout defines it.
int FirstGenerationMatch(const Image& img, std::uint8_t n, bool downward) {
  // The last start at which n bytes and the two bytes of their sum still fit below 32768: with n =
  // 100 that is 32666, and the sum word then takes bytes 32766 and 32767.
  const int last = 32766 - n;
  for (int i = 0; i <= last; ++i) {
    const int s = downward ? last - i : i;
    unsigned sum = 0;
    for (int j = 0; j < n; ++j) sum += img[static_cast<std::size_t>(s + j)];
    if ((sum & 0xFFFF) == Get16BE(img, static_cast<std::size_t>(s + n))) return s;
  }
  // No address equals -1, so the comparison in the ChainImage constructor also fails when nothing
  // matches at all.
  return -1;
}

}  // namespace

// The value that the words of a sealed image add up to. 4630 and 4630S share one id, so the sum
// alone cannot tell these two apart.
std::uint16_t ModelId(Model m) {
  switch (m) {
    case k4630:
    case k4630S: return 0x4630;
    case k4630B: return 0xB630;
    case k4633: return 0x4633;
    case k4633S: return 0xC633;
  }
  return 0;
}

// Selects the record layout: one-byte channel numbers and the shorter general and selcall items
// when true, two-byte numbers and longer items when false.
bool Is32K(Model m) { return m == k4630 || m == k4630S; }

// Adds the big-endian words at even addresses, modulo 65536. A byte at an even address thus weighs
// 256 times as much as one at an odd address, which is why SealAt has to look at the parity of its
// address.
std::uint16_t WordSum(const Image& img) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < kImageSize; i += 2) sum += (img.at(i) << 8) | img.at(i + 1);
  return static_cast<std::uint16_t>(sum & 0xFFFF);
}

std::uint8_t FlagF(Model m, bool whistleOff, bool emergencyOff, bool bcd) {
  // bit 0 BCD, bits 2-1 00b on a 4630 and 11b otherwise, bit 3 set, bit 4 whistle off,
  // bits 6-5 set, bit 7 emergency off.
  std::uint8_t f = 0x68;
  // The test is for the 4630 alone, not Is32K: a 4630S has the 32 KB layout but still gets 11b
  // here. With whistle and emergency off and no BCD, a 4630 gives F8h and the other models FEh.
  if (m != k4630) f |= 0x06;
  if (bcd) f |= 0x01;
  if (whistleOff) f |= 0x10;
  if (emergencyOff) f |= 0x80;
  return f;
}

// Bits 1-0 hold the sideband code, bit 2 two tone off, bits 4-3 the tone pair, bit 5 clarifier
// off, bit 6 spare B and bit 7 transmit enabled. Code 3, two tone off, pair 3, clarifier off and
// transmit enabled give 03h + 04h + 18h + 20h + 80h = BFh. Codes and pairs above 3 lose their
// upper bits.
std::uint8_t OptionA(std::uint8_t sidebandCode, bool twoToneOff, std::uint8_t tonePair,
                     bool clarifierOff, bool spareB, bool txEnabled) {
  return static_cast<std::uint8_t>((sidebandCode & 3) | (twoToneOff ? 0x04 : 0) |
                                   ((tonePair & 3) << 3) | (clarifierOff ? 0x20 : 0) |
                                   (spareB ? 0x40 : 0) | (txEnabled ? 0x80 : 0));
}

// The upper four bits are constantly set, and a set lower bit means off. With only selcall on, the
// result is FDh.
std::uint8_t OptionB(bool optionAOff, bool selcallOff, bool spareD, bool spareC) {
  return static_cast<std::uint8_t>(0xF0 | (optionAOff ? 1 : 0) | (selcallOff ? 2 : 0) |
                                   (spareD ? 4 : 0) | (spareC ? 8 : 0));
}

// Lays a channel out as 16 bytes. The 32 KB layout uses 12 of them and the 64 KB layout 13,
// because its number takes two bytes; what is left stays FFh.
std::array<std::uint8_t, 16> ChannelItem(Model m, const Channel& c) {
  std::array<std::uint8_t, 16> it{};
  it.fill(0xFF);
  std::size_t p = 0;
  if (Is32K(m)) {
    // The valid flag shares its byte with the number, which leaves 7 bits: numbers above 127 do
    // not survive in this layout.
    it[p++] = static_cast<std::uint8_t>((c.number & 0x7F) | (c.valid ? 0x80 : 0));
  } else {
    // Here the number has 15 bits, high byte first, with the valid flag on top: a valid channel
    // 300 (012Ch) becomes 81h 2Ch.
    it[p++] = static_cast<std::uint8_t>(((c.number >> 8) & 0x7F) | (c.valid ? 0x80 : 0));
    it[p++] = static_cast<std::uint8_t>(c.number & 0xFF);
  }
  it[p++] = static_cast<std::uint8_t>(c.rxKHz >> 8);
  it[p++] = static_cast<std::uint8_t>(c.rxKHz & 0xFF);
  it[p++] = c.rxHund;
  it[p++] = static_cast<std::uint8_t>(c.txKHz >> 8);
  it[p++] = static_cast<std::uint8_t>(c.txKHz & 0xFF);
  it[p++] = c.txHund;
  it[p++] = c.flagF;
  it[p++] = c.optA;
  it[p++] = c.optB;
  it[p++] = 0x02;
  it[p++] = 0xE0;
  return it;
}

// Packs five kHz digits and the tens digit of the hundredths, two digits to a byte: 12290 and 30
// give 12h 29h 03h. The units digit of the hundredths has no place, so 25 is stored as 2.
std::array<std::uint8_t, 3> BcdFrequency(std::uint32_t kHz, std::uint8_t hundredths) {
  const unsigned d[6] = {kHz / 10000 % 10, kHz / 1000 % 10, kHz / 100 % 10,
                         kHz / 10 % 10,    kHz % 10,        hundredths / 10u % 10};
  return {static_cast<std::uint8_t>(d[0] << 4 | d[1]), static_cast<std::uint8_t>(d[2] << 4 | d[3]),
          static_cast<std::uint8_t>(d[4] << 4 | d[5])};
}

// Has the size of a channel item because EndRec stores it in a record of the channel type. The top
// bit of its first byte, the valid flag of a channel, is clear.
std::array<std::uint8_t, 16> EndItem() {
  std::array<std::uint8_t, 16> it{};
  it.fill(0xFF);
  it[0] = 0x00;
  it[1] = 0x20;
  return it;
}

// The fields add up to 40 bits, exactly five bytes, highest first. 1990-05-12 10:20:30 gives FCh
// 11h 58h A5h 1Eh. Nothing is masked, so a value too large for its field would run into the field
// above it; the year must lie in 1986 to 2241.
std::array<std::uint8_t, 5> PackStamp(const Stamp& s) {
  // 6 one-bits, year-1986 (8), month (4), day (5), hour (5), minute (6), second (6).
  std::uint64_t v = 0x3F;
  v = (v << 8) | static_cast<unsigned>(s.year - 1986);
  v = (v << 4) | static_cast<unsigned>(s.month);
  v = (v << 5) | static_cast<unsigned>(s.day);
  v = (v << 5) | static_cast<unsigned>(s.hour);
  v = (v << 6) | static_cast<unsigned>(s.minute);
  v = (v << 6) | static_cast<unsigned>(s.second);
  return {static_cast<std::uint8_t>(v >> 32), static_cast<std::uint8_t>(v >> 24),
          static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v)};
}

// Puts the texts one after the other, each closed by 04h, and leaves blanks behind them.
std::vector<std::uint8_t> IdentItem(const Ident& id) {
  std::vector<std::uint8_t> it(kIdentItemSize, 0x20);
  std::size_t p = 0;
  for (const auto& t : id.texts) {
    for (char ch : t) it.at(p++) = static_cast<std::uint8_t>(ch);
    it.at(p++) = 0x04;
  }
  // Byte 138 belongs to the radio kind, so the texts and their end marks together may fill only
  // bytes 0 to 137; without this check the kind would overwrite text.
  if (p > 138) throw std::logic_error("identity texts too long");
  it[138] = id.radioKind;
  return it;
}

// The order text takes bytes 0 to 19 and the serial text 20 to 29. The 64 KB layout has one byte
// more, which keeps its FFh.
std::vector<std::uint8_t> GeneralItem(Model m, const std::string& order20,
                                      const std::string& serial10, std::uint8_t flags) {
  std::vector<std::uint8_t> it(Is32K(m) ? 34 : 35, 0xFF);
  PutText(it, 0, order20, 20);
  PutText(it, 20, serial10, 10);
  it[30] = 0xFF;
  it[31] = 0xFF;
  it[32] = 0x00;
  it[33] = flags;
  return it;
}

// Eight words, high byte first, and four fixed bytes make 20, the item size that the ChainImage
// constructor enters in the header.
std::vector<std::uint8_t> TwoToneItem(const std::array<std::uint16_t, 8>& words) {
  std::vector<std::uint8_t> it;
  for (auto w : words) {
    it.push_back(static_cast<std::uint8_t>(w >> 8));
    it.push_back(static_cast<std::uint8_t>(w & 0xFF));
  }
  for (std::uint8_t b : {0x02, 0x2E, 0xE0, 0x20}) it.push_back(b);
  return it;
}

// 19 bytes, or 21 in the 64 KB layout; both lengths must agree with the size byte the constructor
// writes for this record type.
std::vector<std::uint8_t> SelcallItem(Model m) {
  std::vector<std::uint8_t> it = {0x83, 0xFF, 0xFF, 0x02, 0x21, 0xFF, 0x03, 0xE8, 0x2E, 0xE0,
                                  0x03, 0x0C, 0x0A, 0xEF, 0xC2, 0xF4, 0x68, 0xFF, 0xFF};
  if (!Is32K(m)) {
    it.push_back(0xFF);
    it.push_back(0xFF);
  }
  return it;
}

// Three items of two bytes each, which is why ResponseRec passes a count of 3 and the response
// size byte is 2.
std::vector<std::uint8_t> ResponseItems() { return {0x02, 0x2A, 0x0C, 0x21, 0xE0, 0x21}; }

// ---- ChainImage ------------------------------------------------------------------------

ChainImage::ChainImage(Model m, std::uint8_t genLen, bool downward, std::uint16_t genAt)
    : model_(m), img_(kImageSize, 0xFF) {
  // Records do not carry their item size; each points to one of these header bytes instead. A size
  // here must therefore match what the item builders above produce, or a walk through the items
  // goes out of step.
  img_[kIdentSizeAt] = kIdentItemSize;
  img_[kChannelSizeAt] = 16;
  img_[kGeneralSizeAt] = Is32K(m) ? 34 : 35;
  img_[kHistorySizeAt] = kHistorySlotSize;
  img_[kTwoToneSizeAt] = 20;
  img_[kSelcallSizeAt] = Is32K(m) ? 19 : 21;
  img_[kSelnacSizeAt] = 2;
  img_[kResponseSizeAt] = 2;
  img_[kType50SizeAt] = kType50ItemSize;
  img_[43] = genLen;
  // Bit 6 records the direction in which the generation block is to be searched, the same one the
  // check at the end of this constructor uses.
  img_[44] = static_cast<std::uint8_t>(0x09 | (downward ? 0x40 : 0));
  img_[45] = 1;
  img_[46] = 0x34;  // header word 1234h, low byte first
  img_[47] = 0x12;
  // The text is 43 characters long. When the block is longer than that, each repeat is raised by
  // one character code (the second starts with "4" instead of "3"), so no repeat equals the one
  // before.
  const char* gen = "384PC GENERATION BLOCK 4630/4633 ISSUE 3.0 ";
  for (std::uint8_t i = 0; i < genLen; ++i)
    img_.at(genAt + i) = static_cast<std::uint8_t>(gen[i % std::strlen(gen)] + i / 43);
  FixGenerationSum(img_, genAt, genLen);
  chainStart_ = static_cast<std::uint16_t>(genAt + genLen + 2);
  write_ = chainStart_;
  // A search by sum could stop at another place that happens to add up, so the block must be the
  // first hit in its direction. Erased bytes cannot be such a hit: at most 255 of them add up to
  // 65025, never to the FFFFh behind them.
  if (FirstGenerationMatch(img_, genLen, downward) != genAt)
    throw std::logic_error("generation block is not the first match");
}

// Appends a record at the write address and returns the address of its header: type, link to the
// next record, pointer to the item size, count, six bytes in all. `occupied` sets how far the
// write address moves when that is to differ from the length of the items.
std::uint16_t ChainImage::Record(std::uint8_t type, std::uint8_t count,
                                 std::span<const std::uint8_t> items, std::uint16_t sizePointer,
                                 std::optional<std::size_t> occupied) {
  const std::uint16_t at = write_;
  const std::size_t size = occupied.value_or(items.size());
  // Checked before the first write, so a refused record leaves both the image and the chain as
  // they were.
  if (at + 6 + size > kImageSize) throw std::logic_error("record does not fit");
  // FFFFh means there is no record yet to link from. Otherwise the link of the previous header,
  // still FFFFh until now, gets this address; the newest record is thus recognised by its link of
  // FFFFh.
  if (lastHeader_ != 0xFFFF) Put16BE(img_, lastHeader_ + 1u, at);
  img_[at] = type;
  img_[at + 1u] = 0xFF;
  img_[at + 2u] = 0xFF;
  Put16BE(img_, at + 3u, sizePointer);
  img_[at + 5u] = count;
  std::copy(items.begin(), items.end(), img_.begin() + at + 6);
  lastHeader_ = at;
  write_ = static_cast<std::uint16_t>(at + 6 + size);
  return at;
}

std::uint16_t ChainImage::IdentRec(const Ident& id) {
  const auto item = IdentItem(id);
  return Record(0, 1, item, kIdentSizeAt);
}

// The count is a single byte, so a record takes at most 255 channels; GoldenManyChannels splits
// longer lists for this reason.
std::uint16_t ChainImage::ChannelsRec(const std::vector<Channel>& chans) {
  std::vector<std::uint8_t> items;
  for (const auto& c : chans) {
    const auto it = ChannelItem(model_, c);
    items.insert(items.end(), it.begin(), it.end());
  }
  return Record(1, static_cast<std::uint8_t>(chans.size()), items, kChannelSizeAt);
}

std::uint16_t ChainImage::GeneralRec(const std::string& order20, const std::string& serial10,
                                     std::uint8_t flags) {
  const auto item = GeneralItem(model_, order20, serial10, flags);
  return Record(2, 1, item, kGeneralSizeAt);
}

std::uint16_t ChainImage::TwoToneRec(const std::array<std::uint16_t, 8>& words) {
  const auto item = TwoToneItem(words);
  return Record(4, 1, item, kTwoToneSizeAt);
}

std::uint16_t ChainImage::SelcallRec() {
  const auto item = SelcallItem(model_);
  return Record(5, 1, item, kSelcallSizeAt);
}

std::uint16_t ChainImage::ResponseRec() {
  const auto items = ResponseItems();
  return Record(7, 3, items, kResponseSizeAt);
}

// The end is an ordinary record of type 1 with one EndItem. It does not lock the chain: the next
// Record call links on from it, which is how a later programming follows the factory one.
std::uint16_t ChainImage::EndRec() {
  const auto item = EndItem();
  return Record(1, 1, item, kChannelSizeAt);
}

std::uint16_t ChainImage::Type50Rec(std::uint8_t count, std::uint8_t fill) {
  std::vector<std::uint8_t> items(static_cast<std::size_t>(count) * kType50ItemSize, fill);
  return Record(50, count, items, kType50SizeAt);
}

// Reserves all eight slots at once, whatever the number of stamps, so that AddStamp can fill the
// rest in place later.
std::uint16_t ChainImage::HistoryRec(const std::vector<Stamp>& stamps) {
  if (stamps.size() > 8) throw std::logic_error("a history record has 8 slots");
  std::vector<std::uint8_t> slots(8u * kHistorySlotSize, 0xFF);
  for (std::size_t k = 0; k < stamps.size(); ++k) {
    const auto st = PackStamp(stamps[k]);
    std::copy(st.begin(), st.end(), slots.begin() + static_cast<long>(k * kHistorySlotSize));
  }
  // The count byte serves as a mask in which a clear bit marks a used slot, from bit 0 up: one
  // stamp gives FEh, eight give 00h.
  const auto mask = static_cast<std::uint8_t>(0xFF << stamps.size());
  const std::uint16_t at = Record(3, mask, slots, kHistorySizeAt);
  if (!stamps.empty())
    filler_ = static_cast<std::uint16_t>(at + 6 + (stamps.size() - 1) * kHistorySlotSize + 5);
  // The filler lies directly behind the five stamp bytes of the newest slot. Without a stamp it is
  // not moved, so Seal needs a stamp to have been written before.
  return at;
}

// Takes the next free slot of an existing history record. The address must be the one HistoryRec
// returned, and the image has to be sealed again afterwards.
void ChainImage::AddStamp(std::uint16_t historyAddr, const Stamp& s) {
  const std::uint8_t mask = img_.at(historyAddr + 5u);
  int used = 0;
  while (used < 8 && ((mask >> used) & 1) == 0) ++used;
  if (used == 8) throw std::logic_error("history record is full");
  // The shift clears the bit of the slot being taken, FEh becoming FCh for the second stamp. Bits
  // only go from 1 to 0, as in an EPROM programmed again without erasing.
  img_[historyAddr + 5u] = static_cast<std::uint8_t>(mask << 1);
  const auto st = PackStamp(s);
  const std::size_t slot = historyAddr + 6u + static_cast<std::size_t>(used) * kHistorySlotSize;
  std::copy(st.begin(), st.end(), img_.begin() + static_cast<long>(slot));
  // The next seal goes into the fresh slot, whose filler is still FFh; the filler of the earlier
  // slot keeps its value and simply counts in the sum.
  filler_ = static_cast<std::uint16_t>(slot + 5);
}

void ChainImage::Seal() { SealAt(img_, filler_, ModelId(model_)); }

// Makes the word sum equal to `id` by setting two bytes at `addr`. Whatever they held before is
// replaced, so sealing the same place again works.
void SealAt(Image& img, std::uint16_t addr, std::uint16_t id) {
  img.at(addr) = 0xFF;
  img.at(addr + 1u) = 0xFF;
  const std::uint16_t s = WordSum(img);
  // While the two bytes are FFh they add FFFFh to s, which has to be taken off again: w = id - (s
  // - FFFFh). With id 4633h and s 1234h, w is 33FEh, and 1234h - FFFFh + 33FEh is 4633h modulo
  // 65536.
  const auto w = static_cast<std::uint16_t>(id - s + 0xFFFF);
  if (addr % 2 == 0) {
    img[addr] = static_cast<std::uint8_t>(w >> 8);
    img[addr + 1u] = static_cast<std::uint8_t>(w & 0xFF);
  } else {
    // At an odd address the first byte is the low half of one word and the second the high half of
    // the next, so the halves change places to add the same w.
    img[addr] = static_cast<std::uint8_t>(w & 0xFF);
    img[addr + 1u] = static_cast<std::uint8_t>(w >> 8);
  }
  if (WordSum(img) != id) throw std::logic_error("seal failed");
}

// The sum word stands right behind the block and is not part of the sum. It has to be in place
// before sealing, because the seal covers it too.
void FixGenerationSum(Image& img, std::uint16_t genAt, std::uint8_t genLen) {
  unsigned sum = 0;
  for (std::uint8_t i = 0; i < genLen; ++i) sum += img.at(genAt + i);
  Put16BE(img, genAt + genLen, static_cast<std::uint16_t>(sum & 0xFFFF));
}

// ---- The ready-made images -------------------------------------------------------------

Ident GoldenIdent(Model m) {
  // Indexed by the model value, so the order must follow the enumerators.
  static const char* names[] = {"4630", "4630S", "4630B", "4633", "4633S"};
  const std::string name = names[m];
  Ident id;
  id.texts = {"HALVO " + name + " HF SSB TRANSCEIVER",
              "EP" + name + "-31",
              name + " CHANNEL DATA",
              "V3.10 A",
              "SPARE TEXT",
              "ISSUE 3"};
  id.radioKind = (m == k4630S || m == k4633S) ? 2 : 3;
  return id;
}

namespace {

// A channel with the options most golden channels share: whistle and emergency off, upper
// sideband, two tone off on pair T4, clarifier off, transmit enabled, option A, selcall and
// both spares off. Transmit bytes stay FFh (transmits on the receive frequency).
Channel Plain(Model m, std::uint16_t number, std::uint16_t rxKHz, std::uint8_t rxHund) {
  // For models other than the 4630 these options come out as FEh, BFh and FFh.
  return {.number = number,
          .rxKHz = rxKHz,
          .rxHund = rxHund,
          .flagF = FlagF(m, true, true),
          .optA = OptionA(3, true, 3, true, false, true),
          .optB = OptionB(true, true, true, true)};
}

Channel WithTx(Channel c, std::uint16_t txKHz, std::uint8_t txHund) {
  c.txKHz = txKHz;
  c.txHund = txHund;
  return c;
}

}  // namespace

std::vector<Channel> GoldenFactoryChannels(Model m) {
  // The BCD bytes 12h 29h 03h are split over two fields below, 1229h and 03h. ChannelItem writes
  // the high byte, the low byte and then the hundredths, so they reach the image in their original
  // order.
  const auto rx7 = BcdFrequency(12290, 30);
  std::vector<Channel> v = {
      // 1: 2182.00, transmits on receive, upper sideband, two tone T1, selcall on.
      {.number = 1,
       .rxKHz = 2182,
       .rxHund = 0,
       .flagF = FlagF(m, true, false),
       .optA = OptionA(3, false, 3, true, false, true),
       .optB = OptionB(true, false, true, true)},
      // 2: 4125.50 / 4417.00, L, two tone off, selcall off, option A on (taken on 64 KB only).
      {.number = 2,
       .rxKHz = 4125,
       .rxHund = 50,
       .txKHz = 4417,
       .txHund = 0,
       .flagF = FlagF(m, false, true),
       .optA = OptionA(2, true, 2, false, false, true),
       .optB = OptionB(false, true, true, true)},
      // 5: 8291.10, receive only, sideband code 1 (read as LU), clarifier on.
      {.number = 5,
       .rxKHz = 8291,
       .rxHund = 10,
       .flagF = FlagF(m, true, true),
       .optA = OptionA(1, true, 0, false, false, false),
       .optB = OptionB(true, true, false, false)},
      // 7: 12290.30 in BCD, no transmit bytes, transmit enabled.
      {.number = 7,
       .rxKHz = static_cast<std::uint16_t>(rx7[0] << 8 | rx7[1]),
       .rxHund = rx7[2],
       .flagF = FlagF(m, true, true, true),
       .optA = OptionA(3, true, 1, true, false, true),
       .optB = OptionB(true, true, true, true)},
      // 12: 16000.00 / 16100.25.
      WithTx(Plain(m, 12, 16000, 0), 16100, 25),
  };
  // 15: deleted earlier (valid bit clear).
  Channel deleted = Plain(m, 15, 3000, 0);
  // Only the top bit of the number changes, 0Fh instead of 8Fh on 32 KB; the rest of the item
  // stays readable.
  deleted.valid = false;
  v.push_back(deleted);
  if (!Is32K(m)) {
    // 300 and 9999 need the 15-bit numbers of the 64 KB layout.
    v.push_back({.number = 300,
                 .rxKHz = 29999,
                 .rxHund = 99,
                 .txKHz = 23999,
                 .txHund = 1,
                 .flagF = FlagF(m, true, true),
                 .optA = OptionA(0, false, 0, true, true, true),
                 .optB = OptionB(true, true, true, false)});
    Channel receiveOnly = Plain(m, 9999, 250, 0);
    receiveOnly.optA = OptionA(3, true, 3, true, false, false);
    v.push_back(receiveOnly);
  }
  return v;
}

std::vector<Channel> GoldenLaterChannels(Model m) {
  // 7 again, now binary: 12291.00 / 12300.00.
  Channel seven = WithTx(Plain(m, 7, 12291, 0), 12300, 0);
  seven.optA = OptionA(2, true, 1, true, false, true);
  // 9: new.
  Channel nine = Plain(m, 9, 6215, 50);
  nine.flagF = FlagF(m, false, true);
  nine.optB = OptionB(true, false, true, true);
  std::vector<Channel> v = {seven, nine,
                            // 12 again: 16001.00.
                            Plain(m, 12, 16001, 0)};
  // 4000 needs more than 7 bits, so only the two-byte number layout gets it.
  if (!Is32K(m)) v.push_back(WithTx(Plain(m, 4000, 18000, 40), 18010, 40));
  return v;
}

namespace {

const std::array<std::uint16_t, 8> kTones = {1344, 1894, 1262, 1894, 0xFFFF, 0xFFFF, 0xFFFF,
                                             0xFFFF};
const Stamp kFactory{1990, 5, 12, 10, 20, 30};
const Stamp kLater{1991, 3, 5, 9, 7, 45};

// The history record of the factory programming, with its one stamp.
void FactoryHistory(ChainImage& ci, Golden& g) {
  // The address is kept because adding a stamp later needs it. This stamp also gives the seal its
  // filler place.
  g.historyAt = ci.HistoryRec({kFactory});
  g.stamps = {kFactory};
}

// The factory records that follow the channels: general, two tone, selcall, history and
// selcall response.
void FactoryAfterChannels(ChainImage& ci, Golden& g) {
  g.generalAt = ci.GeneralRec(kGoldenOrder, kGoldenSerial, 0x7B);
  g.twoToneAt = ci.TwoToneRec(kTones);
  g.selcallAt = ci.SelcallRec();
  FactoryHistory(ci, g);
  g.responseAt = ci.ResponseRec();
}

// Writes the records in chain order but leaves the chain open: the caller still has to add an end
// record and seal.
void Factory(ChainImage& ci, Golden& g, const std::vector<Channel>& chans) {
  g.identAt = ci.IdentRec(GoldenIdent(ci.model()));
  g.channelsAt = ci.ChannelsRec(chans);
  FactoryAfterChannels(ci, g);
}

// The factory programming closed by its end record and sealed, as it leaves the factory.
void SealedFactory(ChainImage& ci, Golden& g) {
  Factory(ci, g, GoldenFactoryChannels(ci.model()));
  ci.EndRec();
  ci.Seal();
}

// Takes the image and its addresses from a sealed chain.
Golden Capture(const ChainImage& ci, Golden g) {
  // The record addresses already collected in `g` are kept; only the state of the chain is added.
  // The write address becomes the end of the chain, the first free byte for anyone appending.
  g.lastHeader = ci.lastHeader();
  g.model = ci.model();
  g.image = ci.image();
  g.chainStart = ci.chainStart();
  g.endOfChain = ci.writeAddress();
  g.fillerAt = ci.fillerAddress();
  return g;
}

// The end record must come before the seal, since its bytes and the link to it change the word
// sum.
Golden Finish(ChainImage& ci, Golden g) {
  ci.EndRec();
  ci.Seal();
  return Capture(ci, std::move(g));
}

}  // namespace

Golden GoldenFor(Model m) {
  ChainImage ci(m);
  Golden g;
  // Sealing at this point leaves a genuine earlier seal in slot 0, and the factory end record
  // stays in the middle of the chain when the later programming follows.
  SealedFactory(ci, g);
  // The later programming: changed and new channels, a stamp in slot 1, a new end record.
  g.channelsAt = ci.ChannelsRec(GoldenLaterChannels(m));
  ci.AddStamp(g.historyAt, kLater);
  g.stamps.push_back(kLater);
  return Finish(ci, g);
}

Golden Golden4630() { return GoldenFor(k4630); }
Golden Golden4633() { return GoldenFor(k4633); }

Golden GoldenFullHistory() {
  ChainImage ci(k4633);
  Golden g;
  SealedFactory(ci, g);
  // Slots 1 to 7 are filled one by one, each with its own end record and seal, until the mask is
  // 00h and another AddStamp would throw. For k = 3 the stamp is 1993-03-13 03:06:09.
  for (int k = 1; k < 8; ++k) {
    const Stamp s{1990 + k, k, 10 + k, k, 2 * k, 3 * k};
    ci.AddStamp(g.historyAt, s);
    g.stamps.push_back(s);
    ci.EndRec();
    ci.Seal();
  }
  return Capture(ci, g);
}

Golden GoldenManyChannels(Model m, int n) {
  ChainImage ci(m);
  Golden g;
  g.identAt = ci.IdentRec(GoldenIdent(m));
  // Steps by the largest count one record can hold: n = 600 gives records of 255, 255 and 90
  // channels. The frequency 2000 + 40k fits its 16 bits up to k = 1588.
  for (int first = 1; first <= n; first += 255) {
    std::vector<Channel> chans;
    for (int k = first; k <= n && k < first + 255; ++k)
      chans.push_back(Plain(m, static_cast<std::uint16_t>(k),
                            static_cast<std::uint16_t>(2000 + 40 * k),
                            static_cast<std::uint8_t>(k % 100)));
    // Overwritten on each pass, so the address of the last channel record remains.
    g.channelsAt = ci.ChannelsRec(chans);
  }
  FactoryAfterChannels(ci, g);
  return Finish(ci, g);
}

Golden GoldenNoGeneral() {
  ChainImage ci(k4633);
  Golden g;
  g.identAt = ci.IdentRec(GoldenIdent(k4633));
  g.channelsAt = ci.ChannelsRec(GoldenFactoryChannels(k4633));
  // History follows the channels directly, and general, two tone, selcall and response are left
  // out. The history cannot be left out as well, because Finish seals into its slot.
  FactoryHistory(ci, g);
  return Finish(ci, g);
}

Golden GoldenNearlyFull(Model m, std::uint16_t free) {
  ChainImage ci(m);
  Golden g;
  Factory(ci, g, GoldenFactoryChannels(m));
  // Padding records of type 50: item size 255 from byte 0 (FFh) and item size 1 from the
  // header kind byte 45 (01h).
  long gap = static_cast<long>(kImageSize) - ci.writeAddress() - 22 - free;
  // 22 bytes are set aside for the end record, 6 of header and 16 of item. The smallest padding
  // record needs 7: a header and one item of one byte.
  if (gap < 7) throw std::logic_error("no room for padding");
  while (gap >= 6 + 255 + 7) {
    // Taking 13 off before dividing leaves at least 7 bytes for the closing record. A gap of 1000
    // gives c = 3, uses 6 + 765 bytes and leaves 229, which the last record fills with 223 items.
    const long c = std::min<long>(255, (gap - 13) / 255);
    if (c <= 0) break;
    std::vector<std::uint8_t> items(static_cast<std::size_t>(c) * 255, 0x55);
    ci.Record(50, static_cast<std::uint8_t>(c), items, 0);
    gap -= 6 + 255 * c;
  }
  // With 262 to 267 bytes left, the last record would need a count above 255. A record of 106
  // bytes goes first: 265 becomes 159, then filled by 153 items.
  if (gap - 6 > 255) {
    std::vector<std::uint8_t> items(100, 0x5A);
    ci.Record(50, 100, items, 45);
    gap -= 106;
  }
  std::vector<std::uint8_t> items(static_cast<std::size_t>(gap - 6), 0x5A);
  ci.Record(50, static_cast<std::uint8_t>(gap - 6), items, 45);
  Golden out = Finish(ci, g);
  if (kImageSize - out.endOfChain != free) throw std::logic_error("padding is off");
  return out;
}

// Continues a finished image in the same way as ChainImage::Record, from its end of chain and last
// header. `reserve` of 0 means the length of the body; a larger value leaves erased room behind
// it. The body must fit into the image, and sealing is left to the caller.
void AppendedRecords::Record(std::uint8_t type, std::uint16_t sizePtr, std::uint8_t count,
                             const std::vector<std::uint8_t>& body, std::size_t reserve) {
  img.at(last + 1) = static_cast<std::uint8_t>(write >> 8);
  img.at(last + 2) = static_cast<std::uint8_t>(write & 0xFF);
  const std::uint8_t h[6] = {type, 0xFF, 0xFF, static_cast<std::uint8_t>(sizePtr >> 8),
                             static_cast<std::uint8_t>(sizePtr & 0xFF), count};
  std::copy(h, h + 6, img.begin() + static_cast<long>(write));
  std::copy(body.begin(), body.end(), img.begin() + static_cast<long>(write + 6));
  last = write;
  write += 6 + (reserve != 0 ? reserve : body.size());
}

void AppendedRecords::End() {
  const auto e = EndItem();
  Record(1, kChannelSizeAt, 1, std::vector<std::uint8_t>(e.begin(), e.end()));
}

// Marks and fills the next slot as ChainImage::AddStamp does, and returns the address of the
// filler behind the stamp for SealAt. The record must still have a free slot.
std::size_t AppendedRecords::StampHistory(std::size_t h, const Stamp& when,
                                          std::uint8_t slotSize) {
  int used = 0;
  while (used < 8 && ((img[h + 5] >> used) & 1) == 0) ++used;
  img[h + 5] = static_cast<std::uint8_t>(img[h + 5] << 1);
  const auto st = PackStamp(when);
  const std::size_t slot = h + 6 + static_cast<std::size_t>(used) * slotSize;
  std::copy(st.begin(), st.end(), img.begin() + static_cast<long>(slot));
  return slot + 5;
}

Image Golden4633WithBuiltInSettings(const Stamp& when) {
  const Golden g = Golden4633();
  AppendedRecords e{g.image, g.endOfChain, g.lastHeader};
  e.Record(2, kGeneralSizeAt, 1, GeneralItem(k4633, kGoldenOrder, kGoldenSerial, 0x7B));
  e.Record(4, kTwoToneSizeAt, 1,
           TwoToneItem({1344, 1894, 1262, 1894, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}));
  e.Record(5, kSelcallSizeAt, 1, SelcallItem(k4633));
  // The golden image has two stamps already, so this one goes into slot 2 and the mask changes
  // from FCh to F8h.
  const std::size_t filler = e.StampHistory(g.historyAt, when);
  e.Record(7, kResponseSizeAt, 3, ResponseItems());
  e.End();
  // Comes after End, because the new records, their links and the stamp all count in the sum.
  SealAt(e.img, static_cast<std::uint16_t>(filler), 0x4633);
  return e.img;
}

// Each step spoils one thing in a golden image. Except in step 2 the image is sealed again, so its
// word sum is right and only the changed byte can give it away.
Image Broken4633(int step) {
  Golden g = Golden4633();
  Image& img = g.image;
  switch (step) {
    case 1: img[45] = 3; break;
    // Returned without a new seal, because here the word sum itself is what has to be wrong.
    case 2: img[30000] = 0xFE; return img;
    case 3: img[48] ^= 0x01; break;
    case 4: img[g.responseAt] = 8; break;
    default: throw std::logic_error("verification has steps 1 to 4");
  }
  SealAt(img, g.fillerAt, ModelId(g.model));
  return img;
}

PreIssue GoldenPreIssue(std::uint16_t base, int channelCount, const PreIssueTexts& texts,
                        std::uint8_t itemLen) {
  PreIssue p;
  p.base = base;
  p.itemLen = itemLen;
  p.image.assign(kImageSize, 0xFF);
  Image& img = p.image;
  const std::size_t B = base;
  // Bytes 43-47 must not name the record-chain layout.
  if (base == 0) {
    img[43] = 0x10;
    img[44] = 0x12;
    img[45] = 0x00;
  }
  // Pointer chain: P1 at B+8, P2 at P1+7, P3 at P2+2, P4 at P3 -> table T = P4.
  // Text chain: Q1 = P1, Q2 at Q1+1 -> text table U = Q2.
  Put16BE(img, B + 8, 0x0100);
  // In numbers, from the base: 8 holds 0100h, 0107h holds 0120h, 0122h holds 0130h and 0130h holds
  // 0300h, the channel table; 0101h holds 0200h, the text table. The pointers are stored without
  // the base, which must be added at each step.
  Put16BE(img, B + 0x107, 0x0120);
  Put16BE(img, B + 0x101, 0x0200);
  Put16BE(img, B + 0x122, 0x0130);
  Put16BE(img, B + 0x130, 0x0300);
  const std::uint16_t textPtr[5] = {0x0240, 0x0260, 0x0280, 0x02A0, 0x02C0};
  const std::string* textVal[5] = {&texts.order, &texts.id, &texts.title, &texts.version,
                                   &texts.heading};
  for (int i = 0; i < 5; ++i) {
    // The first text pointer stands two bytes into the text table. The first four texts have 32
    // bytes each before the next begins, room for 31 characters and the end mark.
    Put16BE(img, B + 0x200 + 2 + 2 * static_cast<std::size_t>(i), textPtr[i]);
    std::size_t at = B + textPtr[i];
    for (char ch : *textVal[i]) img.at(at++) = static_cast<std::uint8_t>(ch);
    img.at(at) = 0x04;
  }
  p.tableAt = static_cast<std::uint16_t>(0x0300 + base);
  // The item length stands in the byte just before the table. An item needs at least 9 bytes,
  // since the flags go to offsets 7 and 8.
  img[B + 0x2FF] = itemLen;
  for (int k = 0; k < channelCount; ++k) {
    PreIssueChannel c;
    c.number = static_cast<std::uint8_t>(k + 1);
    c.rxKHz = 2000 + 150u * static_cast<unsigned>(k);
    // Multiples of ten only, because BcdFrequency keeps just the tens digit of the hundredths.
    c.rxHund = static_cast<std::uint8_t>((k % 10) * 10);
    // Even k transmits on its receive frequency, written out in full; odd k has no transmit
    // frequency and gets three FFh bytes. As k % 4 also fixes whether k is even, flag cases 0 and
    // 2 come with transmit bytes and cases 1 and 3 without.
    c.txKHz = (k % 2 == 0) ? c.rxKHz : 0xFFFFFFFFu;
    c.txHund = c.rxHund;
    switch (k % 4) {
      case 0: c.flags7 = 0x12; c.flags8 = 0x83; break;  // two tone off; Tx, sideband 0
      case 1: c.flags7 = 0x90; c.flags8 = 0x84; break;  // emergency off, two tone on; selcall off, 00b
      case 2: c.flags7 = 0x00; c.flags8 = 0x01; break;  // both tone bits clear; receive only, 01b
      case 3: c.flags7 = 0x02; c.flags8 = 0x86; break;  // one tone bit; 10b leaves the default
    }
    p.channels.push_back(c);
    const std::size_t at = p.tableAt + static_cast<std::size_t>(k) * itemLen;
    // Equality is refused too, because one byte must remain behind the last item for the closing
    // FFh.
    if (at + itemLen >= kImageSize) throw std::logic_error("pre-issue table too long");
    for (std::size_t j = 0; j < itemLen; ++j) img[at + j] = 0x00;
    img[at] = c.number;
    const auto rx = BcdFrequency(c.rxKHz, c.rxHund);
    std::copy(rx.begin(), rx.end(), img.begin() + static_cast<long>(at + 1));
    if (c.txKHz == 0xFFFFFFFFu) {
      img[at + 4] = img[at + 5] = img[at + 6] = 0xFF;
    } else {
      const auto tx = BcdFrequency(c.txKHz, c.txHund);
      std::copy(tx.begin(), tx.end(), img.begin() + static_cast<long>(at + 4));
    }
    img[at + 7] = c.flags7;
    img[at + 8] = c.flags8;
  }
  // FFh stands where the next channel number would be and closes the table. Numbers start at 1, so
  // up to 254 channels stay distinct from it; with no channels the table is this byte alone.
  img.at(p.tableAt + static_cast<std::size_t>(channelCount) * itemLen) = 0xFF;
  return p;
}

}  // namespace golden
