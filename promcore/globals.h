// The global state of the EPROM programmer core, shared by every module of both programs.
// All of it lives for the whole run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "promcore/channel_list.h"
#include "promcore/radio_types.h"

namespace promcore {

inline constexpr std::size_t kImageBufferSize = 65536;  // a whole 27C512
inline constexpr std::size_t kImageSize = 32768;        // the EPROM image in its first half
inline constexpr int kMaxDeletedChannels = 501;

// Holds the EPROM image in its first 32,768 bytes; the card build's whole-chip copy uses all of
// it. Allocated once by AllocImageBuffer, never released.
extern std::uint8_t* ImageBuffer;

extern ChannelNode* WorkingList;    // the operator's channels
extern ChannelNode* EpromCopyList;  // the channels as decoded from the EPROM

extern char MemorySentinel;  // '*' while the global data is intact

// Settings files.
extern std::uint16_t BaudRate;      // serial.384, default 9600
extern std::uint16_t ComPort;       // serial.384, default 1 (COM1)
extern std::uint16_t CardPortBase;  // mondo.384, default 300h

// Image state.
extern bool ImageLoaded;
extern bool ImageVerified;
extern bool ReadOk;
extern bool ProgramFailed;
extern bool EpromTypeSet;

// Channels deleted in CHANNEL ENTRY, cleared in the image at the next PROGRAM EPROM.
extern bool ChannelsDeleted;
extern std::array<std::uint16_t, kMaxDeletedChannels + 1> DeletedChannelTable;  // [1..501]
extern std::uint16_t DeletedChannelCount;

extern bool GeneralPresent;
extern bool GlobalConfigInUse;
extern bool TwoToneChanged;
extern bool ConfigChanged;
extern bool OverwriteFlag;

extern std::uint8_t FileOperationMode;  // 0 load, 1 save, 2 global configuration file
extern std::uint8_t ImageSourceMode;
extern std::uint8_t ProgramTargetMode;
extern std::uint8_t DataFileIsHex;

// Configuration: T1a, T1b, T2a, T2b, T3a, T3b, T4a, T4b divisors; FFFFh = unset.
extern std::array<std::uint16_t, 8> TwoTonePairs;
extern bool OptionSN;
extern bool OptionH;
extern bool OrderCodeFlagA;
extern bool OrderCodeFlagB;
extern bool OrderCodeFlagC;
extern bool OrderCodeFlagD;

extern std::string EpromVersion;     // at most 8 characters
extern std::string ChannelFileName;  // at most 14 characters
extern std::string OrderNumber;      // at most 20 characters
extern std::string SerialNumber;     // at most 20 characters
// The order and serial number of the last general record of the EPROM read in (empty when it
// has none). A general record that PROGRAM EPROM writes carries them in place of the
// placeholders, unless the operator entered numbers of his own.
extern std::string EpromOrderNumber;
extern std::string EpromSerialNumber;

extern std::uint16_t MainMenuChoice;
extern bool SkipBanner;
extern bool SkipRadioChoice;

// The command line: ParamStr(0) is the path the program was started under.
void SetCommandLine(int argc, const char* const* argv);
int ParamCount();
std::string ParamStr(int index);  // "" outside 0..ParamCount()

// Groups of the globals that ResetProgram returns to their "normal" values.
void ResetEpromState();
void SetDefaultConfig();
void ClearChangeFlags();

// Tests MemorySentinel; when it was overwritten says so, beeps and waits for Return.
void CheckMemoryOverrun();

}  // namespace promcore
