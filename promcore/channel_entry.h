// CHANNEL ENTRY: the full-screen editor of WorkingList. Twenty channels a page, one per row,
// with the fields Chan, TxRxFreq, RxFreq and Options Enabled; every move away from a field or a
// channel is checked first. Deleted channels are remembered for PROGRAM EPROM, which marks them
// invalid in the EPROM image. F1 opens a help browser.
#pragma once

#include <cstdint>

#include "promcore/select_menu.h"

namespace promcore {

// Runs the editor until Esc is accepted; then sorts WorkingList by channel number and sets
// FileOperationMode to 1 (the save dialog).
void ChannelEntry();

// Records a deleted channel's number in DeletedChannelTable: each real number once, never more
// than the table's 501 entries. False when the table is full and the number is not in it yet.
bool RecordDeletedChannel(std::uint16_t number);

// The help record of the editor for the current RadioType and OptionH.
MenuRecord ChannelEntryHelp();
// Shows the help browser on Menu, starting on topic Start, until Esc.
void BrowseHelp(MenuRecord& Menu, int Start);

}  // namespace promcore
