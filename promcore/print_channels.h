// PRINT CHANNELS: the working list with a header that identifies the EPROM and the
// transceiver, printed on LPT1. After checking the printer it asks for the order and serial
// numbers (which the next PROGRAM EPROM also writes), writes the printout into "isoprint.prn"
// in the current directory, copies that file line by line to LPT1 and deletes it.
#pragma once

#include <cstdint>
#include <string>

#include "promcore/channel_list.h"

namespace promcore {

inline constexpr const char* kPrintFileName = "isoprint.prn";

// The whole operation for the list behind Head.
void PrintChannels(ChannelNode* Head);
// Printer check: returns at once when LPT1 is ready, else shows the SELECT ACTION menu until
// the printer is ready or the operator gives up (Abort).
void SelectPrintAction(bool& Abort);
// Order and serial number entry on row 4 from column 19: characters 48 to 122, upper-cased,
// at most MaxLen (a further one replaces the last); Esc ends the entry like Return and is
// reported through Escaped.
void ReadTextField(std::string& Text, std::uint16_t MaxLen, bool& Escaped);
// Writes "isoprint.prn": header, channels, form feed.
void WritePrintFile(ChannelNode* Head, std::uint16_t Count, const std::string& Order, const std::string& Serial);
// Copies "isoprint.prn" to LPT1, each line (its first 80 characters) followed by CR LF.
void CopyPrintFile();
// Moves Node n nodes on along Next, stopping at the last node.
void AdvanceNode(ChannelNode*& Node, int n);

// Pieces of the printout.
// The issue text: the version between its "V" and its last character, cut at a "0" from
// position 4 on, without blanks, padded to 6.
std::string IssueText(const std::string& version);
// kHz in 5 places, ".", and the hundredths as "0 ", "0d", "d " or "dd".
std::string PrintFrequency(std::uint16_t kHz, std::uint8_t hundredths);
// The 39-character entry of a channel.
std::string PrintChannelEntry(const ChannelRecord& Rec);

}  // namespace promcore
