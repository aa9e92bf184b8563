#include "promcore/startup.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "platform/crt/crt.h"
#include "platform/dos/clock.h"
#include "platform/dos/drives.h"
#include "platform/dos/files.h"
#include "platform/dos/program.h"
#include "platform/screen/keys.h"
#include "promcore/file_error.h"
#include "promcore/globals.h"
#include "promcore/screen_routines.h"
#include "tests/promcore/support/drives_fixture.h"
#include "tests/promcore/support/test_device.h"

namespace promcore {
namespace {

using promcore_test::DrivesFixture;

constexpr std::uint8_t kInverse = 0x70;
constexpr std::uint8_t kNormal = 0x0F;

class SettingsFilesTest : public DrivesFixture {};

TEST_F(SettingsFilesTest, SerialSettingsGoodShortMissing) {
  const struct {
    const char* what;
    bool present;
    // The file holds two 16-bit numbers, baud rate and then port, low byte first: 0x00, 0x4B is
    // 0x4B00, or 19200. Bytes after the fourth are ignored. With fewer than four, both values fall
    // back to 9600 and 1, even if the baud rate itself was complete.
    std::vector<std::uint8_t> bytes;
    std::uint16_t baud, port;
  } cases[] = {
      {"good", true, {0x00, 0x4B, 0x02, 0x00}, 19200, 2},
      {"longer: the rest is ignored", true, {0x80, 0x25, 0x04, 0x00, 0x55, 0xAA}, 9600, 4},
      {"big-endian would be wrong", true, {0xB0, 0x04, 0x00, 0x03}, 1200, 768},
      {"two bytes: both fall back", true, {0x00, 0x4B}, 9600, 1},
      {"three bytes", true, {0x00, 0x4B, 0x02}, 9600, 1},
      {"empty", true, {}, 9600, 1},
      {"missing", false, {}, 9600, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the file of the previous case, which would otherwise still be there for the missing
    // one.
    std::filesystem::remove(HostC("serial.384"));
    if (c.present) WriteFileC("serial.384", c.bytes);
    // No case expects 1 or 7, so the defaults must really be written and not just left in place.
    BaudRate = 1;
    ComPort = 7;
    ReadSerialSettings();
    EXPECT_EQ(BaudRate, c.baud);
    EXPECT_EQ(ComPort, c.port);
  }
}

TEST_F(SettingsFilesTest, CardSettingsGoodShortMissing) {
  const struct {
    const char* what;
    bool present;
    // A single 16-bit number, low byte first: 0x10, 0x03 is 0x310. One lone byte is not used in
    // part; 0x08 gives the default 0x300 and not 0x308.
    std::vector<std::uint8_t> bytes;
    std::uint16_t base;
  } cases[] = {
      {"good", true, {0x10, 0x03}, 0x310},
      {"longer", true, {0x18, 0x03, 0x00}, 0x318},
      {"one byte", true, {0x08}, 0x300},
      {"missing", false, {}, 0x300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(HostC("mondo.384"));
    if (c.present) WriteFileC("mondo.384", c.bytes);
    CardPortBase = 0;
    ReadCardSettings();
    EXPECT_EQ(CardPortBase, c.base);
  }
}

TEST_F(SettingsFilesTest, FileNameIsFoundRegardlessOfCase) {
  // The name is stored in capitals here, and 0x60, 0x09 is 0x0960, or 2400, so a fallback to 9600
  // would show.
  WriteFileC("SERIAL.384", {0x60, 0x09, 0x02, 0x00});
  ReadSerialSettings();
  EXPECT_EQ(BaudRate, 2400);
  EXPECT_EQ(ComPort, 2);
}

class InitProgramTest : public DrivesFixture {
 protected:
  void Run(std::vector<const char*> args) {
    // The program name takes place 0, so the first entry of args becomes parameter 1. The command
    // line has to be set before InitProgram, which reads it.
    args.insert(args.begin(), "promser");
    SetCommandLine(static_cast<int>(args.size()), args.data());
    InitProgram();
  }
};

TEST_F(InitProgramTest, NoParameterEnoughSpaceShowsNothingAndWaitsForNothing) {
  WriteFileC("serial.384", {0x00, 0x4B, 0x02, 0x00});
  Run({});
  EXPECT_EQ(BaudRate, 19200);
  // No card file was written, so this is the default.
  EXPECT_EQ(CardPortBase, 0x300);
  // Drive numbers follow DOS: 0 is the default drive, 1 is A:, 3 is C: and 4 is D:. Without a
  // parameter the default drive is measured.
  EXPECT_EQ(freeSpaceDrives_, std::vector<int>{0});
  EXPECT_EQ(WindowRow(1), std::string(77, ' '));
  EXPECT_EQ(MemorySentinel, '*');
  ASSERT_NE(ImageBuffer, nullptr);
  EXPECT_EQ(testdev::device().startups, 1);
  ASSERT_NE(WorkingList, nullptr);
  ASSERT_NE(EpromCopyList, nullptr);
  EXPECT_EQ(WorkingList->Prev, nullptr);
  // A new list is not null but holds a head node that the count leaves out, so an empty list still
  // has a node to insert after.
  EXPECT_EQ(CountChannelNodes(WorkingList), 0);
  EXPECT_EQ(ImageSourceMode, 0);
  EXPECT_EQ(ProgramTargetMode, 0);
  EXPECT_EQ(RadioType, 0);
}

TEST_F(InitProgramTest, ParameterNamingTheCurrentDriveCreatesNothing) {
  Run({"c:"});
  EXPECT_FALSE(std::filesystem::exists(HostC("CHANS")));
  EXPECT_EQ(WindowRow(1), std::string(77, ' '));
  // Naming another drive prints an empty line and moves the cursor to row 2; naming the current
  // one prints nothing.
  EXPECT_EQ(crt::whereY(), 1);  // not even an empty line
  EXPECT_EQ(freeSpaceDrives_, std::vector<int>{3});
}

TEST_F(InitProgramTest, ParameterNamingAnotherDriveMakesItsChansDirectoryCurrent) {
  for (const char* p : {"d:", "D:"}) {  // the second time CHANS exists already
    SCOPED_TRACE(p);
    freeSpaceDrives_.clear();
    ClearScreen();
    Run({p});
    EXPECT_TRUE(std::filesystem::is_directory(HostD("CHANS")));
    std::string dir;
    ASSERT_EQ(dos::getCurrentDirectory(4, dir), 0);
    EXPECT_EQ(dir, "D:\\CHANS");
    // The program stays on C: (3) at its root; only the directory that DOS remembers for D:
    // changes. A file name therefore needs the D: prefix to end up in CHANS.
    EXPECT_EQ(dos::currentDrive(), 3);
    ASSERT_EQ(dos::getCurrentDirectory(0, dir), 0);
    EXPECT_EQ(dir, "C:\\");
    EXPECT_EQ(freeSpaceDrives_, std::vector<int>{4});
    EXPECT_EQ(crt::whereY(), 2);  // the empty line
    EXPECT_EQ(WindowRow(1), std::string(77, ' '));
  }
}

TEST_F(InitProgramTest, InvalidDriveTextWarnsUntilAKeyAndSkipsTheSpaceCheck) {
  // With no space left, a check that ran by mistake would print its warning and be noticed.
  SetFreeKBytes(0);
  // Only one letter followed by a colon is accepted, and the drive has to exist: "f:" has the
  // right form but is refused too.
  for (const char* p : {"f:", "c:\\", "cc", "c", "A:x"}) {
    SCOPED_TRACE(p);
    freeSpaceDrives_.clear();
    ClearScreen();
    At([&] {
      EXPECT_EQ(WindowText(1, 1, 47), "Drive specified in command line is not valid ! ");
      EXPECT_EQ(WindowRow(2), std::string(77, ' '));  // no space warning even on a full disk
    });
    TypeText("x");
    Run({p});
    EXPECT_EQ(keys_->pending(), 0u) << "the warning waits for a key";
    EXPECT_TRUE(freeSpaceDrives_.empty());
  }
}

// The limit itself is enough: 70 KB passes and 69 KB warns. The text repeats the drive letter in
// the case in which it was typed.
TEST_F(InitProgramTest, FreeSpaceWarningBelowSeventyKilobytes) {
  const struct {
    std::vector<const char*> args;
    std::uint16_t kb;
    const char* line1;
  } cases[] = {
      {{}, 69, "Insufficient Disk Space on default drive to run programmer !"},
      {{}, 70, nullptr},
      {{"d:"}, 69, "Insufficient Disk Space on drive d: to run programmer !"},
      {{"C:"}, 0, "Insufficient Disk Space on drive C: to run programmer !"},
      {{"D:"}, 70, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kb << " KB");
    SetFreeKBytes(c.kb);
    ClearScreen();
    if (c.line1 != nullptr) {
      const std::string l1 = c.line1;
      // A parameter that names D: has already printed its empty line, which moves the warning down
      // to row 2.
      const int row = c.args.empty() || std::string(c.args[0]) == "C:" ? 1 : 2;
      // The text and the row are captured by value because both go out of scope at the end of this
      // block, before Run executes the callback.
      At([&, l1, row] {
        EXPECT_EQ(WindowText(1, row, l1.size() + 1), l1 + " ");
        EXPECT_EQ(WindowText(1, row + 1, 45), "Delete Some Channel Files or Use a New Disk. ");
      });
      // Queued only when a warning is expected, since without one nothing would read the key.
      TypeText("x");
    }
    Run(c.args);
    EXPECT_EQ(keys_->pending(), 0u);
    if (c.line1 == nullptr) {
      for (int row = 1; row <= 3; ++row) EXPECT_EQ(WindowRow(row), std::string(77, ' '));
    }
  }
}

TEST_F(InitProgramTest, BigDisksAreNoOverflow) {
  // The largest counts DOS reports: 64 sectors of 512 bytes times 65535 clusters.
  DiskFreeService = [](int, dos::DosDiskFree& out) {
    out.sectorsPerCluster = 64;
    out.bytesPerSector = 512;
    out.freeClusters = 0xFFFF;
    return 0;
  };
  // The product is 2147450880 bytes, just below 2 to the power of 31, and gives 2097120 KB.
  // Neither number fits into 16 bits, so a narrower result could wrap round to a small value and
  // raise a false warning.
  EXPECT_EQ(FreeDiskKBytes(), 64u * 512 * 0xFFFF / 1024);
  Run({});
  EXPECT_EQ(WindowRow(1), std::string(77, ' '));
}

class BannerTest : public DrivesFixture {
 protected:
  // The program file with a fixed date.
  void ProgramFileDated(int day, int month, int year) {
    WriteFileC("PROMSER.EXE", {0x4D, 0x5A});
    dos::DateTime t;
    t.day = day;
    t.month = month;
    t.year = year;
    t.hour = 10;
    // The date is set explicitly because a file just written would carry the current one, and the
    // banner shows whatever the file has.
    ASSERT_EQ(dos::setFileTime("C:\\PROMSER.EXE", dos::packDosDate(t), dos::packDosTime(t)), 0);
    const std::string host = HostC("PROMSER.EXE");
    const char* argv[] = {host.c_str()};
    SetCommandLine(1, argv);
  }
};

TEST_F(BannerTest, TextsPositionsAndTheProgramFileDate) {
  ProgramFileDated(5, 3, 1994);
  // The command line was given a path of the host system; ParamStr turns it into the DOS path on
  // the mapped drive.
  EXPECT_EQ(ParamStr(0), "C:\\PROMSER.EXE");
  At([&] {
    EXPECT_EQ(WindowText(21, 8, 40), "      Press  <RETURN> to Continue       ");
    EXPECT_TRUE(SpanHasAttr(21, 8, 40, kNormal));
    EXPECT_EQ(WindowText(21, 10, 40), "     HALVO OPTION 384PC PROGRAMMER      ");
    EXPECT_EQ(WindowText(21, 11, 40), " for 4630/4633 Series SSB TRANSCEIVERS. ");
    EXPECT_EQ(WindowText(21, 12, 40), " PC Version 3.21   File Ver.   5/ 3/1994");
    for (int row = 10; row <= 12; ++row) EXPECT_TRUE(SpanHasAttr(21, row, 40, kInverse)) << row;
    // The inverse box covers columns 21 to 60, so the cells on either side of it must have kept
    // the normal attribute.
    EXPECT_EQ(WindowAttr(20, 12), kNormal);
    EXPECT_EQ(WindowAttr(61, 12), kNormal);
  });
  TypeText("x ");
  At([&] { EXPECT_EQ(WindowText(21, 8, 6), "      "); });  // still waiting for Return
  Type(scr::kbEnter);
  ShowStartupBanner();
  EXPECT_EQ(keys_->pending(), 0u);
}

TEST_F(BannerTest, DateDigitsRightAligned) {
  const struct {
    int d, m, y;
    // Day and month are padded with a blank to two places, which keeps the date at ten characters.
    // The years 1980 and 2107 are the first and last that a DOS file date can hold.
    const char* text;
  } cases[] = {{5, 3, 1994, " 5/ 3/1994"}, {25, 12, 2003, "25/12/2003"}, {1, 10, 1980, " 1/10/1980"},
               {31, 1, 2107, "31/ 1/2107"}};
  for (const auto& c : cases) EXPECT_EQ(FormatBannerDate(c.d, c.m, c.y), c.text);
  ProgramFileDated(25, 12, 2003);
  // The date fills the last ten of the box's 40 columns, so it starts at column 51.
  At([&] { EXPECT_EQ(WindowText(51, 12, 10), "25/12/2003"); });
  Type(scr::kbEnter);
  ShowStartupBanner();
}

TEST_F(BannerTest, DateOfTheRunningProgramsOwnFile) {
  // The test program lies outside the C: and D: folders, and its path needs a mapped drive before
  // it can be written as a DOS path.
  dos::mapDrive('E', "/");  // a drive that holds the test program
  const std::string self = dos::programHostPath();
  const char* argv[] = {self.c_str()};
  SetCommandLine(1, argv);
  dos::DateTime t;
  ASSERT_EQ(dos::getFileDateTime(ParamStr(0), t), 0);
  const std::string date = FormatBannerDate(t.day, t.month, t.year);
  At([&] { EXPECT_EQ(WindowText(51, 12, 10), date); });
  Type(scr::kbEnter);
  ShowStartupBanner();
}

TEST_F(BannerTest, ProgramOutsideEveryDriveStillShowsItsOwnFilesDate) {
  // C: and D: are scratch directories; the program was started from a directory that no drive
  // holds, so DOS has no path for it: its own file is found on the host.
  const char* argv[] = {"/hfprog-no-drive-holds-this/promser"};
  SetCommandLine(1, argv);
  ASSERT_EQ(ParamStr(0), "");
  struct stat st{};
  ASSERT_EQ(::stat(dos::programHostPath().c_str(), &st), 0);
  std::tm tm{};
  ASSERT_NE(::localtime_r(&st.st_mtime, &tm), nullptr);
  const std::string date = FormatBannerDate(tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
  At([&] { EXPECT_EQ(WindowText(51, 12, 10), date); });
  Type(scr::kbEnter);
  ShowStartupBanner();
}

TEST_F(BannerTest, MissingProgramFileEndsTheProgramWithARunTimeError) {
  const std::string host = HostC("GONE.EXE");
  const char* argv[] = {host.c_str()};
  SetCommandLine(1, argv);
  // The call ends the process, so it runs in a child process whose exit code and error output are
  // examined. Code 2 is the same number that the file messages use for a file that is not found.
  EXPECT_EXIT(ShowStartupBanner(), testing::ExitedWithCode(2), "Runtime error 2");
}

class ResetProgramTest : public DrivesFixture {};

TEST_F(ResetProgramTest, BackToTheNormalStateKeepingTheRadioType) {
  RadioType = 3;
  SetRadioLimits();
  ChannelNode* cur = WorkingList;
  for (int i = 0; i < 4; ++i) InsertChannelNode(cur, 1);
  cur = EpromCopyList;
  InsertChannelNode(cur, 0);
  // Every flag starts opposite to its state after a reset, which is why OrderCodeFlagB alone is
  // set to false below.
  ImageLoaded = ImageVerified = ReadOk = ProgramFailed = EpromTypeSet = true;
  ChannelsDeleted = GeneralPresent = GlobalConfigInUse = TwoToneChanged = ConfigChanged = true;
  OptionH = OptionSN = OrderCodeFlagA = OrderCodeFlagC = OrderCodeFlagD = true;
  OrderCodeFlagB = false;
  TwoTonePairs.fill(7);
  DeletedChannelCount = 3;
  DeletedChannelTable.fill(9);
  EpromVersion = "V9";
  ChannelFileName = "A.633";
  MainMenuChoice = 7;
  // With both skips set, the reset asks for nothing, and the test can do without any keys for the
  // banner or the radio menu.
  SkipBanner = SkipRadioChoice = true;

  At([&] {
    EXPECT_EQ(WindowText(30, 12, 16), " Please Wait... ");
    EXPECT_TRUE(SpanHasAttr(30, 12, 16, kInverse));
  });
  ResetProgram();

  EXPECT_EQ(CountChannelNodes(WorkingList), 0);
  EXPECT_EQ(CountChannelNodes(EpromCopyList), 0);
  EXPECT_FALSE(ImageLoaded || ImageVerified || ReadOk || ProgramFailed || EpromTypeSet);
  EXPECT_FALSE(ChannelsDeleted || GeneralPresent || GlobalConfigInUse || TwoToneChanged || ConfigChanged);
  EXPECT_EQ(TwoTonePairs, (std::array<std::uint16_t, 8>{1344, 1894, 1262, 1894, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}));
  EXPECT_FALSE(OptionH || OptionSN || OrderCodeFlagA || OrderCodeFlagC || OrderCodeFlagD);
  EXPECT_TRUE(OrderCodeFlagB);
  EXPECT_EQ(EpromVersion, "      ");
  EXPECT_EQ(ChannelFileName, " ");
  EXPECT_EQ(OrderNumber, std::string(20, '-'));
  EXPECT_EQ(SerialNumber, std::string(10, '-'));
  EXPECT_EQ(MainMenuChoice, 1);
  // The radio choice was skipped, so type 3 stays and its channel count decides how much of the
  // table is cleared.
  EXPECT_EQ(RadioType, 3);
  EXPECT_EQ(DeletedChannelCount, 0);
  EXPECT_EQ(DeletedChannelTable[1], 0);
  EXPECT_EQ(DeletedChannelTable[501], 0);  // all 501 entries of a 4633
  // Channels count from 1, so entry 0 is not part of the table in use and keeps its old value.
  EXPECT_EQ(DeletedChannelTable[0], 9);
}

TEST_F(ResetProgramTest, ChangeTableClearsOnlyTheEntriesOfTheNewType) {
  RadioType = 0;
  DeletedChannelTable.fill(9);
  SkipBanner = true;
  SkipRadioChoice = false;
  // The banner is skipped, so these keys go straight to the radio menu: one step from item 1 to
  // item 2, then Return.
  Type(scr::kbRight);  // item 2: the 4630, 99 channels
  Type(scr::kbEnter);
  ResetProgram();
  EXPECT_EQ(RadioType, 0);
  EXPECT_EQ(DeletedChannelTable[99], 0);
  // Entries above the highest channel of the chosen type keep old values, so code must not read
  // past that limit and expect zeros.
  EXPECT_EQ(DeletedChannelTable[100], 9);
}

class CheckMemoryOverrunTest : public DrivesFixture {};

TEST_F(CheckMemoryOverrunTest, IntactSentinelSaysNothing) {
  // The same character that InitProgram stores; anything else counts as overwritten.
  MemorySentinel = '*';
  CheckMemoryOverrun();
  EXPECT_EQ(crt::takeSoundLog(), "");
  EXPECT_EQ(WindowRow(2), std::string(77, ' '));
}

TEST_F(CheckMemoryOverrunTest, OverwrittenSentinelBeepsAndWaitsForReturn) {
  MemorySentinel = 'x';
  crt::gotoXY(1, 1);
  At([&] { EXPECT_EQ(WindowText(1, 2, 25), " Memory over-run error ! "); });
  // The letters do not end the wait, only Return does, and the empty queue below shows that all
  // three keys were read.
  TypeText("ok\r");
  CheckMemoryOverrun();
  EXPECT_EQ(crt::takeSoundLog(), "1736 0");
  EXPECT_EQ(keys_->pending(), 0u);
}

class ReportFileErrorTest : public DrivesFixture {};

TEST_F(ReportFileErrorTest, MessageOfEachCode) {
  const struct {
    std::uint16_t code;
    const char* text;
  } cases[] = {
      {2, " No file EPROM.DAT found, hit a key to continue.. "},
      {3, " Path not found, hit a key to continue.. EPROM.DAT"},
      {4, " Too many files open - add \"FILES=20\" to config.sys, hit a key to continue.. "
          "EPROM.DAT"},
      {5, " File access denied, hit a key to continue.. "},
      {100, " Read past end of file - possible incompatible file, hit a key to continue.. "
            "EPROM.DAT"},
      {101, " Write error - disk maybe full, hit a key to continue.. EPROM.DAT"},
      {150, " Disk write protected, hit a key to continue.. EPROM.DAT"},
      {152, " Drive not ready, hit a key to continue.. EPROM.DAT"},
      {154, " CRC error - data corrupted, hit a key to continue.. EPROM.DAT"},
      {156, " Disk seek error, hit a key to continue.. EPROM.DAT"},
      {158, " Sector not found, hit a key to continue.. EPROM.DAT"},
      {103, " Unknown error ! Hit a key to continue.. EPROM.DAT 103"},
      {21, " Unknown error ! Hit a key to continue.. EPROM.DAT 21"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FileErrorLines("EPROM.DAT", c.code, 200), std::vector<std::string>{c.text}) << c.code;
}

// The whole name, however long: a message that leaves no room for it in the window's 76
// columns from column 2 goes on at a blank, on the next line.
TEST_F(ReportFileErrorTest, LongMessagesAndNamesGoOnOnTheNextLinesWhole) {
  using Lines = std::vector<std::string>;
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::string path = "C:\\WORKSHOP\\" + std::string(70, 'A') + ".DAT";  // 86, no blank
  const struct {
    std::string name;
    std::uint16_t code;
    Lines lines;
  } cases[] = {
      {"eprom.dat", 100,
       {" Read past end of file - possible incompatible file, hit a key to continue..",
        " eprom.dat"}},
      {alphabet, 4,
       {" Too many files open - add \"FILES=20\" to config.sys, hit a key to continue..",
        " " + alphabet}},
      {alphabet, 2, {" No file " + alphabet + " found, hit a key to continue.. "}},
      {alphabet, 65535, {" Unknown error ! Hit a key to continue.. " + alphabet + " 65535"}},
      {path, 2,
       {" No file", " " + path.substr(0, 75), " " + path.substr(75) + " found, hit a key to continue.. "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " " + std::to_string(c.code));
    EXPECT_EQ(FileErrorLines(c.name, c.code, 76), c.lines);
    // As the report shows them, from (2,12) inverse, the rest of each row blank.
    At([&] {
      for (std::size_t i = 0; i < c.lines.size(); ++i) {
        const int row = 12 + static_cast<int>(i);
        EXPECT_EQ(WindowText(2, row, 76), c.lines[i] + std::string(76 - c.lines[i].size(), ' '));
        EXPECT_TRUE(SpanHasAttr(2, row, c.lines[i].size(), kInverse));
      }
      EXPECT_EQ(WindowRow(12 + static_cast<int>(c.lines.size())), std::string(77, ' '));
    });
    Type(scr::keyWordOf('q'));
    ShowFileError(c.name, c.code);
    EXPECT_EQ(keys_->pending(), 0u);
  }
  // A name longer than the rows below 12 can hold: the message starts higher, its last line
  // on the window's last row.
  const std::string huge(75 * 14, 'N');
  At([&] {
    EXPECT_EQ(WindowText(2, 8, 9), " No file ") << ScreenDump();
    EXPECT_EQ(WindowText(2, 23, 32), " found, hit a key to continue.. ") << ScreenDump();
  });
  Type(scr::keyWordOf('q'));
  ShowFileError(huge, 2);
}

TEST_F(ReportFileErrorTest, FetchesAndClearsThePendingResultShowsItAndWaits) {
  {
    // With checking off, the failed open leaves its code pending instead of ending the program.
    // The code outlives this scope, so ReportFileError can fetch it afterwards.
    dos::IoCheckingScope off(false);
    dos::RecordFile f;
    f.assign("NOFILE.DAT");
    f.reset(1);
  }
  const std::string m = " No file NOFILE.DAT found, hit a key to continue.. ";
  At([&] {
    EXPECT_EQ(WindowText(2, 12, m.size()), m);
    EXPECT_TRUE(SpanHasAttr(2, 12, m.size(), kInverse));
  });
  Type(scr::keyWordOf('q'));
  std::uint16_t code = 0;
  ReportFileError("NOFILE.DAT", code);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(keys_->pending(), 0u);
  // Fetching the result also clears it, so later file operations do not start with an old error
  // pending.
  EXPECT_EQ(dos::ioResult(), 0);

  // Nothing pending: no screen, no wait.
  ClearScreen();
  // The variable still holds 2 from the first call, so the 0 below shows that it is written on
  // success too. No key is queued, because this path must return without waiting.
  ReportFileError("NOFILE.DAT", code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(WindowRow(12), std::string(77, ' '));
}

}  // namespace
}  // namespace promcore
