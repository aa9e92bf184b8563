// Channel files and their settings companions.
//
// A channel file (for instance TEST.33) holds the 27-byte channel records of a list, one after
// the other from the first channel to the last: no header, no count. Its companion, the
// settings file, has the same base name with the extension GL0 to GL4 and holds 22 bytes:
//
//   offset 0..15  the eight TwoTonePairs words T1a T1b T2a T2b T3a T3b T4a T4b, high byte first
//   offset 16     OptionSN            offset 19  OrderCodeFlagC
//   offset 17     OptionH             offset 20  OrderCodeFlagA
//   offset 18     OrderCodeFlagB      offset 21  OrderCodeFlagD
//
// Both lie on the work drive (file_search.h). Saving writes each file to a temporary file in
// the same directory and renames it over the old one only when the write succeeded; a failure
// is reported on the screen and leaves the old files as they were.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "promcore/channel_list.h"
#include "promcore/select_menu.h"

namespace promcore {

inline constexpr std::size_t kChannelSettingsSize = 22;
inline constexpr std::size_t kSettingsLoadedSize = 17;  // the pairs and OptionSN
inline constexpr int kMaxListedFiles = 300;

struct ChannelSettingsRecord {
  std::array<std::uint16_t, 8> TwoTonePairs{};
  std::uint8_t OptionSN = 0;
  std::uint8_t OptionH = 0;
  std::uint8_t OrderCodeFlagB = 0;
  std::uint8_t OrderCodeFlagC = 0;
  std::uint8_t OrderCodeFlagA = 0;
  std::uint8_t OrderCodeFlagD = 0;

  friend bool operator==(const ChannelSettingsRecord&, const ChannelSettingsRecord&) = default;
};

using ChannelSettingsBytes = std::array<std::uint8_t, kChannelSettingsSize>;

ChannelSettingsBytes EncodeChannelSettings(const ChannelSettingsRecord& rec);
ChannelSettingsRecord DecodeChannelSettings(std::span<const std::uint8_t, kChannelSettingsSize> in);
// The settings as the globals hold them now.
ChannelSettingsRecord CurrentChannelSettings();

// Which files a list or a name test is about.
enum FileSelector : std::uint8_t {
  kGlobalConfigFiles = 0,   // extension "gcf", drive of parameter 3
  kRadioTypeFiles = 1,      // the current RadioType's channel files
  kAllChannelFiles = 2,     // channel files of every radio type ("3??")
};

// "30", "30S", "30B", "33", "33S" for types 0 to 4, "hf4" for 5, "" beyond.
std::string ChannelFileExtension(std::uint8_t type);
// "GL0" .. "GL4" for types 0 to 4, "" beyond.
std::string SettingsFileExtension(std::uint8_t type);
// The companion of a channel file name ("TEST.33" -> "TEST.GL3"). Only the five channel
// extensions (either case) have one; any other name gives "".
std::string SettingsFileName(const std::string& channelFileName);

// A Name of exactly " " means no name: the routines below then do nothing.
// Writes the list's records and the settings file. Stopped is true when a file could not be
// written (the failure has been reported and the old file kept), else false.
void SaveChannelFile(ChannelNode* List, const std::string& Name, bool& Stopped);
// Merges the file's channels into List by channel number and takes the two-tone pairs and
// OptionSN from the settings file; a pair or option that changes is marked for the next
// PROGRAM EPROM. A record numbered outside 1 to the radio type's highest channel number is
// left out, and so are the bytes of a torn last record; each is reported. A file that cannot
// be opened or read is reported and changes nothing; the result is false then (and for
// Name " ").
bool LoadChannelFile(ChannelNode* List, const std::string& Name);
// Exists := a file with Name's base name and the selector's extension is on its drive.
void ChannelFileExists(const std::string& Name, std::uint8_t Selector, bool& Exists);
// Fills Menu with " [ NAME    .EXT ] " items of the matching files (at most 300, channel
// files sorted by name); Found := at least one.
void BuildFileList(std::uint8_t Selector, MenuRecord& Menu, bool& Found);
// The full-screen warnings of a load that does not fit: 0 the list is full, 1 the file holds
// more channels than fit.
void TooManyChannelsMessage(std::uint8_t Kind);

// The path of a channel or settings file on the work drive.
std::string ChannelFilePath(const std::string& name);
// Shows a failed operation on a channel file (a DOS error number) from (2,12) and waits for a
// key, in the words the EPROM data file's errors use, with the file's whole name.
void ReportChannelFileFailure(const std::string& name, int dosError);
// The full-screen report of records left out of a load for their channel numbers.
void ChannelsLeftOutMessage(const std::string& name, std::uint32_t count, std::uint16_t highest);

}  // namespace promcore
