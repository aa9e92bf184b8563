// PROGRAM EPROM: appends the operator's changes to the verified image — channel records of the
// new and changed channels, the settings records, a history time stamp, the selcall-response
// record and an end record — marks deleted channels invalid, restores the word sum with a filler
// word and hands the image to the device. Also the limit check of the channel list.
//
// Nothing is appended unless every byte the run would write lies inside the image and is still
// unprogrammed (FFh); a run that fails leaves the image and the record descriptors as they were.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "promcore/channel_list.h"
#include "promcore/eprom_image.h"

namespace promcore {

// The global configuration file as PROGRAM EPROM reaches it. The chooser offers the files
// (setting GlobalConfigInUse and the file name); the reader places the data of the first record
// with that ID into item from item byte start - 1 on and sets L. The reader returns false without
// a message when no file is chosen or it cannot be opened, and false after its error box when
// the file has no such record. Left empty, no file is offered.
using GlobalConfigChooser = void (*)();
using GlobalConfigReader = bool (*)(std::uint8_t id, std::uint8_t start,
                                    std::span<std::uint8_t> item, std::uint8_t& L);
extern GlobalConfigChooser ChooseGlobalConfigFile;
extern GlobalConfigReader ReadGlobalConfig;

// Runs PROGRAM EPROM on the verified image; Failed is ProgramFailed.
void ProgramEprom(bool& Failed);

// True when any channel breaks the limits of the radio type or uses options a marine model does
// not have; the warnings are shown here.
bool ValidateChannels(ChannelNode* list);
void ShowInvalidChannelsWarning();
void ShowInvalidOptionsWarning();

// The 16 bytes of the channel's item for the current radio type.
ChannelItemBytes EncodeChannelItem(const ChannelNode* node);
// Equal in every field but FillWord and BcdFrequencies.
bool ChannelUnchanged(const ChannelRecord& a, const ChannelRecord& b);
bool ChannelNeedsProgramming(std::uint16_t number);
// The channels of the WorkingList that PROGRAM EPROM writes items for, in list order: new
// ones, changed ones and deleted ones entered again.
std::vector<const ChannelNode*> ChannelsToProgram();
int CountChannelsToProgram();
// Slots of a history record used by its mask (FFh 0, FEh 1, ..., 00h 8).
int UsedHistorySlots(std::uint8_t mask);
// The filler word that makes the word sum sum come out as the ModelIdWord.
void ComputeFiller(std::uint16_t& sum);
// The filler into the history slot stamped last (its two bytes swapped at an odd address).
void WriteFiller(const RecordDescriptor& history, std::uint16_t filler);

}  // namespace promcore
