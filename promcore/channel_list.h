// Channels of the EPROM programmer: the 27-byte channel record (also the record of a channel
// file) with its little-endian codec, and the doubly linked channel lists behind a head node.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace promcore {

inline constexpr std::size_t kChannelRecordSize = 27;

// Field offsets of the record as it lies in memory images and channel files.
struct ChannelRecord {
  std::uint8_t LeadByte = 0;         // 0  0 in every record the program makes
  std::uint16_t FillWord = 0;        // 1  carried by files, never read
  std::uint16_t ChannelNumber = 0;   // 3  1..MaxChannelNumber; 00FFh/FFFFh = no number yet
  std::uint16_t RxKHz = 0;           // 5  FFFFh = no frequency
  std::uint8_t RxHundredths = 0;     // 7  FFh = no frequency
  std::uint16_t TxKHz = 0;           // 8  FFFFh = transmits on the receive frequency
  std::uint8_t TxHundredths = 0;     // 10 FFh = none
  std::uint8_t BcdFrequencies = 0;   // 11
  std::uint8_t EmergencyOff = 0;     // 12 option E: 0 on, 1 off
  std::uint8_t WhistleOff = 0;       // 13 option W: 0 on, 1 off
  std::uint8_t SpareA = 0;           // 14 carried
  std::uint8_t TxEnabled = 0;        // 15 1 may transmit, 0 receive only
  std::uint8_t ClarifierOff = 0;     // 16 option O: 0 on, 1 off
  std::uint8_t TwoToneOff = 0;       // 17 1 no pair, 0 the pair in TonePair
  std::uint8_t SpareB = 0;           // 18 carried
  std::uint8_t TonePair = 0;         // 19 3 = T1, 2 = T2, 1 = T3, 0 = T4
  std::uint8_t Sideband = 0;         // 20 0 LU, 1 L, 2 upper
  std::uint8_t SpareC = 0;           // 21 carried
  std::uint8_t SpareD = 0;           // 22 carried
  std::uint8_t SelcallOff = 0;       // 23 option S: 0 on, 1 off
  std::uint8_t OptionAOff = 0;       // 24 option A: 0 on, 1 off
  std::uint8_t SpareE = 0;           // 25 carried
  std::uint8_t SpareF = 0;           // 26 carried

  friend bool operator==(const ChannelRecord&, const ChannelRecord&) = default;
};

using ChannelRecordBytes = std::array<std::uint8_t, kChannelRecordSize>;

// Field by field, 16-bit fields little-endian.
void EncodeChannelRecord(const ChannelRecord& rec, std::span<std::uint8_t, kChannelRecordSize> out);
ChannelRecordBytes EncodeChannelRecord(const ChannelRecord& rec);
ChannelRecord DecodeChannelRecord(std::span<const std::uint8_t, kChannelRecordSize> in);

// One channel of a list. A head node is the node whose Prev is nullptr; its ChannelNumber is 0.
struct ChannelNode {
  ChannelRecord Record;
  std::uint8_t CreatedByEditor = 0;  // 1 head / editor / file load, 0 decoder
  ChannelNode* Prev = nullptr;
  ChannelNode* Next = nullptr;
  ChannelNode* PrevAlt = nullptr;  // kept equal to Prev
  ChannelNode* NextAlt = nullptr;  // kept equal to Next
};

// A record has a transmit frequency of its own only when both Tx fields hold a value.
bool HasOwnTxFrequency(const ChannelRecord& rec);
// A record has a receive frequency when the Rx fields are not both all-ones.
bool HasRxFrequency(const ChannelRecord& rec);

// Gives Head a new, empty list (a fresh head node).
void NewChannelList(ChannelNode*& Head);
// Links a new node with the default record directly after Current; Current becomes it.
void InsertChannelNode(ChannelNode*& Current, std::uint8_t Created);
// Removes Node from its list and releases it. Node becomes its former successor (HadNext true)
// or, when it was the last node, its former predecessor (HadNext false). A head node is left
// alone and HadNext untouched.
void UnlinkChannelNode(ChannelNode*& Node, bool& HadNext);
// The fresh record for the current RadioType.
void SetChannelDefaults(ChannelRecord& Rec);
// Stable bubble sort of the records behind Head by unsigned ChannelNumber; links stay.
void SortChannelList(ChannelNode* Head);
// Number of channel nodes of the list that Node (any node of it) belongs to.
std::uint16_t CountChannelNodes(const ChannelNode* Node);
// Searches outward from Node for the channel Number (a signed 16-bit number as typed). With
// Found false, Node is the node after which that channel belongs. The head node never matches.
void FindChannelPosition(std::int16_t Number, ChannelNode*& Node, bool& Found);
// The 16-character options text: A E _ LU _ S _ O _ W _ Tn _ _.
std::string FormatChannelOptions(const ChannelRecord& Rec);
// Unlinks and releases every channel node behind Head; the head stays.
void ClearChannelList(ChannelNode*& Head);
// Releases a whole list including its head; Head becomes nullptr.
void DisposeChannelList(ChannelNode*& Head);

}  // namespace promcore
