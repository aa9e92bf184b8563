// promser's device operations on the data file: the read with its file test and the Intel HEX
// conversion into a work file, the program operation, and the end.
#include "ma1000/data_file_device.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/dos/drives.h"
#include "platform/dos/temporary_files.h"
#include "platform/screen/keys.h"
#include "promcore/eprom_data_file.h"
#include "promcore/eprom_device.h"
#include "promcore/globals.h"
#include "promcore/intel_hex.h"
#include "promcore/radio_types.h"
#include "tests/ma1000/support/promser_fixture.h"

namespace ma1000 {
namespace {

using namespace promcore;
using promser_test::Bytes;
using promser_test::Pattern;

class DeviceTest : public promser_test::PromserFixture {
 protected:
  static Bytes Buffer() { return Bytes(ImageBuffer, ImageBuffer + kImageSize); }
  static std::string Hex(const Bytes& b) { return promser_test::HexText(b); }
  // READ EPROM refuses the data file: no image loaded, nothing taken for Intel HEX, and the
  // file as it was, the only one.
  void ExpectReadRefused(const Bytes& file) {
    bool ok = true;
    ReadEprom(ok, true);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(ImageLoaded);
    EXPECT_EQ(DataFileIsHex, 0);
    EXPECT_TRUE(ReadFile("eprom.dat") == file);
    EXPECT_EQ(Files(), std::vector<std::string>{"eprom.dat"});
  }
};

TEST_F(DeviceTest, MissingDataFileNamesItAndWaitsForReturn) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, "No EPROM.DAT file found ! Hit Return to continue."},
      {{"c:", "radio7.bin"}, "No radio7.bin file found ! Hit return to continue."},
  };
  for (const auto& c : cases) {
    CommandLine(c.args);
    // Starts as loaded, so the check after the call shows that a failed read clears the flag.
    ImageLoaded = true;
    // The screen check is queued ahead of the key: it runs while ReadEprom waits at its message,
    // before the Return that ends the wait. Once the call is back the text is already cleared, so
    // it could not be checked there.
    At([&] {
      EXPECT_EQ(WindowText(30, 12, 17), " Reading EPROM ! ");
      EXPECT_EQ(WindowText(1, 13, c.message.size()), c.message) << ScreenDump();
    });
    TypeText("\r");
    bool ok = true;
    ReadEprom(ok, true);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(ImageLoaded);
    EXPECT_EQ(WindowRow(13), std::string(77, ' '));  // cleared afterwards
  }
}

TEST_F(DeviceTest, BinaryFileIsReadOnlyWhenForcedOrNotYetLoaded) {
  const Bytes b64 = Pattern(65536, 40);
  WriteFile("eprom.dat", b64);
  bool ok = false;
  ReadEprom(ok, false);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(ImageLoaded);
  // Of a 64 KB file the buffer gets the upper half, file offsets 8000h to FFFFh; the lower 32768
  // bytes are skipped.
  EXPECT_TRUE(Buffer() == Bytes(b64.begin() + 32768, b64.end()));
  EXPECT_EQ(DataFileIsHex, 0);

  // Loaded: a read that is not forced costs nothing, even with the file gone.
  std::fill(ImageBuffer, ImageBuffer + kImageSize, 0);
  // Writing no bytes truncates the file to length zero. A real read of it would fail and clear ok,
  // as the next test shows, so ok staying true proves that the file was not read.
  WriteFile("eprom.dat", {});
  ReadEprom(ok, false);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(std::all_of(ImageBuffer, ImageBuffer + kImageSize, [](auto b) { return b == 0; }));
  EXPECT_EQ(keys_->pending(), 0u);
}

TEST_F(DeviceTest, DataFileNamedByALongPathIsFoundWhole) {
  // Directory names longer than DOS names and a path longer than a DOS file name: the file is
  // found by the whole path, and PROGRAM EPROM writes it back there.
  const Bytes b32 = Pattern(32768, 41);
  std::filesystem::create_directories(Host("RADIOS/WORKSHOP-A"));
  WriteFile("RADIOS/WORKSHOP-A/UP.DAT", b32);
  CommandLine({"c:", "C:\\RADIOS\\WORKSHOP-A\\UP.DAT"});
  EXPECT_EQ(DataFileParameter(), "C:\\RADIOS\\WORKSHOP-A\\UP.DAT");
  SetImageFileNames();
  bool ok = false;
  ReadEprom(ok, true);
  EXPECT_TRUE(ok) << ScreenDump();
  EXPECT_TRUE(Buffer() == b32);
  EXPECT_EQ(keys_->pending(), 0u);
  ImageBuffer[0] = static_cast<std::uint8_t>(~b32[0]);
  bool failed = true;
  ProgramEpromFromImage(failed);
  EXPECT_FALSE(failed) << ScreenDump();
  EXPECT_EQ(ReadFile("RADIOS/WORKSHOP-A/UP.DAT").at(0), static_cast<std::uint8_t>(~b32[0]));
}

TEST_F(DeviceTest, DataFileNamedInUtf8OnTheCommandLineIsFoundAndShownByItsLetters) {
  // The command line is host text (UTF-8: C3h BCh is u umlaut); the program holds it in code
  // page 437 (81h) and the drive layer finds the UTF-8 names again.
  const Bytes b32 = Pattern(32768, 42);
  std::filesystem::create_directories(Host("B\xC3\xBCRO"));
  WriteFile("B\xC3\xBCRO/\xC3\xBC" "ber.dat", b32);
  CommandLine({"c:", "C:\\B\xC3\xBCRO\\\xC3\xBC" "ber.dat"});
  EXPECT_EQ(DataFileParameter(), "C:\\B\x81RO\\\x81" "ber.dat");
  bool ok = false;
  ReadEprom(ok, true);
  EXPECT_TRUE(ok) << ScreenDump();
  EXPECT_TRUE(Buffer() == b32);
  ImageBuffer[0] = static_cast<std::uint8_t>(~b32[0]);
  bool failed = true;
  ProgramEpromFromImage(failed);
  EXPECT_FALSE(failed) << ScreenDump();
  EXPECT_EQ(ReadFile("B\xC3\xBCRO/\xC3\xBC" "ber.dat").at(0), static_cast<std::uint8_t>(~b32[0]));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(Host("B\xC3\xBCRO"))) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"\xC3\xBC" "ber.dat"});
}

TEST_F(DeviceTest, FileTooShortToTellItsFormFailsTheReadWithAMessage) {
  // A ':' as late as the third byte still marks Intel HEX, so two bytes or fewer cannot settle the
  // form. ok starts true and has to be cleared by the read.
  for (std::size_t size : {0, 1, 2}) {
    WriteFile("eprom.dat", Bytes(size, 0x00));
    At([&] { EXPECT_TRUE(OnScreen(" Read past end of file")) << ScreenDump(); });
    TypeText("k");
    bool ok = true;
    ReadEprom(ok, true);
    EXPECT_FALSE(ok) << size;
    EXPECT_FALSE(ImageLoaded);
    EXPECT_EQ(DataFileIsHex, 0);
  }
}

TEST_F(DeviceTest, IntelHexDataFileStaysAsItIsWhileAWorkFileHoldsItsBinary) {
  const Bytes b64 = Pattern(65536, 41);
  // Written by another tool: 16-byte records after a line break, so the ':' is the third byte.
  const std::string text = "\r\n" + promser_test::HexText(b64, 16);
  WriteText("eprom.dat", text);
  // What the screen shows while the binary is written, and where it goes.
  int writes = 0;
  DataFileWriter = [&](dos::File& f, std::span<const std::uint8_t> bytes) {
    ++writes;
    EXPECT_EQ(WindowText(30, 12, 17), " Reading EPROM ! ");
    EXPECT_EQ(WindowText(1, 14, 35), "Converting IntelHex File To Binary.");
    EXPECT_EQ(WindowText(1, 15, 15), "Please Wait....");
    EXPECT_NE(f.hostPath(), Host("eprom.dat"));
    return WriteFileBytes(f, bytes);
  };
  bool ok = false;
  ReadEprom(ok, true);
  EXPECT_TRUE(ok);
  EXPECT_EQ(DataFileIsHex, 1);
  EXPECT_EQ(ReadText("eprom.dat"), text);
  EXPECT_TRUE(Buffer() == Bytes(b64.begin() + 32768, b64.end()));
  // One work file beside it, under a name that is no DOS name, holding the binary.
  const std::vector<std::string> files = Files();
  ASSERT_EQ(files.size(), 2u);
  const std::string work = files[0] == "eprom.dat" ? files[1] : files[0];
  EXPECT_EQ(work.front(), '.');
  EXPECT_TRUE(ReadFile(work) == b64);
  EXPECT_EQ(dos::hostPath(ImageFileName), Host(work));

  // Later reads take the work file and convert nothing.
  std::fill(ImageBuffer, ImageBuffer + kImageSize, 0);
  ReadEprom(ok, true);
  EXPECT_TRUE(ok);
  EXPECT_EQ(writes, 1);
  EXPECT_TRUE(Buffer() == Bytes(b64.begin() + 32768, b64.end()));

  // The end: the work file goes, the data file as the operator left it.
  RemoveWorkFileAtExit();
  EXPECT_EQ(DataFileIsHex, 0);
  EXPECT_EQ(ReadText("eprom.dat"), text);
  EXPECT_EQ(Files(), std::vector<std::string>{"eprom.dat"});
  RemoveWorkFileAtExit();  // once only
  EXPECT_EQ(ReadText("eprom.dat"), text);
  EXPECT_EQ(keys_->pending(), 0u);
}

TEST_F(DeviceTest, WorkFileNeverTakesTheNameOfAnExistingFile) {
  const Bytes b32 = Pattern(32768, 57);
  WriteText("eprom.dat", Hex(b32));
  // The first names the work file would get, held by files of someone else.
  const std::string stem = ".promser-" + std::to_string(::getpid()) + "-";
  const Bytes theirs = {'k', 'e', 'e', 'p'};
  WriteFile(stem + "0.img", theirs);
  ASSERT_EQ(::mkdir(Host(stem + "1.img").c_str(), 0755), 0);
  bool ok = false;
  ReadEprom(ok, true);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(Buffer() == b32);
  EXPECT_TRUE(ReadFile(stem + "0.img") == theirs);
  EXPECT_TRUE(ReadFile(stem + "2.img") == b32);
  RemoveWorkFileAtExit();
  EXPECT_EQ(Files(), (std::vector<std::string>{stem + "0.img", stem + "1.img", "eprom.dat"}));
  EXPECT_TRUE(ReadFile(stem + "0.img") == theirs);
}

TEST_F(DeviceTest, ProgramReplacesTheIntelHexFileByACompleteNewOne) {
  ASSERT_EQ(::mkdir(Host("store").c_str(), 0755), 0);
  const Bytes b32 = Pattern(32768, 52);
  const Bytes b64 = Pattern(65536, 53);
  const Bytes image = Pattern(32768, 54);
  const Bytes merged64 = promser_test::WithUpperHalf(b64, image);
  struct Case {
    const char* name;
    Bytes before;
    Bytes after;
    const char* link;  // the data file is a symbolic link to this file
  } cases[] = {
      {"32 KB", b32, image, nullptr},
      {"64 KB: the lower half stays", b64, merged64, nullptr},
      {"through a symbolic link", b64, merged64, "store/radio.hex"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = c.link != nullptr ? c.link : "eprom.dat";
    WriteText(file, promser_test::HexText(c.before, 16));
    if (c.link != nullptr) std::filesystem::create_symlink(c.link, Host("eprom.dat"));
    SetUpDeviceAfterRadioChoice();
    bool ok = false;
    ReadEprom(ok, true);
    ASSERT_TRUE(ok);
    std::copy(image.begin(), image.end(), ImageBuffer);
    bool failed = true;
    ProgramEpromFromImage(failed);
    EXPECT_FALSE(failed);
    // In this program's form, made here from the record layout.
    EXPECT_EQ(ReadText(file), Hex(c.after));
    if (c.link != nullptr) {
      EXPECT_TRUE(std::filesystem::is_symlink(Host("eprom.dat")));
      EXPECT_EQ(std::filesystem::read_symlink(Host("eprom.dat")), c.link);
    }
    // The next read takes the programmed image from the work file, without converting.
    std::fill(ImageBuffer, ImageBuffer + kImageSize, 0);
    DataFileWriter = [](dos::File&, std::span<const std::uint8_t>) {
      ADD_FAILURE() << "converted again";
      return 101;
    };
    ReadEprom(ok, true);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(Buffer() == image);
    DataFileWriter = WriteFileBytes;
    RemoveWorkFileAtExit();
    EXPECT_EQ(ReadText(file), Hex(c.after));
    EXPECT_EQ(Files(), (std::vector<std::string>{"eprom.dat", "store"}));
    // Nothing left behind where the file was replaced either.
    EXPECT_EQ(Files("store"), c.link != nullptr ? std::vector<std::string>{"radio.hex"}
                                                : std::vector<std::string>{});
    std::filesystem::remove(Host("eprom.dat"));
    std::filesystem::remove(Host(file));
  }
  EXPECT_EQ(keys_->pending(), 0u);
}

TEST_F(DeviceTest, FileErrorsOnAnIntelHexDataFileAreShownAndLoseNothing) {
  const Bytes b32 = Pattern(32768, 55);
  const Bytes image = Pattern(32768, 56);
  const std::string text = promser_test::HexText(b32, 16);
  SetUpDeviceAfterRadioChoice();

  // The work file cannot be written (a write-protected disk): the read ends, nothing else.
  WriteText("eprom.dat", text);
  DataFileWriter = [](dos::File& f, std::span<const std::uint8_t> bytes) {
    WriteFileBytes(f, bytes.first(100));
    return 150;
  };
  At([this] {
    EXPECT_EQ(WindowText(2, 12, 57), " Disk write protected, hit a key to continue.. eprom.dat ")
        << ScreenDump();
  });
  TypeText("k");
  bool ok = true;
  ReadEprom(ok, true);
  EXPECT_FALSE(ok);
  EXPECT_EQ(DataFileIsHex, 0);
  EXPECT_EQ(ReadText("eprom.dat"), text);
  EXPECT_EQ(Files(), std::vector<std::string>{"eprom.dat"});
  DataFileWriter = WriteFileBytes;

  // The Intel HEX file cannot be replaced (read-only): PROGRAM EPROM fails, both files stay.
  ReadEprom(ok, true);
  ASSERT_TRUE(ok);
  ASSERT_EQ(::chmod(Host("eprom.dat").c_str(), 0444), 0);
  std::copy(image.begin(), image.end(), ImageBuffer);
  At([this] {
    EXPECT_EQ(WindowText(2, 12, 45), " File access denied, hit a key to continue.. ")
        << ScreenDump();
  });
  TypeText("k");
  bool failed = false;
  ProgramEpromFromImage(failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(ReadText("eprom.dat"), text);
  EXPECT_EQ(Files().size(), 2u);
  ReadEprom(ok, true);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(Buffer() == b32);  // what the data file holds
  ASSERT_EQ(::chmod(Host("eprom.dat").c_str(), 0644), 0);

  // The work file cannot be brought up to date after the Intel HEX file was written: it
  // goes, and the next read converts the new Intel HEX file.
  std::copy(image.begin(), image.end(), ImageBuffer);
  DataFileWriter = [](dos::File&, std::span<const std::uint8_t>) { return 101; };
  failed = true;
  ProgramEpromFromImage(failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(ReadText("eprom.dat"), Hex(image));
  EXPECT_EQ(DataFileIsHex, 0);
  EXPECT_EQ(Files(), std::vector<std::string>{"eprom.dat"});
  DataFileWriter = WriteFileBytes;
  std::fill(ImageBuffer, ImageBuffer + kImageSize, 0);
  ReadEprom(ok, true);
  EXPECT_TRUE(ok);
  EXPECT_EQ(DataFileIsHex, 1);
  EXPECT_TRUE(Buffer() == image);
  RemoveWorkFileAtExit();
  EXPECT_EQ(Files(), std::vector<std::string>{"eprom.dat"});
  EXPECT_EQ(keys_->pending(), 0u);
}

// A signal that ends the program in the middle of any write of READ EPROM and PROGRAM EPROM
// (half of the bytes written, then the signal): of every work and temporary file nothing
// stays, and the data file is as it was, or whole in its new form once it was replaced. Each
// case runs in a process of its own that the signal ends.
TEST_F(DeviceTest, SignalInTheMiddleOfAWriteLeavesTheDataFileAlone) {
  const Bytes b32 = Pattern(32768, 61);
  const Bytes b64 = Pattern(65536, 62);
  const Bytes hex64 = Pattern(65536, 63);
  const Bytes image = Pattern(32768, 64);
  const std::string hexBefore = Hex(hex64);
  const std::string hexAfter = Hex(promser_test::WithUpperHalf(hex64, image));
  const Bytes hexFile(hexBefore.begin(), hexBefore.end());
  struct Case {
    const char* name;
    Bytes file;
    int write;  // the write of the data file routines that the signal interrupts
    Bytes after;
  } cases[] = {
      {"Intel HEX converted into the work file", hexFile, 1, hexFile},
      {"work file brought up to date after the new Intel HEX file", hexFile, 2,
       Bytes(hexAfter.begin(), hexAfter.end())},
      {"32 KB file written whole", b32, 1, b32},
      {"64 KB file: the image saved", b64, 1, b64},
      {"64 KB file: its lower half", b64, 2, b64},
      {"64 KB file: the image as the upper half", b64, 3, b64},
  };
  static int sWrites = 0;
  static int sSignalAt = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("eprom.dat", c.file);
    SetUpDeviceAfterRadioChoice();
    const pid_t pid = ::fork();
    if (pid == 0) {
      dos::catchEndingSignals();
      sWrites = 0;
      sSignalAt = c.write;
      DataFileWriter = [](dos::File& f, std::span<const std::uint8_t> bytes) {
        if (++sWrites != sSignalAt) return WriteFileBytes(f, bytes);
        WriteFileBytes(f, bytes.first(bytes.size() / 2));
        ::raise(SIGTERM);
        ::_exit(3);  // not ended
        return 0;
      };
      bool ok = false;
      ReadEprom(ok, true);
      if (!ok) ::_exit(4);
      std::copy(image.begin(), image.end(), ImageBuffer);
      bool failed = true;
      ProgramEpromFromImage(failed);
      ::_exit(5);  // the write never came
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_TRUE(ReadFile("eprom.dat") == c.after);
    EXPECT_EQ(Files(), std::vector<std::string>{"eprom.dat"});
    for (const std::string& name : Files())
      if (name != "eprom.dat") std::filesystem::remove(Host(name));
  }
}

TEST_F(DeviceTest, DamagedIntelHexIsReportedAndLeftAsItWas) {
  const Bytes b32 = Pattern(32768, 42);
  std::string bad = Hex(b32);
  const std::size_t second = bad.find('\n') + 1;
  bad[second + 20] = bad[second + 20] == 'A' ? 'B' : 'A';
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  } cases[] = {
      {"checksum", bad, "Checksum Error, IntelHex File Corrupted ! "},
      {"truncated line", Hex(b32).substr(0, second + 30),
       "Invalid Record (line 2), IntelHex File Corrupted ! "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText("eprom.dat", c.text);
    At([&] { EXPECT_EQ(WindowText(1, 17, c.message.size()), c.message) << ScreenDump(); });
    TypeText("\r");
    ExpectReadRefused(Bytes(c.text.begin(), c.text.end()));
    RemoveWorkFileAtExit();  // nothing to remove
    EXPECT_EQ(ReadText("eprom.dat"), c.text) << c.name;
  }
}

TEST_F(DeviceTest, BinaryImageWhoseFirstBytesHoldAColonIsReadAsTheImage) {
  Bytes first = Pattern(32768, 43);
  first[0] = ':';
  Bytes third = Pattern(32768, 47);
  third[2] = ':';
  for (auto& b : third)
    if (b == '\n') b = 0;  // no line of it begins with ':'
  Bytes lower = Pattern(65536, 48);
  lower[0] = ':';
  lower[1] = '1';
  lower[2] = '0';
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"32 KB, ':' first", first},
      {"32 KB, ':' third, no line begins with ':'", third},
      {"64 KB whose lower half begins with \":10\"", lower},
  };
  for (const auto& c : cases) {
    WriteFile("eprom.dat", c.file);
    // Every read (READ EPROM twice here) tells the form first: the file is never handed to
    // the Intel HEX conversion, which would announce itself on the screen.
    for (int read = 1; read <= 2; ++read) {
      SCOPED_TRACE(std::string(c.name) + ", read " + std::to_string(read));
      std::fill(ImageBuffer, ImageBuffer + kImageSize, 0);
      bool ok = false;
      ReadEprom(ok, true);
      EXPECT_TRUE(ok);
      EXPECT_TRUE(ImageLoaded);
      EXPECT_TRUE(Buffer() == Bytes(c.file.end() - 32768, c.file.end()));
      EXPECT_EQ(DataFileIsHex, 0);
      EXPECT_EQ(HexSourceName, "");
      EXPECT_EQ(BinaryTargetName, "");
      EXPECT_TRUE(ReadFile("eprom.dat") == c.file);
      EXPECT_EQ(Files(), std::vector<std::string>{"eprom.dat"});
    }
  }
  EXPECT_EQ(keys_->pending(), 0u);
}

TEST_F(DeviceTest, DamagedOrOversizedIntelHexIsStillRefused) {
  // Records and one damaged line, made up to exactly 32 KB with empty lines.
  std::string damaged = Hex(Pattern(4096, 49));
  const std::size_t second = damaged.find('\n') + 1;
  damaged[second + 20] = damaged[second + 20] == 'A' ? 'B' : 'A';
  while (damaged.size() < 32768) damaged += "\r\n";
  damaged.resize(32768);
  // Not the size of an image: a binary with ':' first is not taken for one.
  Bytes odd = Pattern(32768 + 128, 50);
  odd[0] = ':';
  // Far larger than the text of any EPROM.
  std::string huge;
  const std::string record = promser_test::HexRecord(0, 0, Bytes(32, 0x11)) + "\r\n";
  while (huge.size() <= 4u * 1024 * 1024) huge += record;
  struct Case {
    const char* name;
    Bytes file;
    std::string message;
  } cases[] = {
      {"damaged Intel HEX of 32 KB", Bytes(damaged.begin(), damaged.end()),
       "Checksum Error, IntelHex File Corrupted ! "},
      {"binary of another size", odd, "IntelHex File Corrupted ! "},
      {"more than 4 MB", Bytes(huge.begin(), huge.end()),
       "File Too Large For An EPROM, IntelHex File Not Converted ! "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("eprom.dat", c.file);
    At([&] { EXPECT_TRUE(OnScreen(c.message)) << c.name << "\n" << ScreenDump(); });
    TypeText("\r");
    ExpectReadRefused(c.file);
  }
  EXPECT_EQ(keys_->pending(), 0u);
}

TEST_F(DeviceTest, ProgramWritesTheFileAndAFileErrorIsAFailure) {
  SetUpDeviceAfterRadioChoice();
  EXPECT_EQ(ImageSourceMode, 2);
  EXPECT_EQ(ProgramTargetMode, 2);
  EXPECT_EQ(DataFileName, "eprom.dat");
  const Bytes image = Pattern(32768, 44);
  std::copy(image.begin(), image.end(), ImageBuffer);
  // Other bytes than the image, so equality afterwards can only come from the program operation.
  WriteFile("eprom.dat", Pattern(32768, 45));
  bool failed = true;
  ProgramEpromFromImage(failed);
  EXPECT_FALSE(failed);
  EXPECT_TRUE(ReadFile("eprom.dat") == image);

  // Fails without touching the file, so the image written by the first call must still be there;
  // the queued key answers the error message.
  DataFileWriter = [](dos::File&, std::span<const std::uint8_t>) { return 101; };
  TypeText("k");
  ProgramEpromFromImage(failed);
  EXPECT_TRUE(failed);
  EXPECT_TRUE(ReadFile("eprom.dat") == image);
}

TEST_F(DeviceTest, BuildFacesOfTheSeam) {
  EXPECT_EQ(DeviceBannerLabel(), "   File Ver.  ");
  std::string text, help;
  EXPECT_FALSE(DeviceSetupMenuItem(text, help));
  CommandLine({"c:", "abcdefghijklmnopqrst.dat"});
  EXPECT_EQ(DataFileParameter(), "abcdefghijklmnopqrst.dat");
}

}  // namespace
}  // namespace ma1000
