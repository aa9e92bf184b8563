#include "promcore/image_decode.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/crt/crt.h"
#include "promcore/eprom_image.h"
#include "promcore/eprom_info.h"
#include "promcore/globals.h"
#include "promcore/image_verify.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"

namespace promcore {

DecodingContext DecodeContext;
std::string EpromIdText;

namespace {

// Copies the size bytes of an item out of the image (bytes past its end read FFh).
std::vector<std::uint8_t> ReadItem(std::uint32_t address, std::uint8_t size) {
  std::vector<std::uint8_t> item(size);
  for (std::uint8_t i = 0; i < size; ++i) item[i] = ImageByte(address + i);
  return item;
}

// A text of the image from address up to the next 04h (at most 35 characters kept), bounded
// by the image end.
std::string ImageText(std::uint32_t address) {
  std::string text;
  // Reading stops at the 04h, at the image end, or at the first character that no longer fits,
  // whichever comes first.
  for (std::uint32_t a = address; a < kImageEnd; ++a) {
    const std::uint8_t c = ImageByte(a);
    if (c == 0x04) break;
    if (text.size() < kIdentTextMax) text.push_back(static_cast<char>(c));
    else break;
  }
  return text;
}

// The node for the channel number in one list, found from the cursor or inserted behind it,
// with the default record and its number set.
ChannelNode* MergeNode(ChannelNode*& cursor, std::uint16_t number) {
  // The search starts at the cursor and moves it, so each list needs its own cursor. A channel
  // already in the list is reset to defaults first, so nothing of its old record survives;
  // channels the image lacks stay in the list.
  bool found = false;
  FindChannelPosition(static_cast<std::int16_t>(number), cursor, found);
  if (found)
    SetChannelDefaults(cursor->Record);
  else
    InsertChannelNode(cursor, 0);
  cursor->Record.ChannelNumber = number;
  return cursor;
}

void ShowIllegalRecord(std::uint16_t address) {
  crt::write("\x0C");
  crt::writeLn();
  crt::writeLn(std::string(72, '#'));
  crt::writeLn("illegal record\x07");
  crt::writeLn(std::string(72, '#'));
  std::string bytes;
  for (std::uint32_t i = 0; i < kRecordHeaderSize; ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02X", ImageByte(address + i));
    bytes += hex;
  }
  crt::writeLn(bytes);
}

void DecodeChain(DecodingContext& ctx) {
  const ImageHeader h = ReadImageHeader();
  std::uint16_t start = 0;
  if (!FindGenerationBlock(h.generationLength, SearchesDownward(h.format), start)) {
    crt::write("\x07");
    crt::writeLn("  ERROR in GENeration.. try again");
    return;
  }
  ChainWalk walk(start);
  std::uint16_t a = 0;
  RecordHeader rh;
  while (walk.Next(a, rh)) {
    const std::uint8_t s = ImageByte(rh.itemSizePointer);
    const std::uint32_t first = a + kRecordHeaderSize;
    // Items larger than the decoder knows (a record of a global configuration file may be
    // longer) give their known fields from their first bytes; the items are still s apart.
    auto items = [&](std::uint8_t max, int count, auto&& decode) {
      const std::uint8_t taken = s < max ? s : max;
      for (int k = 0; k < count; ++k) {
        const std::uint32_t at = first + static_cast<std::uint32_t>(k) * s;
        decode(ReadItem(at, taken), static_cast<std::uint16_t>(at));
      }
    };
    switch (rh.type) {
      case kIdentRecord:
        items(kIdentItemMax, rh.count, [&](const auto& it, std::uint16_t) { DecodeIdentItem(ctx, it); });
        break;
      case kChannelsRecord:
        items(kChannelItemMax, rh.count,
              [&](const auto& it, std::uint16_t at) { DecodeChannelItem(ctx, it, at); });
        break;
      case kGeneralRecord:
        items(kGeneralItemMax, rh.count, [&](const auto& it, std::uint16_t) { DecodeGeneralItem(ctx, it); });
        break;
      case kHistoryRecord:
        items(kHistorySlotMax, kHistorySlots,
              [&](const auto& it, std::uint16_t) { DecodeHistorySlot(ctx, it); });
        break;
      case kTwoToneRecord:
        if (!ctx.markDeleted)
          items(kTwoToneItemMax, rh.count, [&](const auto& it, std::uint16_t) { DecodeTwoToneItem(it); });
        break;
      case kSelcallRecord:
      case kSelnacRecord:
      case kSelcallResponseRecord:
      case kType50Record:
        break;
      default:
        ShowIllegalRecord(a);
        break;
    }
  }
}

}  // namespace

int DeletedChannelEntries() {
  // The entries of the radio type, and every entry CHANNEL ENTRY has recorded beyond them.
  return std::min<int>(std::max<int>(RadioLimits.MaxChannels, DeletedChannelCount),
                       kMaxDeletedChannels);
}

bool IsDeletedChannel(std::uint16_t number) {
  const int n = DeletedChannelEntries();
  for (int i = 1; i <= n; ++i)
    if (DeletedChannelTable[static_cast<std::size_t>(i)] == number) return true;
  return false;
}

void DecodeIdentItem(DecodingContext& ctx, std::span<const std::uint8_t> item) {
  std::size_t p = 0;
  // p runs on through all the texts. Characters beyond the limit are dropped but still stepped
  // over, so the next text starts behind its own 04h; once the item is used up, the remaining
  // texts are empty.
  for (std::size_t t = 0; t < ctx.identTexts.size(); ++t) {
    std::string text;
    while (p < item.size() && item[p] != 0x04) {
      if (text.size() < kIdentTextMax) text.push_back(static_cast<char>(item[p]));
      ++p;
    }
    if (p < item.size()) ++p;  // behind the 04h
    ctx.identTexts[t] = text;
  }
  EpromIdText = ctx.identTexts[1];
  const std::uint8_t kind = item.size() > 138 ? item[138] : 0xFF;
  ctx.radioKind = kind == 3 ? "Land Mobile" : kind == 2 ? "Marine Mobile" : "UNKNOWN radio type ";
}

void DecodeChannelItem(DecodingContext& ctx, std::span<const std::uint8_t> item,
                       std::uint16_t itemAddress) {
  if (!ChannelItemValid(item)) return;
  const bool big = IsBigModel();
  const std::uint16_t number = ChannelItemNumber(item, big);
  if (ctx.markDeleted) {
    if (IsDeletedChannel(number)) {
      // Clearing bit 7 turns 85h into 05h and leaves the other bits alone. It only changes a 1 to
      // a 0, which an EPROM accepts without being erased.
      const auto cleared = static_cast<std::uint8_t>(ImageByte(itemAddress) & 0x7F);
      WriteImageBytes(itemAddress, &cleared, 1, false);
    }
    return;
  }
  ChannelNode* copy = MergeNode(ctx.copyCursor, number);
  ChannelNode* work = MergeNode(ctx.workCursor, number);
  // The record is decoded once and then copied, so both lists start out equal for this channel. If
  // a number occurs twice in the image, the later item wins.
  DecodeChannelItemInto(item, big, work->Record);
  copy->Record = work->Record;
}

void DecodeGeneralItem(DecodingContext& ctx, std::span<const std::uint8_t> item) {
  GeneralPresent = true;
  if (ctx.markDeleted) return;
  auto at = [&](std::size_t i) { return i < item.size() ? item[i] : std::uint8_t{0xFF}; };
  ctx.orderText.clear();
  for (std::size_t i = 0; i < 20; ++i) ctx.orderText.push_back(static_cast<char>(at(i)));
  ctx.serialText.clear();
  for (std::size_t i = 20; i < 30; ++i) ctx.serialText.push_back(static_cast<char>(at(i)));
  EpromOrderNumber = ctx.orderText;
  EpromSerialNumber = ctx.serialText;
  const std::uint8_t f = at(kGeneralFlagsAt);
  OptionSN = (f & 0x01) == 0;
  OptionH = (f & 0x02) == 0;
  OrderCodeFlagD = (f & 0x20) == 0;
  switch ((f >> 2) & 3) {
    case 3: OrderCodeFlagA = true; OrderCodeFlagB = false; OrderCodeFlagC = false; break;
    case 2: OrderCodeFlagA = false; OrderCodeFlagB = true; OrderCodeFlagC = false; break;
    case 1: OrderCodeFlagA = false; OrderCodeFlagB = false; OrderCodeFlagC = true; break;
    default: break;
  }
}

void DecodeHistorySlot(DecodingContext& ctx, std::span<const std::uint8_t> slot) {
  if (slot.size() < 5 || slot[0] == 0xFF) return;
  if (ctx.historyCount == kHistoryTableSize) {
    // The table is full: the oldest entry gives way, so the newest stamps are always there.
    std::rotate(ctx.history.begin(), ctx.history.begin() + 1, ctx.history.end());
    --ctx.historyCount;
    ++ctx.historyFirst;
  }
  ctx.history[static_cast<std::size_t>(ctx.historyCount++)] =
      FormatHistoryEntry(UnpackTimeStamp(slot.first(5)));
}

void DecodeTwoToneItem(std::span<const std::uint8_t> item) {
  for (std::size_t i = 0; i < 8; ++i) {
    // The high byte comes first: 05h 40h gives 1344. Bytes missing from a short item read as FFh,
    // so a pair value wholly absent becomes FFFFh, unset.
    const std::uint8_t hi = 2 * i < item.size() ? item[2 * i] : 0xFF;
    const std::uint8_t lo = 2 * i + 1 < item.size() ? item[2 * i + 1] : 0xFF;
    TwoTonePairs[i] = static_cast<std::uint16_t>(hi << 8 | lo);
  }
}

bool DecodePreIssueImage(DecodingContext& ctx) {
  // FFh in byte 8 moves the whole layout up by 4000h, and each pointer gets the same base: a
  // stored 0123h then leads to 4123h.
  const std::uint32_t base = ImageByte(8) == 0xFF ? 0x4000 : 0;
  // A pointer of the older layout: the word at address, plus the base. False for FFFFh and
  // for a word that does not lie in the image.
  auto link = [&](std::uint32_t address, std::uint32_t& value) {
    if (!InImage(address, 2)) return false;
    const std::uint16_t w = ImageWord(address);
    if (w == 0xFFFF) return false;
    value = w + base;
    return true;
  };
  std::uint32_t p1 = 0, p2 = 0, p3 = 0, t = 0, u = 0;
  // The order matters, as each link supplies the address for the next and the first failure stops
  // the chain. It ends at t, the channel table, while u is the table of text pointers.
  if (!link(base + 8, p1) || !link(p1 + 7, p2) || !link(p2 + 2, p3) || !link(p3, t)) return false;
  if (!link(p1 + 1, u) || u == 0xFFFF) return false;
  // The item length is the byte just before the table; with t = 0 the unsigned t - 1 would wrap
  // around.
  if (t == 0 || !InImage(t - 1, 1)) return false;
  const std::uint8_t len = ImageByte(t - 1);
  if (len > 16) return false;

  auto text = [&](std::uint32_t slot) -> std::string {
    if (!InImage(u + slot, 2)) return {};
    return ImageText(ImageWord(u + slot) + base);
  };
  std::string order = text(2);
  if (order == "1") order.clear();
  ctx.orderText = order;
  EpromIdText = text(4);
  ctx.identTexts[1] = EpromIdText;
  ctx.identTexts[2] = text(6);
  std::string version = text(8);
  if (version == "V2.10 3/2/1987") version[3] = '2';
  ctx.identTexts[3] = version;
  ctx.identTexts[0] = text(10);
  ctx.identTexts[5].clear();

  for (int decoded = 0;; ++decoded) {
    const std::uint32_t at = t + static_cast<std::uint32_t>(decoded) * len;
    if (!InImage(at, 9)) return false;
    if (ImageByte(at) == 0xFF) break;
    // The low seven bits are the channel number. This layout fills the working list only;
    // EpromCopyList receives nothing from it.
    ChannelNode* n = MergeNode(ctx.workCursor, ImageByte(at) & 0x7F);
    ChannelRecord& r = n->Record;
    BcdToFrequency(ImageByte(at + 1), ImageByte(at + 2), ImageByte(at + 3), r.RxKHz,
                   r.RxHundredths);
    BcdToFrequency(ImageByte(at + 4), ImageByte(at + 5), ImageByte(at + 6), r.TxKHz,
                   r.TxHundredths);
    const std::uint8_t f7 = ImageByte(at + 7);
    const std::uint8_t f8 = ImageByte(at + 8);
    r.EmergencyOff = static_cast<std::uint8_t>(f7 >> 7);
    const bool tone4 = (f7 & 0x10) != 0;
    const bool tone1 = (f7 & 0x02) != 0;
    // Bits 4 and 1 are judged together: both set (12h) turns two-tone off, both clear selects pair
    // 1, and a single set bit leaves the pair at its default.
    r.TwoToneOff = (tone4 && tone1) ? 1 : 0;
    if (!tone4 && !tone1) r.TonePair = 1;
    r.TxEnabled = static_cast<std::uint8_t>(f8 >> 7);
    r.SelcallOff = static_cast<std::uint8_t>((f8 >> 2) & 1);
    // Codes 3, 0 and 1 become 0, 1 and 2; code 2 keeps the default. For f8 = 84h the transmitter
    // is enabled, SelcallOff is 1 and Sideband is 1.
    switch (f8 & 3) {
      case 3: r.Sideband = 0; break;
      case 0: r.Sideband = 1; break;
      case 1: r.Sideband = 2; break;
      default: break;
    }
    if (decoded + 1 == 100) return false;  // a table of more than 99 items
  }
  return true;
}

void DecodeEpromImage(bool ShowInfo, bool MarkDeleted, bool& ChainLayout) {
  ChainLayout = true;
  if (ShowInfo) {
    ClearScreen();
    WriteAt(" Reading and Decoding EPROM data. ", 19, 11, true);
    WriteAt("         Please Wait....          ", 19, 12, true);
  }
  DecodingContext& ctx = DecodeContext;
  ctx = DecodingContext{};
  ctx.markDeleted = MarkDeleted;
  ctx.workCursor = WorkingList;
  ctx.copyCursor = EpromCopyList;
  if (!MarkDeleted) {
    EpromOrderNumber.clear();
    EpromSerialNumber.clear();
  }

  if (IsChainLayout(ImageByte(44))) {
    DecodeChain(ctx);
  } else if (DecodePreIssueImage(ctx)) {
    ChainLayout = false;
    ctx.radioKind.clear();
    ctx.serialText.clear();
    ctx.identTexts[4].clear();
    ctx.historyCount = 0;
    ctx.historyFirst = 0;
  } else {
    ClearScreen();
    AlertBeep();
    AlertBeep();
    WriteAt("                    File Corrupted !                      ", 8, 11, true);
    WriteAt(" Not able to decode this EPROM. Hit any key to continue...", 8, 12, true);
    WaitAnyKey();
    return;
  }

  if (ShowInfo) ShowEpromInformation(ctx);
  EpromVersion = ctx.identTexts[3].substr(0, 6);
  SortChannelList(EpromCopyList);
  SortChannelList(WorkingList);
  static const char* const names[] = {"PROMFILE.30", "PROMFILE.30S", "PROMFILE.30B",
                                      "PROMFILE.33", "PROMFILE.33S"};
  if (RadioType < 5) ChannelFileName = names[RadioType];
}

}  // namespace promcore
