// The fields of a channel as CHANNEL ENTRY shows and edits them, and the checks that store what
// the operator typed: the channel number, the Tx/Rx frequency, the Rx frequency and the option
// letters, each against the limits of the radio type; a whole channel's re-check; the frequency
// parser; the duplicate, capacity and empty-list checks.
//
// Field 0 Chan, 1 TxRxFreq, 2 RxFreq, 3 Options. Columns and rows are window positions.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "promcore/channel_list.h"

namespace promcore {

inline constexpr int kFieldChan = 0;
inline constexpr int kFieldTxRx = 1;
inline constexpr int kFieldRx = 2;
inline constexpr int kFieldOptions = 3;

// Cursor position inside each field, 1-based.
extern std::array<std::uint8_t, 4> FieldCursor;
// A message stands on the message line; the editor clears it at the next key.
extern bool MessageShown;

int FieldColumn(int field);     // 2, 8, 17, 26
int FieldWidth(int field);      // typing width: 2 or 4 (Chan by radio type), 8, 8, 16
int FieldCursorMax(int field);  // 3 or 4 (Chan by radio type), 8, 8, 16

// The shown texts of a record.
std::string ChannelNumberText(const ChannelRecord& rec);  // 4 characters
std::string FrequencyText(std::uint16_t kHz, std::uint8_t hundredths);  // 8 characters
std::string TxRxText(const ChannelRecord& rec);
std::string RxText(const ChannelRecord& rec);
std::string FieldShownText(const ChannelRecord& rec, int field);
// A record with neither a receive nor a transmit frequency (all four fields all-ones).
bool HasNoFrequency(const ChannelRecord& rec);

// Writes the shown text of a field of Node at its column on Row.
void DrawField(const ChannelNode* node, int field, int row, bool inverse);
// The screen cursor to the field's column plus FieldCursor[field] - 1.
void PlaceFieldCursor(int field, int row);

enum class FrequencyKind { kTransmit, kReceive };

struct ParsedFrequency {
  std::int32_t KHz = 0;
  std::int32_t Hundredths = 0;
  bool Error = false;
};

// Parses a trimmed frequency text against the transmit or receive range of the radio type.
// "Freq out of range." is shown for a value outside the range and for a missing kHz part.
ParsedFrequency ParseFrequency(std::string_view Text, FrequencyKind Kind);

// Checks Text as the content of field F of Node and stores it. A rejected text is written
// again in inverse video with the field's cursor on the fault; the record keeps its old value.
void CommitField(const std::string& Text, int F, int Row, ChannelNode* Node, bool& Ok);

// Ok := two-tone pair 1..4 has frequencies; otherwise a warning that waits for a key.
void CheckTonePair(int Pair, bool& Ok);

// CommitField of the current field with FieldText, then of all four fields from their shown
// texts. On a failure the failed field becomes the current one.
void ValidateChannel(ChannelNode* Node, int Row, std::string& FieldText, int& Field, bool& Ok);

// Ok := Current is a channel, not the head node of the list.
void CheckListNotEmpty(const ChannelNode* Current, const ChannelNode* Head, int Field, int Row,
                       bool& Ok);

// A channel needs a receive or a transmit frequency; on failure TxRxFreq becomes current.
// Does nothing when Ok is false on entry.
void CheckChannelFrequencies(ChannelNode* Node, int Row, std::string& FieldText, int& Field,
                             bool& Ok);

// Node's channel number is used by no other channel, and Count is within MaxChannels.
// Does nothing when Ok is false on entry.
void CheckDuplicateAndCapacity(const ChannelNode* Head, const ChannelNode* Node, int Field,
                               int Row, int Count, bool& Ok);

}  // namespace promcore
