/*
 * Appends the records that bring the in-memory EPROM image up to date, then hands the image on for
 * programming. ProgramEprom takes a snapshot, picks the channels that differ from the EPROM copy
 * and sends one Encoder through a checking AppendSink and a second through a writing one. Each run
 * works on its own EncoderState copied from the globals, which are updated after the second run.
 * GlobalConfigReplay links the two runs: the first records what it read and the second gets the
 * same answers in the same order. The filler comes last, because it depends on the sum of all the
 * bytes written before it. Later failures put the snapshot back, so a half-extended image is not
 * kept.
 */
#include "promcore/program_eprom.h"

#include <algorithm>
#include <bitset>
#include <vector>

#include "platform/dos/clock.h"
#include "promcore/eprom_device.h"
#include "promcore/global_config.h"
#include "promcore/globals.h"
#include "promcore/image_decode.h"
#include "promcore/image_verify.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"

namespace promcore {

// Both hooks may stay null: then no file is chosen, each configuration record counts as not found
// and the built-in bytes are used.
GlobalConfigChooser ChooseGlobalConfigFile = nullptr;
GlobalConfigReader ReadGlobalConfig = nullptr;

namespace {

constexpr std::size_t kItemBufferSize = 512;  // room for 30 bytes of numbers and 255 of data

// ---- Where the bytes of one run go ----------------------------------------------------

// The writers run twice: first as a check that writes nothing and only notes whether every
// byte would land in unprogrammed space inside the image (new bytes must be FFh, links and
// masks may only clear bits), then for real.
class AppendSink {
 public:
  explicit AppendSink(bool commit) : commit_(commit) {}
  // Only a check run can turn this false. The real run is judged by OverwriteFlag in ProgramEprom
  // instead.
  bool ok() const { return ok_; }

  // New bytes of a record.
  void Append(std::uint32_t at, const std::uint8_t* b, std::size_t n, bool check = false) {
    if (!commit_) {
      // Only the old content matters here: a byte that is not FFh is taken as already programmed,
      // even if it equals the new one.
      Require(at, n, [&](std::size_t, std::uint8_t old) { return old == 0xFF; });
      return;
    }
    WriteImageBytes(at, b, n, check);
  }
  // Space kept free for later stamps.
  void Reserve(std::uint32_t at, std::size_t n) {
    // The real run writes nothing here, so the bytes stay FFh until a later stamp fills them.
    if (!commit_) Require(at, n, [&](std::size_t, std::uint8_t old) { return old == 0xFF; });
  }
  // Bytes already in the image that change by clearing bits only.
  void Patch(std::uint32_t at, const std::uint8_t* b, std::size_t n) {
    if (!commit_) {
      // The test finds bits that are set in the new byte but already cleared in the old one. FEh
      // to FCh passes (FCh & 01h is 0), while F0h to 0Fh fails (0Fh & 0Fh is 0Fh). A header
      // appended earlier in the same check run still reads as FFh, since nothing was written.
      Require(at, n, [&](std::size_t i, std::uint8_t old) { return (b[i] & ~old) == 0; });
      return;
    }
    WriteImageBytes(at, b, n, false);
  }

 private:
  template <class Fits>
  void Require(std::uint32_t at, std::size_t n, Fits fits) {
    // The range is tested first so that no byte outside the image is read. One failure is enough:
    // nothing sets the flag back to true.
    if (!InImage(at, static_cast<std::uint32_t>(n))) {
      ok_ = false;
      return;
    }
    for (std::size_t i = 0; i < n; ++i)
      if (!fits(i, ImageByte(at + static_cast<std::uint32_t>(i)))) ok_ = false;
  }

  bool commit_;
  bool ok_ = true;
};

// The global configuration records asked for in one run: read during the check (so that each
// error box shows once, in order) and replayed when the records are written.
class GlobalConfigReplay {
 public:
  struct Result {
    bool found = false;
    std::uint8_t L = 0;
    std::vector<std::uint8_t> item;
  };
  // During a replay, id and start are ignored and the nth call gets the nth stored result, so both
  // runs must make the same calls in the same order. In the check run the returned reference holds
  // only until the next Read, because push_back may move the results.
  Result& Read(std::uint8_t id, std::uint8_t start, bool replay) {
    if (!replay) {
      Result r;
      r.item.assign(kItemBufferSize, 0);
      if (ReadGlobalConfig != nullptr) r.found = ReadGlobalConfig(id, start, r.item, r.L);
      results_.push_back(std::move(r));
    }
    return results_.at(next_++);
  }
  void Rewind() { next_ = 0; }

 private:
  std::vector<Result> results_;
  std::size_t next_ = 0;
};

// A run's private copy of the layout globals, so the check run can advance addresses and choose
// pointers without a trace. The addresses are 32 bits wide, so running past the 16-bit range is
// seen as out of the image and does not wrap to its start.
struct EncoderState {
  std::array<RecordDescriptor, kRecordTypeCount> desc;
  std::uint32_t writeAddress = 0;
  std::uint32_t lastHeader = 0;
  std::bitset<kRecordTypeCount> resolved;  // item-size pointer chosen in this run
};

RecordDescriptor& Desc(EncoderState& st, EpromRecordType t) {
  return st.desc[static_cast<std::size_t>(DescriptorIndex(t))];
}

// An image byte that holds value and never changes again: the bytes in front of the record
// chain, then the items of the records that are never rewritten.
bool FindItemSizeByte(std::uint8_t value, std::uint16_t& pointer) {
  // A record header holds no item size, only the address of a byte whose value is that size. A new
  // record therefore needs such a byte to exist somewhere already, and the first match is taken.
  for (std::uint32_t a = 0; a < ImageChainStart; ++a)
    if (ImageByte(a) == value) {
      pointer = static_cast<std::uint16_t>(a);
      return true;
    }
  ChainWalk walk(ImageChainStart);
  std::uint16_t at = 0;
  RecordHeader h;
  while (walk.Next(at, h)) {
    // Channel items can be marked invalid and history slots are stamped later. A pointer into
    // either could end up at a changed value and alter the apparent length of a record.
    if (h.type == kChannelsRecord || h.type == kHistoryRecord || !IsKnownRecordType(h.type))
      continue;
    const std::uint32_t body = RecordBodySize(h.type, h.count, ImageByte(h.itemSizePointer));
    for (std::uint32_t i = 0; i < body; ++i)
      if (ImageByte(at + kRecordHeaderSize + i) == value) {
        pointer = static_cast<std::uint16_t>(at + kRecordHeaderSize + i);
        return true;
      }
  }
  return false;
}

// The order or serial number a general record carries: the operator's when he entered one,
// else the EPROM's own (the placeholder dashes and an empty entry are no number of his).
const std::string& NumberToProgram(const std::string& entered, const std::string& eproms) {
  const bool own = entered.find_first_not_of("- ") != std::string::npos;
  // An entry of "----" with an EPROM number of "12345" gives "12345"; with no number in the EPROM
  // it gives "----" unchanged.
  return own || eproms.empty() ? entered : eproms;
}

// Serves for one run and keeps references to the state, sink, replay and channel list, which must
// all outlive it. Every write goes through the sink, so the same code both checks and writes.
class Encoder {
 public:
  // toProgram: the channels of the WorkingList that need an item, in list order.
  Encoder(EncoderState& st, AppendSink& sink, GlobalConfigReplay& gcf, bool replay,
          const std::vector<const ChannelNode*>& toProgram)
      : st_(st), sink_(sink), gcf_(gcf), replay_(replay), big_(IsBigModel()),
        toProgram_(toProgram) {}

  // False once no byte for a needed item size was found. ProgramEprom uses it to tell an
  // unsupported layout from a full EPROM.
  bool layoutFound() const { return layoutFound_; }

  // Everything one run appends, in order: channel records, general, two tone, selcall and
  // selnac, the history stamp, selcall response and the end record.
  void AppendRecords() {
    RecordDescriptor& chan = Desc(st_, kChannelsRecord);
    // Channels, at most 255 items to a record.
    std::size_t from = 0;
    while (from < toProgram_.size()) {
      // The count field of a header is one byte: 300 channels become a record of 255 items and one
      // of 45.
      const std::size_t n = std::min<std::size_t>(toProgram_.size() - from, 255);
      chan.count = static_cast<std::uint8_t>(n);
      if (!Resolve(chan, kChannelItemSize)) return;
      WriteRecordHeader(chan);
      for (std::size_t k = from; k < from + n; ++k) {
        const auto item = EncodeChannelItem(toProgram_[k]);
        Append(item.data(), item.size());
      }
      from += n;
    }
    // An image without a general record gets the whole set of settings, as does a run that uses a
    // global configuration file. Otherwise a changed general or two tone setting appends just its
    // own record.
    const bool settings = !GeneralPresent || GlobalConfigInUse;
    if (!GeneralPresent || ConfigChanged || GlobalConfigInUse) WriteGeneralRecord();
    if (!GeneralPresent || TwoToneChanged || GlobalConfigInUse) WriteTwoToneRecord();
    if (settings) {
      WriteSelcallRecord();
      // There are no built-in selnac bytes, so without a record in the file, or with a length of
      // 0, none is written.
      const auto& r6 = gcf_.Read(6, 1, replay_);
      const std::uint8_t L = r6.found ? r6.L : 0;
      if (L != 0) WriteSelnacRecord(r6, L);
    }
    WriteHistoryStamp(Desc(st_, kHistoryRecord));
    if (settings) {
      // Record 7 is read here for its length and again in WriteSelcallResponseRecord for its
      // bytes. Both reads are stored, so neither can be dropped for one run alone.
      const auto& len7 = gcf_.Read(7, 1, replay_);
      const std::uint8_t L = len7.found ? len7.L : 6;
      WriteSelcallResponseRecord(L);
    }
    // The end record is a channels record with a single item, so it shares the channel descriptor
    // and replaces the count left by the last block of channels.
    chan.count = 1;
    if (!Resolve(chan, kChannelItemSize)) return;
    WriteRecordHeader(chan);
    WriteEndItem();
  }

 private:
  // True when a record of the global configuration file with the ID can go into this image:
  // some byte of the image holds the item size it needs. Otherwise the check run shows the
  // file's error box, and both runs take the built-in bytes instead.
  bool Usable(GlobalConfigReplay::Result& r, EpromRecordType type, std::uint8_t id) {
    if (!r.found) return false;
    if (replay_) return true;  // the check run has decided
    const RecordDescriptor& d = Desc(st_, type);
    const auto i = static_cast<std::size_t>(DescriptorIndex(type));
    std::uint16_t p = 0;
    // These are the same two ways that Resolve tries, so a record accepted here will also get its
    // pointer there.
    const bool fits = ((d.present || st_.resolved.test(i)) && d.itemSizePointer < kImageEnd &&
                       ImageByte(d.itemSizePointer) == r.L) ||
                      FindItemSizeByte(r.L, p);
    if (fits) return true;
    // This changes the stored result itself, which is why r is not const: the replay then sees the
    // record as not found and takes the built-in bytes too.
    r.found = false;
    ShowGlobalConfigRecordError(id, " This EPROM holds no item size of " + std::to_string(r.L) +
                                        " bytes for its length. ");
    return false;
  }

  // Chooses the item-size pointer of a record about to be written: the one of the record of
  // that type in the image when its byte holds the size, else a stable byte holding it.
  bool Resolve(RecordDescriptor& d, std::uint8_t size) {
    const auto i = static_cast<std::size_t>(DescriptorIndex(d.type));
    // The byte is read again each time because a record of the same type may now need another
    // size. The descriptor's pointer counts only if it came from the image or was chosen earlier
    // in this run.
    if ((d.present || st_.resolved.test(i)) && d.itemSizePointer < kImageEnd &&
        ImageByte(d.itemSizePointer) == size) {
      d.itemSize = size;
      return true;
    }
    std::uint16_t p = 0;
    if (!FindItemSizeByte(size, p)) {
      layoutFound_ = false;
      return false;
    }
    d.itemSizePointer = p;
    d.itemSize = size;
    st_.resolved.set(i);
    return true;
  }

  // The address advances in the check run as well, so each later record is tested at the place it
  // would really take.
  void Append(const std::uint8_t* b, std::size_t n, bool check = false) {
    sink_.Append(st_.writeAddress, b, n, check);
    st_.writeAddress += static_cast<std::uint32_t>(n);
  }

  void WriteRecordHeader(RecordDescriptor& d) {
    // The link goes into the previous header, high byte first: a record at 1A40h is linked as 1Ah,
    // 40h. This must happen before lastHeader moves on to the new record.
    const std::uint8_t link[2] = {static_cast<std::uint8_t>(st_.writeAddress >> 8),
                                  static_cast<std::uint8_t>(st_.writeAddress & 0xFF)};
    sink_.Patch(st_.lastHeader + 1, link, 2);
    st_.lastHeader = st_.writeAddress;
    // The history stamp finds its mask and slots through this address, so it has to be set even in
    // the check run.
    d.address = static_cast<std::uint16_t>(st_.writeAddress);
    d.present = true;
    RecordHeader h;
    h.type = d.type;
    h.next = kNoNextRecord;
    h.itemSizePointer = d.itemSizePointer;
    h.count = d.count;
    const auto bytes = EncodeRecordHeader(h);
    Append(bytes.data(), bytes.size());
  }

  // length is the number of bytes appended, while itemSize is the value the header's pointer must
  // lead to. They are equal for records of one item and differ for lists of two-byte items. If no
  // size byte is found, neither header nor item is written.
  void WriteSettings(EpromRecordType type, std::uint8_t count, const std::uint8_t* item,
                     std::uint8_t length, std::uint8_t itemSize, bool check = false) {
    RecordDescriptor& d = Desc(st_, type);
    d.count = count;
    if (!Resolve(d, itemSize)) return;
    WriteRecordHeader(d);
    Append(item, length, check);
  }

  void WriteGeneralRecord() {
    // Filled with FFh so that bytes nobody sets stay unprogrammed.
    std::vector<std::uint8_t> item(kItemBufferSize, 0xFF);
    const auto base = GeneralItemBytes(NumberToProgram(OrderNumber, EpromOrderNumber),
                                       NumberToProgram(SerialNumber, EpromSerialNumber),
                                       GeneralOptionFlags(OptionSN, OptionH, OrderCodeFlagB,
                                                          OrderCodeFlagC, OrderCodeFlagD));
    std::copy(base.begin(), base.end(), item.begin());
    std::uint8_t length = GeneralItemSize(big_);
    // Position 31 counts from one and is offset 30 in the buffer. The first 30 bytes always come
    // from GeneralItemBytes, so the file cannot replace the order and serial numbers.
    auto& r = gcf_.Read(2, 31, replay_);
    if (Usable(r, kGeneralRecord, 2)) {
      std::copy(r.item.begin() + 30, r.item.end(), item.begin() + 30);
      length = r.L;
    }
    WriteSettings(kGeneralRecord, 1, item.data(), length, length);
  }

  void WriteTwoToneRecord() {
    std::vector<std::uint8_t> item(kItemBufferSize, 0xFF);
    const auto base = TwoToneItemBytes(TwoTonePairs);
    std::copy(base.begin(), base.end(), item.begin());
    std::uint8_t length = kTwoToneItemSize;
    // Split like the general record: the first 16 bytes come from TwoTonePairs and the file
    // supplies the rest from position 17 on.
    auto& r = gcf_.Read(4, 17, replay_);
    if (Usable(r, kTwoToneRecord, 4)) {
      std::copy(r.item.begin() + 16, r.item.end(), item.begin() + 16);
      length = r.L;
    }
    WriteSettings(kTwoToneRecord, 1, item.data(), length, length);
  }

  void WriteSelcallRecord() {
    auto& r = gcf_.Read(5, 1, replay_);
    if (Usable(r, kSelcallRecord, 5)) {
      WriteSettings(kSelcallRecord, 1, r.item.data(), r.L, r.L);
      return;
    }
    const auto item = SelcallItemBytes();
    const std::uint8_t length = SelcallItemSize(big_);
    WriteSettings(kSelcallRecord, 1, item.data(), length, length);
  }

  void WriteSelnacRecord(const GlobalConfigReplay::Result& r6, std::uint8_t L) {
    // The items are two bytes each, so an L of 12 gives a count of 6. The size byte to look for is
    // 2 and not L, so Usable is not asked.
    WriteSettings(kSelnacRecord, static_cast<std::uint8_t>(L / 2), r6.item.data(), L, 2, true);
  }

  void WriteSelcallResponseRecord(std::uint8_t L) {
    const auto& r = gcf_.Read(7, 1, replay_);
    const auto builtIn = SelcallResponseBytes();
    if (r.found)
      WriteSettings(kSelcallResponseRecord, static_cast<std::uint8_t>(L / 2), r.item.data(),
                    r.L, 2);
    else
      WriteSettings(kSelcallResponseRecord, static_cast<std::uint8_t>(L / 2), builtIn.data(),
                    static_cast<std::uint8_t>(builtIn.size()), 2);
  }

  // Stamps the next free slot of the current history record, or starts a new record when that one
  // is full, absent or has a slot size out of range. The mask in the header's count byte tells
  // which slots are used.
  void WriteHistoryStamp(RecordDescriptor& d) {
    const bool usable = d.present && d.itemSize >= kMinHistorySlotSize &&
                        d.itemSize <= kHistorySlotMax;
    // An unusable record is treated like a full one, so both cases take the branch that appends a
    // new record.
    int k = usable ? UsedHistorySlots(d.count) : kHistorySlots;
    if (k == kHistorySlots) {
      // A new record with eight empty slots.
      const bool keep = usable && ImageByte(d.itemSizePointer) == d.itemSize;
      // The larger slot size is tried first and the minimum is the fallback. Only when the image
      // holds neither value does the run fail for its layout.
      if (!keep) {
        std::uint16_t p = 0;
        std::uint8_t size = kHistorySlotMax;
        if (!FindItemSizeByte(size, p)) {
          size = kMinHistorySlotSize;
          if (!FindItemSizeByte(size, p)) {
            layoutFound_ = false;
            return;
          }
        }
        d.itemSizePointer = p;
        d.itemSize = size;
      }
      // FFh means that all eight slots are free. The header is written with this value and the
      // mask is patched below, as for an older record.
      d.count = 0xFF;
      k = 0;
      WriteRecordHeader(d);
      sink_.Reserve(st_.writeAddress, static_cast<std::size_t>(kHistorySlots) * d.itemSize);
      st_.writeAddress += static_cast<std::uint32_t>(kHistorySlots) * d.itemSize;
    }
    // Each stamp shifts in one more 0 from the right: FFh, FEh, FCh and so on to 00h. Only bits
    // are cleared, so the byte can be changed in place.
    d.count = static_cast<std::uint8_t>(d.count << 1);
    sink_.Patch(d.address + 5u, &d.count, 1);
    const PackedTimeStamp stamp = PackTimeStamp(dos::clock().now());
    // The stamp and, behind it, the two bytes the filler goes into.
    const std::uint8_t slot[7] = {stamp[0], stamp[1], stamp[2], stamp[3], stamp[4], 0xFF, 0xFF};
    // Goes straight to the sink with its own address, because the slot lies in an older record or
    // in space that writeAddress has already passed.
    sink_.Append(d.address + kRecordHeaderSize + static_cast<std::uint32_t>(k) * d.itemSize, slot,
                 sizeof slot);
  }

  void WriteEndItem() {
    const auto item = EndItemBytes();
    Append(item.data(), item.size(), true);
  }

  EncoderState& st_;
  AppendSink& sink_;
  GlobalConfigReplay& gcf_;
  bool replay_;
  bool big_;
  const std::vector<const ChannelNode*>& toProgram_;
  bool layoutFound_ = true;
};

// What a failed run puts back.
struct Snapshot {
  std::vector<std::uint8_t> image;
  std::array<RecordDescriptor, kRecordTypeCount> desc;
  std::uint16_t writeAddress = 0;
  std::uint16_t lastHeader = 0;
  std::uint16_t sum = 0;
};

Snapshot TakeSnapshot() {
  Snapshot s;
  s.image.assign(ImageBuffer, ImageBuffer + kImageEnd);
  s.desc = RecordDescriptors;
  s.writeAddress = ImageWriteAddress;
  s.lastHeader = LastRecordHeader;
  s.sum = ImageSum;
  return s;
}

// Flags such as ImageLoaded and Failed are not part of the snapshot; the callers set them on their
// own.
void Restore(const Snapshot& s) {
  std::copy(s.image.begin(), s.image.end(), ImageBuffer);
  RecordDescriptors = s.desc;
  ImageWriteAddress = s.writeAddress;
  LastRecordHeader = s.lastHeader;
  ImageSum = s.sum;
}

// No pointer counts as resolved at the start, so only records present in the image lend theirs.
EncoderState CurrentState() {
  EncoderState st;
  st.desc = RecordDescriptors;
  st.writeAddress = ImageWriteAddress;
  st.lastHeader = LastRecordHeader;
  return st;
}

// Returns without waiting for the key it asks for; the caller does that with WaitAnyKey.
void ShowEpromFull() {
  AlertBeep();
  ClearScreen();
  WriteAt("      EPROM FULL !  No channels added.   ", 15, 12, true);
  WriteAt("           Hit any key to continue.      ", 15, 13, true);
}

void ShowNoItemSize() {
  AlertBeep();
  ClearScreen();
  WriteAt(" EPROM layout not supported !  No channels added. ", 15, 12, true);
  WriteAt("           Hit any key to continue.      ", 15, 13, true);
}

}  // namespace

// ---- Channels -------------------------------------------------------------------------

ChannelItemBytes EncodeChannelItem(const ChannelNode* node) {
  return EncodeChannelItemBytes(node->Record, IsBigModel(), RadioType == 0);
}

bool ChannelUnchanged(const ChannelRecord& a, const ChannelRecord& b) {
  ChannelRecord x = a;
  ChannelRecord y = b;
  // These two fields are blanked in both copies so that a difference in them alone does not cause
  // the channel to be programmed again.
  x.FillWord = y.FillWord = 0;
  x.BcdFrequencies = y.BcdFrequencies = 0;
  return x == y;
}

bool ChannelNeedsProgramming(std::uint16_t number) {
  // A deleted channel that is back in the list has had its old items marked invalid.
  if (ChannelsDeleted && IsDeletedChannel(number)) return true;
  ChannelNode* copy = EpromCopyList;
  bool found = false;
  FindChannelPosition(static_cast<std::int16_t>(number), copy, found);
  if (!found) return true;
  ChannelNode* work = WorkingList;
  FindChannelPosition(static_cast<std::int16_t>(number), work, found);
  if (!found) {
    ClearScreen();
    HomeCursor();
    WriteAt("Error in linked list search has occured or incorrect chan nbr !", 1, 1, false);
    WaitForReturn();
  }
  return !ChannelUnchanged(work->Record, copy->Record);
}

// The pointers lead into the WorkingList, so its nodes must stay in place while the result is in
// use.
std::vector<const ChannelNode*> ChannelsToProgram() {
  std::vector<const ChannelNode*> out;
  // Deleted numbers, looked up once per channel.
  std::vector<bool> deleted;
  if (ChannelsDeleted) {
    // One flag for every possible 16-bit number, so any channel number is a valid index. The
    // deleted table itself is read from entry 1.
    deleted.assign(0x10000, false);
    const int n = DeletedChannelEntries();
    for (int i = 1; i <= n; ++i) deleted[DeletedChannelTable[static_cast<std::size_t>(i)]] = true;
  }
  // Both lists are in ascending order of channel number: one walk through them together.
  const ChannelNode* copy = EpromCopyList->Next;
  std::uint16_t last = 0;
  for (const ChannelNode* w = WorkingList->Next; w != nullptr; w = w->Next) {
    const std::uint16_t number = w->Record.ChannelNumber;
    // Equal numbers do not count as out of order: copy is not moved past a match, so a repeated
    // number is compared with the same EPROM channel.
    if (number < last) {
      // Not in order after all: every channel searched for on its own.
      out.clear();
      for (const ChannelNode* p = WorkingList->Next; p != nullptr; p = p->Next)
        if (ChannelNeedsProgramming(p->Record.ChannelNumber)) out.push_back(p);
      return out;
    }
    last = number;
    while (copy != nullptr && copy->Record.ChannelNumber < number) copy = copy->Next;
    // With 3 and 7 in the working list and 3, 5 and 9 in the EPROM, 3 is compared by content; copy
    // then passes 5 and stops at 9, so 7 counts as new.
    const bool inEprom = copy != nullptr && copy->Record.ChannelNumber == number;
    if (!inEprom || (!deleted.empty() && deleted[number]) ||
        !ChannelUnchanged(w->Record, copy->Record))
      out.push_back(w);
  }
  return out;
}

int CountChannelsToProgram() { return static_cast<int>(ChannelsToProgram().size()); }

// ---- History and filler ---------------------------------------------------------------

int UsedHistorySlots(std::uint8_t mask) {
  int shifts = 0;
  while (mask != 0) {
    mask = static_cast<std::uint8_t>(mask << 1);
    ++shifts;
  }
  return 8 - shifts;
}

// Replaces the sum with the filler that brings the image's word sum to ModelIdWord. The sum must
// have been taken while the filler bytes were FFFFh, hence the FFFFh added back. With an ID of
// 1234h and a sum of 1000h the filler is 0233h, and 1000h - FFFFh + 0233h is 1234h in 16 bits.
void ComputeFiller(std::uint16_t& sum) {
  sum = static_cast<std::uint16_t>(RadioLimits.ModelIdWord - sum + 0xFFFF);
}

void WriteFiller(const RecordDescriptor& history, std::uint16_t filler) {
  // The last stamped slot, so at least one must be in use: an untouched mask of FFh would give -1.
  // The filler follows the five stamp bytes.
  const int k = UsedHistorySlots(history.count) - 1;
  const std::uint32_t a = history.address + kRecordHeaderSize +
                          static_cast<std::uint32_t>(k) * history.itemSize + 5;
  // At an odd address the two bytes fall into different words, the first as a low half and the
  // second as a high half. Swapping them keeps their contribution to the sum equal to the filler.
  if (a % 2 == 1) filler = static_cast<std::uint16_t>((filler << 8) | (filler >> 8));
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(filler >> 8),
                                 static_cast<std::uint8_t>(filler & 0xFF)};
  WriteImageBytes(a, bytes, 2, false);
}

// ---- PROGRAM EPROM --------------------------------------------------------------------

void ProgramEprom(bool& Failed) {
  if (Failed) return;
  ShowTitle(" PROGRAM EPROM");
  FileOperationMode = 2;
  CheckMemoryOverrun();
  if (ChooseGlobalConfigFile != nullptr) ChooseGlobalConfigFile();
  WriteAt("  Reading and Processing EPROM data, Please Wait...", 10, 12, true);

  // Taken before the deletions are handled, so that answering No also brings back the image as it
  // was.
  const Snapshot before = TakeSnapshot();
  if (ChannelsDeleted) {
    bool layout = true;
    DecodeEpromImage(false, true, layout);
    AlertBeep();
    ClearScreen();
    WriteAt(" This programming will now delete channels ", 15, 12, true);
    WriteAt("  they will not be able to be recovered !  ", 15, 13, true);
    WriteAt("        Do you wish to continue ? (Y/N)    ", 15, 14, true);
    CheckMemoryOverrun();
    const bool yes = ReadYesNo();
    Failed = !yes;
    ShowPleaseWait();
    if (!yes) {
      Restore(before);
      return;
    }
  }

  // The check run: nothing is written.
  const std::vector<const ChannelNode*> toProgram = ChannelsToProgram();
  GlobalConfigReplay gcf;
  {
    // This state is thrown away after the check; only the one from the real run reaches the
    // globals.
    EncoderState st = CurrentState();
    AppendSink check(false);
    Encoder enc(st, check, gcf, false, toProgram);
    enc.AppendRecords();
    if (!enc.layoutFound() || !check.ok()) {
      Restore(before);
      // A missing size byte is reported ahead of lack of space, because it can cut the run short
      // before all the records were tested.
      if (enc.layoutFound())
        ShowEpromFull();
      else
        ShowNoItemSize();
      ImageLoaded = false;
      Failed = true;
      WaitAnyKey();
      return;
    }
  }

  gcf.Rewind();
  EncoderState st = CurrentState();
  AppendSink write(true);
  Encoder enc(st, write, gcf, true, toProgram);
  enc.AppendRecords();
  // Must come before WriteFiller, which looks up the history record through the global
  // descriptors.
  RecordDescriptors = st.desc;
  ImageWriteAddress = static_cast<std::uint16_t>(st.writeAddress);
  LastRecordHeader = static_cast<std::uint16_t>(st.lastHeader);

  if (OverwriteFlag) {
    Restore(before);
    ShowEpromFull();
    ImageLoaded = false;
    Failed = true;
    WaitAnyKey();
    return;
  }

  ImageSum = ImageWordSum();
  // From here on ImageSum holds the filler and no longer the sum.
  ComputeFiller(ImageSum);
  WriteFiller(Descriptor(kHistoryRecord), ImageSum);
  if (!Failed) {
    AlertBeep();
    ClearMenuArea();
    ShowTitle(" PROGRAM EPROM");
    ProgramEpromFromImage(Failed);
    if (Failed) Restore(before);
  }
  ClearTitleLine();
}

// ---- Limits ---------------------------------------------------------------------------

void ShowInvalidChannelsWarning() {
  ClearScreen();
  WriteAt(" WARNING invalid channel frequencies or channel numbers have been loaded ", 2, 11, true);
  WriteAt(" for this transceiver type. This must be fixed before programming !      ", 2, 12, true);
  WriteAt("                        Hit a key to continue...                         ", 2, 13, true);
  WaitAnyKey();
}

void ShowInvalidOptionsWarning() {
  ClearScreen();
  WriteAt(" WARNING invalid options have been loaded for a MARINE transceiver,      ", 2, 11, true);
  WriteAt(" Options LU and O are not available on Marine Tcvrs. This must be fixed  ", 2, 12, true);
  WriteAt(" before programming !                                                    ", 2, 13, true);
  WriteAt("                        Hit any key to continue...                       ", 2, 14, true);
  WaitAnyKey();
}

// Returns true when something is wrong. list may be any node, as the walk first goes back to the
// head, which carries no channel; a null list gives false.
bool ValidateChannels(ChannelNode* list) {
  // Changes the global limit, not a local copy, and has to come before txMax is read from it.
  if (RadioType >= 2 && RadioType <= 4 && OptionH) RadioLimits.TxMaxKHz = 23000;
  const auto maxNumber = static_cast<std::uint16_t>(RadioLimits.MaxChannelNumber);
  const auto rxMax = static_cast<std::uint16_t>(RadioLimits.RxMaxKHz);
  const auto rxMin = static_cast<std::uint16_t>(RadioLimits.RxMinKHz);
  const auto txMax = static_cast<std::uint16_t>(RadioLimits.TxMaxKHz);
  const auto txMin = static_cast<std::uint16_t>(RadioLimits.TxMinKHz);
  const bool marine = RadioType == 1 || RadioType == 4;
  bool badChannel = false;
  bool badOptions = false;
  ChannelNode* head = list;
  while (head != nullptr && head->Prev != nullptr) head = head->Prev;
  for (ChannelNode* p = head != nullptr ? head->Next : nullptr; p != nullptr; p = p->Next) {
    const ChannelRecord& r = p->Record;
    // 0 is exempt from the minimum and FFFFh from the maximum, so both pass as frequencies. With a
    // transmit maximum of 23000, 23001 is bad but 65535 is accepted.
    if (r.ChannelNumber < 1 || r.ChannelNumber > maxNumber ||
        (r.RxKHz > rxMax && r.RxKHz != 0xFFFF) ||
        (r.TxKHz > txMax && r.TxKHz != 0xFFFF) || (r.RxKHz < rxMin && r.RxKHz != 0) ||
        (r.TxKHz < txMin && r.TxKHz != 0))
      badChannel = true;
    if (marine && (r.Sideband == 0 || r.ClarifierOff == 0)) {
      badOptions = true;
      ShowInvalidOptionsWarning();
    }
  }
  if (badChannel) ShowInvalidChannelsWarning();
  return badChannel || badOptions;
}

}  // namespace promcore
