/*
 * Brings the programmer from the command line to its main loop. InitProgram runs once: it reads
 * the settings files, sets up the image buffer and the device, clears the mode flags and checks
 * the work drive. ResetProgram then puts the channel lists, the configuration and the file names
 * back to their starting state and shows the banner and the radio-type menu unless the skip flags
 * suppress them. Results are left in the shared globals, which is why the order of the steps
 * matters.
 */
#include "promcore/startup.h"

#include <cctype>
#include <memory>

#include "platform/crt/crt.h"
#include "platform/dos/drives.h"
#include "platform/dos/errors.h"
#include "platform/dos/fatal.h"
#include "platform/dos/files.h"
#include "platform/dos/program.h"
#include "platform/screen/screen.h"
#include "promcore/channel_list.h"
#include "promcore/eprom_device.h"
#include "promcore/file_selection.h"
#include "promcore/global_config.h"
#include "promcore/globals.h"
#include "promcore/main_loop.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"

namespace promcore {

std::function<int(int, dos::DosDiskFree&)> DiskFreeService = dos::getDiskFree;

namespace {

constexpr const char* kSerialSettingsFile = "serial.384";
constexpr const char* kCardSettingsFile = "mondo.384";
constexpr const char* kVersionText = "3.21";
constexpr std::uint32_t kMinFreeKBytes = 70;

// Reads `count` little-endian 16-bit words from the start of a file; false when the file is
// missing, shorter or unreadable.
bool readWords(const char* name, std::uint16_t* words, std::size_t count) {
  dos::File f;
  if (f.open(name, dos::OpenMode::Read) != 0) return false;
  // Room for two words, so count may be at most 2.
  std::uint8_t bytes[4] = {};
  const std::size_t want = count * 2;
  std::size_t got = 0;
  // Only the wanted bytes are requested, so a longer file is accepted and its rest ignored. The
  // bytes 80h 25h give 2580h, which is 9600.
  if (f.read(bytes, want, got) != 0 || got != want) return false;
  for (std::size_t i = 0; i < count; ++i)
    words[i] = static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return true;
}

bool isDriveParameter(const std::string& p) {
  return p.size() == 2 && p[1] == ':' &&
         std::string_view("abcdeABCDE").find(p[0]) != std::string_view::npos;
}

// A fresh, empty list in place of the old one.
void renewList(ChannelNode*& head) {
  DisposeChannelList(head);
  NewChannelList(head);
}

}  // namespace

int ProgramEntry(int argc, const char* const* argv) {
  SetCommandLine(argc, argv);
  crt::init();
  InitScreen();
  RunProgram();
  RestoreScreen();
  scr::flush();
  return 0;
}

void RunProgram() {
  InitProgram();
  ResetProgram();
  MainLoop();
}

void ReadSerialSettings() {
  std::uint16_t words[2] = {};
  // Both settings are taken together: a file holding only the first word leaves both at their
  // defaults.
  if (readWords(kSerialSettingsFile, words, 2)) {
    BaudRate = words[0];
    ComPort = words[1];
  } else {
    BaudRate = 9600;
    ComPort = 1;
  }
}

void ReadCardSettings() {
  std::uint16_t word = 0;
  CardPortBase = readWords(kCardSettingsFile, &word, 1) ? word : 0x300;
}

std::uint8_t* AllocImageBuffer() {
  // One block for the whole run, also when a test runs the program more than once.
  static std::unique_ptr<std::uint8_t[]> block;
  // The block starts zeroed; later calls return the same block with whatever it then holds.
  if (!block) block = std::make_unique<std::uint8_t[]>(kImageBufferSize);
  return block.get();
}

// Needs a non-empty first parameter, because p[0] is read unchecked; InitProgram calls it only
// after isDriveParameter has accepted the text. When the letter is already the current drive
// nothing happens, and no CHANS directory is made.
void SelectWorkDrive() {
  const std::string p = ParamStr(1);
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])));
  const int previous = dos::currentDrive();
  if (letter == dos::driveLetter(previous)) return;
  const std::string root = std::string(1, letter) + ":\\";
  dos::changeDirectory(root);
  // The result is not looked at, so a CHANS directory that already exists does not stop the run.
  // It must come before the second change of directory, which needs it.
  dos::makeDirectory(root + "CHANS");
  crt::writeLn();
  dos::changeDirectory(root + "CHANS");
  // The drive that was current on entry is made current again.
  dos::setCurrentDrive(previous);
}

std::uint32_t FreeDiskKBytes() {
  // Drive 0 asks for the default drive; A to E become 1 to 5, so "C:" gives 3.
  int drive = 0;
  if (ParamCount() >= 1) {
    const std::string p = ParamStr(1);
    const char c = p.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])));
    if (c >= 'A' && c <= 'E') drive = c - 'A' + 1;
  }
  dos::DosDiskFree f;
  // A failed query counts as no free space, which makes InitProgram show its disk warning.
  if (DiskFreeService(drive, f) != 0) return 0;
  const std::uint32_t bytes = static_cast<std::uint32_t>(f.sectorsPerCluster) * f.freeClusters * f.bytesPerSector;
  // Rounds down: 8 sectors of 512 bytes in each of 100 free clusters are 409600 bytes, or 400 KB.
  return bytes / 1024;
}

void InitProgram() {
  BaudRate = 9600;
  ComPort = 1;
  ReadSerialSettings();
  ReadCardSettings();
  ImageBuffer = AllocImageBuffer();
  StartUpDevice();
  InstallGlobalConfigReader();
  InstallFileScreens();
  MemorySentinel = '*';
  SkipBanner = false;
  SkipRadioChoice = false;
  OverwriteFlag = false;
  FileOperationMode = 0;
  ProgramTargetMode = 0;
  ImageSourceMode = 0;
  DataFileIsHex = 0;
  RadioType = 0;  // the badge of the first radio-type menu, and the defaults until the choice

  bool driveInvalid = false;
  bool warned = false;
  if (ParamCount() >= 1) {
    if (isDriveParameter(ParamStr(1))) {
      SelectWorkDrive();
    } else {
      crt::writeLn("Drive specified in command line is not valid !");
      driveInvalid = true;
      warned = true;
    }
  }
  // After a rejected drive parameter the space check is skipped, so the operator sees one warning
  // and not two.
  if (!driveInvalid && FreeDiskKBytes() < kMinFreeKBytes) {
    if (ParamCount() >= 1)
      crt::writeLn("Insufficient Disk Space on drive " + ParamStr(1) + " to run programmer !");
    else
      crt::writeLn("Insufficient Disk Space on default drive to run programmer !");
    crt::writeLn("Delete Some Channel Files or Use a New Disk.");
    warned = true;
  }
  // The reset that follows clears the screen: the operator reads the warnings first.
  if (warned) WaitAnyKey();

  renewList(WorkingList);
  renewList(EpromCopyList);
}

void ResetProgram() {
  ShowPleaseWait();
  renewList(WorkingList);
  renewList(EpromCopyList);
  ResetEpromState();
  SetDefaultConfig();
  EpromVersion = "      ";
  ChannelFileName = " ";
  OrderNumber = std::string(20, '-');
  SerialNumber = std::string(10, '-');
  MainMenuChoice = 1;
  // InitProgram clears both skip flags, so the first reset shows the banner and asks for the radio
  // type. A later reset with SkipRadioChoice set does not ask again.
  if (!SkipBanner) ShowStartupBanner();
  if (!SkipRadioChoice) SelectRadioType();
  // Comes last so that no change flag raised by the steps above outlives the reset.
  ClearChangeFlags();
}

// 3, 11, 1990 gives " 3/11/1990", ten characters as long as the year has four digits.
std::string FormatBannerDate(int day, int month, int year) {
  auto two = [](int v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? " " + s : s;
  };
  return two(day) + "/" + two(month) + "/" + std::to_string(year);
}

void ShowStartupBanner() {
  // The program's own file is running: it is opened for reading only (a running executable
  // cannot be opened for writing here). When no drive holds it, DOS has no path for it and the
  // file is found on the host.
  std::uint16_t date = 0;
  std::uint16_t time = 0;
  {
    dos::File self;
    // e holds the first error: each following step runs only while it is 0, and any failure ends
    // in the runtime error below.
    int e = ParamStr(0).empty() ? self.openProgramFile() : self.open(ParamStr(0), dos::OpenMode::Read);
    if (e == 0) e = self.getTime(date, time);
    if (e == 0) e = self.close();
    if (e != 0) dos::runtimeError(dos::ioResultFromDosError(e));
  }
  const dos::DateTime stamp = dos::unpackDosDateTime(date, time);

  WriteAt("      Press  <RETURN> to Continue       ", 21, 8, false);
  WriteAt("     HALVO OPTION 384PC PROGRAMMER      ", 21, 10, true);
  WriteAt(" for 4630/4633 Series SSB TRANSCEIVERS. ", 21, 11, true);
  // The pieces of this row join without gaps: 12 characters from column 21, the four of the
  // version from 33, the device label from 37 and the ten of the date from 51. The row ends in
  // column 60 like the two above it, so a version text of another length needs new columns.
  WriteAt(" PC Version ", 21, 12, true);
  WriteAt(kVersionText, 33, 12, true);
  WriteAt(DeviceBannerLabel(), 37, 12, true);
  WriteAt(FormatBannerDate(stamp.day, stamp.month, stamp.year), 51, 12, true);
  NormalVideo();
  WaitForReturn();
}

}  // namespace promcore
