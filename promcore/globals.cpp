#include "promcore/globals.h"

#include "platform/crt/crt.h"
#include "platform/dos/drives.h"
#include "platform/dos/program.h"
#include "promcore/screen_routines.h"

namespace promcore {

std::uint8_t* ImageBuffer = nullptr;
ChannelNode* WorkingList = nullptr;
ChannelNode* EpromCopyList = nullptr;

std::uint16_t BaudRate = 9600;
std::uint16_t ComPort = 1;
std::uint16_t CardPortBase = 0x300;

bool ImageLoaded = false;
bool ImageVerified = false;
bool ReadOk = false;
bool ProgramFailed = false;
bool EpromTypeSet = false;

bool ChannelsDeleted = false;
std::array<std::uint16_t, kMaxDeletedChannels + 1> DeletedChannelTable{};
std::uint16_t DeletedChannelCount = 0;

bool GeneralPresent = false;
bool GlobalConfigInUse = false;
bool TwoToneChanged = false;
bool ConfigChanged = false;
bool OverwriteFlag = false;

std::uint8_t FileOperationMode = 0;
std::uint8_t ImageSourceMode = 0;
std::uint8_t ProgramTargetMode = 0;
std::uint8_t DataFileIsHex = 0;

std::array<std::uint16_t, 8> TwoTonePairs{};
bool OptionSN = false;
bool OptionH = false;
bool OrderCodeFlagA = false;
bool OrderCodeFlagB = false;
bool OrderCodeFlagC = false;
bool OrderCodeFlagD = false;

std::string EpromVersion;
std::string ChannelFileName;
std::string OrderNumber;
std::string SerialNumber;
std::string EpromOrderNumber;
std::string EpromSerialNumber;

std::uint16_t MainMenuChoice = 1;
bool SkipBanner = false;
bool SkipRadioChoice = false;

// Last of the global data: anything that writes past the state above shows here.
char MemorySentinel = 0;

namespace {
std::vector<std::string> commandLine;
}

void SetCommandLine(int argc, const char* const* argv) {
  commandLine.clear();
  // The arguments are host text; the program sees them in its own character set, as it sees
  // every name, and its paths reach the host again through the drive layer.
  for (int i = 0; i < argc; ++i) commandLine.push_back(dos::dosName(argv[i] != nullptr ? argv[i] : ""));
  if (commandLine.empty()) commandLine.emplace_back();
  // Argument zero as DOS has it: the path of the program file. A path the program was started
  // under is taken as given; a bare name was found on the search path, so take the real file.
  std::string& self = commandLine.front();
  std::string dosForm;
  if (self.find('/') != std::string::npos && dos::dosPathFromHost(self, dosForm) == 0)
    self = dosForm;
  else
    self = dos::programPath();
}

int ParamCount() { return commandLine.empty() ? 0 : static_cast<int>(commandLine.size()) - 1; }

std::string ParamStr(int index) {
  if (index < 0 || index >= static_cast<int>(commandLine.size())) return {};
  return commandLine[static_cast<std::size_t>(index)];
}

void ResetEpromState() {
  ChannelsDeleted = false;
  ProgramFailed = false;
  ImageVerified = false;
  EpromTypeSet = false;
  ReadOk = false;
  ImageLoaded = false;
  GeneralPresent = false;
  EpromOrderNumber.clear();
  EpromSerialNumber.clear();
  GlobalConfigInUse = false;
}

void SetDefaultConfig() {
  // T1 and T2 get divisors; FFFFh leaves T3 and T4 unset.
  TwoTonePairs = {1344, 1894, 1262, 1894, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  OptionH = false;
  OrderCodeFlagD = false;
  OrderCodeFlagA = false;
  OrderCodeFlagC = false;
  OptionSN = false;
  // B is the one set among A, B and C, the same state DecodeGeneralItem produces for the two-bit
  // code 2.
  OrderCodeFlagB = true;
}

void ClearChangeFlags() {
  TwoToneChanged = false;
  ConfigChanged = false;
  DeletedChannelCount = 0;
  int n = RadioLimits.MaxChannels;
  // The table's last index is kMaxDeletedChannels, so a larger channel limit must be cut to it
  // before the loop writes.
  if (n > kMaxDeletedChannels) n = kMaxDeletedChannels;
  for (int i = 1; i <= n; ++i) DeletedChannelTable[static_cast<std::size_t>(i)] = 0;
}

void CheckMemoryOverrun() {
  // The sentinel is defined as 0, so '*' has to be stored in it before the first check, or the
  // check reports an overrun.
  if (MemorySentinel == '*') return;
  crt::writeLn();
  crt::writeLn(" Memory over-run error !");
  AlertBeep();
  ReadLine();
}

}  // namespace promcore
