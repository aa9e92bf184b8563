/*
 * Converts channel records to and from their 27-byte form and keeps the channels in a doubly
 * linked list behind a head node that holds no channel. The head is known by its missing
 * predecessor, and its number 0 gives a search a place to stop. FindChannelPosition yields the
 * node to insert after and InsertChannelNode links a default record there, so a list in ascending
 * order stays so once the caller fills in the number that was searched for.
 */
#include "promcore/channel_list.h"

#include "promcore/radio_types.h"

#include <utility>

namespace promcore {

namespace {

void put16(std::span<std::uint8_t, kChannelRecordSize> out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<std::uint8_t>(v & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

std::uint16_t get16(std::span<const std::uint8_t, kChannelRecordSize> in, std::size_t at) {
  return static_cast<std::uint16_t>(in[at] | (in[at + 1] << 8));
}

bool isHead(const ChannelNode* n) { return n->Prev == nullptr; }

}  // namespace

// Fields are placed one by one because the words at offsets 1, 3 and 5 are unaligned, and the
// struct's padding would shift them in a plain copy. DecodeChannelRecord must use the same
// offsets.
void EncodeChannelRecord(const ChannelRecord& r, std::span<std::uint8_t, kChannelRecordSize> out) {
  out[0] = r.LeadByte;
  put16(out, 1, r.FillWord);
  put16(out, 3, r.ChannelNumber);
  put16(out, 5, r.RxKHz);
  out[7] = r.RxHundredths;
  put16(out, 8, r.TxKHz);
  out[10] = r.TxHundredths;
  out[11] = r.BcdFrequencies;
  out[12] = r.EmergencyOff;
  out[13] = r.WhistleOff;
  out[14] = r.SpareA;
  out[15] = r.TxEnabled;
  out[16] = r.ClarifierOff;
  out[17] = r.TwoToneOff;
  out[18] = r.SpareB;
  out[19] = r.TonePair;
  out[20] = r.Sideband;
  out[21] = r.SpareC;
  out[22] = r.SpareD;
  out[23] = r.SelcallOff;
  out[24] = r.OptionAOff;
  out[25] = r.SpareE;
  out[26] = r.SpareF;
}

ChannelRecordBytes EncodeChannelRecord(const ChannelRecord& rec) {
  ChannelRecordBytes b{};
  EncodeChannelRecord(rec, std::span<std::uint8_t, kChannelRecordSize>(b));
  return b;
}

ChannelRecord DecodeChannelRecord(std::span<const std::uint8_t, kChannelRecordSize> in) {
  ChannelRecord r;
  r.LeadByte = in[0];
  r.FillWord = get16(in, 1);
  r.ChannelNumber = get16(in, 3);
  r.RxKHz = get16(in, 5);
  r.RxHundredths = in[7];
  r.TxKHz = get16(in, 8);
  r.TxHundredths = in[10];
  r.BcdFrequencies = in[11];
  r.EmergencyOff = in[12];
  r.WhistleOff = in[13];
  r.SpareA = in[14];
  r.TxEnabled = in[15];
  r.ClarifierOff = in[16];
  r.TwoToneOff = in[17];
  r.SpareB = in[18];
  r.TonePair = in[19];
  r.Sideband = in[20];
  r.SpareC = in[21];
  r.SpareD = in[22];
  r.SelcallOff = in[23];
  r.OptionAOff = in[24];
  r.SpareE = in[25];
  r.SpareF = in[26];
  return r;
}

// One all-ones field is enough to mean no transmit frequency, whereas HasRxFrequency needs both:
// 5000 with FFh is none here but counts as one there.
bool HasOwnTxFrequency(const ChannelRecord& rec) {
  return rec.TxKHz != 0xFFFF && rec.TxHundredths != 0xFF;
}

bool HasRxFrequency(const ChannelRecord& rec) {
  return !(rec.RxKHz == 0xFFFF && rec.RxHundredths == 0xFF);
}

// Overwrites Head without releasing a list it may hold. The record must stay all zero and not take
// the defaults, because searches rely on the head's number 0.
void NewChannelList(ChannelNode*& Head) {
  auto* n = new ChannelNode;  // record all zero, links nil
  n->CreatedByEditor = 1;
  Head = n;
}

void InsertChannelNode(ChannelNode*& Current, std::uint8_t Created) {
  auto* n = new ChannelNode;
  n->CreatedByEditor = Created;
  n->Prev = Current;
  n->PrevAlt = Current;
  // The new node takes over Current's successor before Current is changed, or the rest of the list
  // would be lost.
  n->Next = Current->Next;
  n->NextAlt = Current->NextAlt;
  if (Current->Next != nullptr) {
    Current->Next->Prev = n;
    Current->Next->PrevAlt = n;
  }
  Current->Next = n;
  Current->NextAlt = n;
  Current = n;
  SetChannelDefaults(n->Record);
}

void UnlinkChannelNode(ChannelNode*& Node, bool& HadNext) {
  ChannelNode* n = Node;
  if (isHead(n)) return;
  if (n->Next != nullptr) {
    n->Prev->Next = n->Next;
    n->PrevAlt->NextAlt = n->NextAlt;
    n->Next->Prev = n->Prev;
    n->NextAlt->PrevAlt = n->PrevAlt;
    // Node moves on before the delete, so the caller is left with a live node: in 10, 20, 30
    // removing 20 gives 30, while removing 30 gives 20. After the only channel it is the head.
    Node = n->Next;
    HadNext = true;
  } else {
    n->Prev->Next = nullptr;
    n->PrevAlt->NextAlt = nullptr;
    Node = n->Prev;
    HadNext = false;
  }
  delete n;
}

void SetChannelDefaults(ChannelRecord& Rec) {
  // The mark for no number depends on the model, so RadioType must be set before a record is made.
  const std::uint16_t none = Is32KModel(RadioType) ? 0x00FF : 0xFFFF;
  Rec.LeadByte = 0;
  Rec.FillWord = none;
  Rec.ChannelNumber = none;
  Rec.RxKHz = 0xFFFF;
  Rec.RxHundredths = 0xFF;
  Rec.TxKHz = 0xFFFF;
  Rec.TxHundredths = 0xFF;
  Rec.BcdFrequencies = 0;
  Rec.EmergencyOff = 1;
  Rec.WhistleOff = 1;
  Rec.SpareA = 3;
  Rec.TxEnabled = 1;
  Rec.ClarifierOff = 1;
  Rec.TwoToneOff = 1;
  Rec.SpareB = 0;
  Rec.TonePair = 3;
  Rec.Sideband = 2;
  Rec.SpareC = 1;
  Rec.SpareD = 1;
  Rec.SelcallOff = 1;
  Rec.OptionAOff = 1;
  Rec.SpareE = 0x17;
  Rec.SpareF = 1;
}

void SortChannelList(ChannelNode* Head) {
  if (Head == nullptr || Head->Next == nullptr || Head->Next->Next == nullptr) return;
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (ChannelNode* p = Head->Next; p->Next != nullptr; p = p->Next) {
      if (p->Record.ChannelNumber > p->Next->Record.ChannelNumber) {
        // Only the records change places, so a pointer kept across the sort may show another
        // channel, and CreatedByEditor stays with its node. The strict comparison leaves equal
        // numbers alone; swapping them would keep the loop going for ever.
        std::swap(p->Record, p->Next->Record);
        swapped = true;
      }
    }
  }
}

std::uint16_t CountChannelNodes(const ChannelNode* Node) {
  if (Node == nullptr) return 0;
  while (Node->Prev != nullptr) Node = Node->Prev;
  std::uint16_t count = 0;
  for (const ChannelNode* p = Node->Next; p != nullptr; p = p->Next) ++count;
  return count;
}

// Expects a non-null Node in a list sorted by number. A change of direction means the number is
// missing: for 25 in 10, 20, 30 a start at the head passes 20, meets 30 and steps back to 20,
// while a start at 30 goes back to 20 and stops. FFFFh from a file arrives as -1 and ends at the
// head.
void FindChannelPosition(std::int16_t Number, ChannelNode*& Node, bool& Found) {
  enum { kNone, kForward, kBackward } direction = kNone;
  Found = false;
  ChannelNode* p = Node;
  const int wanted = Number;
  for (;;) {
    const int have = p->Record.ChannelNumber;
    if (have < wanted) {
      if (p->Next == nullptr || direction == kBackward) break;
      p = p->Next;
      direction = kForward;
    } else if (have == wanted) {
      // The head's 0 only stands below every channel: it is never the channel sought,
      // also not for a channel number 0 typed by the operator or read from a file.
      Found = !isHead(p);
      break;
    } else {
      if (isHead(p)) break;
      p = p->Prev;
      if (direction == kForward) break;
      direction = kBackward;
    }
  }
  Node = p;
}

std::string FormatChannelOptions(const ChannelRecord& Rec) {
  std::string s(16, ' ');
  if (Rec.OptionAOff == 0) s[0] = 'A';
  if (Rec.EmergencyOff == 0) s[1] = 'E';
  if (Rec.WhistleOff == 0) s[10] = 'W';
  if (Rec.ClarifierOff == 0) s[8] = 'O';
  if (Rec.SelcallOff == 0) s[6] = 'S';
  if (Rec.Sideband == 0) {
    s[3] = 'L';
    s[4] = 'U';
  } else if (Rec.Sideband == 1) {
    s[3] = 'L';
  }
  if (Rec.TwoToneOff == 0) {
    static const char* const kPairs[4] = {"T4", "T3", "T2", "T1"};
    if (Rec.TonePair < 4) {
      s[12] = kPairs[Rec.TonePair][0];
      s[13] = kPairs[Rec.TonePair][1];
    }
  }
  return s;
}

void ClearChannelList(ChannelNode*& Head) {
  if (Head == nullptr) return;
  while (Head->Next != nullptr) {
    // Works through a local pointer, since UnlinkChannelNode moves the one it is given and Head
    // must stay.
    ChannelNode* n = Head->Next;
    bool hadNext = false;
    UnlinkChannelNode(n, hadNext);
  }
}

void DisposeChannelList(ChannelNode*& Head) {
  ClearChannelList(Head);
  delete Head;
  Head = nullptr;
}

}  // namespace promcore
