// The binary EPROM data file: loading the image from a 32 KB or 64 KB file, merging the
// programmed image back into it, and what a failure leaves behind.
#include "promcore/eprom_data_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/dos/files.h"
#include "platform/screen/keys.h"
#include "promcore/globals.h"
#include "promcore/radio_types.h"
#include "tests/ma1000/support/promser_fixture.h"

namespace promcore {
namespace {

using promser_test::Bytes;
using promser_test::Pattern;

constexpr std::uint8_t kInverse = 0x70;

// Fixture for loads and merges between ImageBuffer and the data file. Expected messages are set up
// before the call that shows them, and write failures are injected by replacing DataFileWriter.
class DataFileTest : public promser_test::PromserFixture {
 protected:
  Bytes Buffer() const { return Bytes(ImageBuffer, ImageBuffer + kImageSize); }
  void PutImage(const Bytes& image) { std::copy(image.begin(), image.end(), ImageBuffer); }
  // The lines of the message ReportFileError shows, from (2,12) inverse, each to the end of
  // the window row: the file's whole name is on them.
  void ExpectReport(const std::vector<std::string>& lines) {
    // Set up ahead of the call under test, so the checks run later, while the message is shown.
    // The lines are captured by value because callers pass a temporary that is gone by then.
    At([this, lines] {
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const int row = 12 + static_cast<int>(i);
        // A line may have at most 76 characters, or the count of padding blanks would wrap around.
        EXPECT_EQ(WindowText(2, row, 76), lines[i] + std::string(76 - lines[i].size(), ' '))
            << ScreenDump();
        EXPECT_EQ(WindowAttr(2, row), kInverse);
      }
      // The row below the last expected line must be blank, which shows that the message has no
      // further lines.
      EXPECT_EQ(WindowRow(12 + static_cast<int>(lines.size())), std::string(77, ' '));
    });
    TypeText("k");
  }
  // A writer that fails with the given result on its n-th call (from 1), after writing half.
  void FailWrite(int n, int code) {
    // Counting starts anew with each call, as the failure cases run in a loop on one fixture.
    calls_ = 0;
    DataFileWriter = [this, n, code](dos::File& f, std::span<const std::uint8_t> bytes) {
      if (++calls_ == n) {
        // Leaves a partly written work file behind, so the merge has something to clean up.
        WriteFileBytes(f, bytes.first(bytes.size() / 2));
        return code;
      }
      return WriteFileBytes(f, bytes);
    };
  }
  int calls_ = 0;
};

TEST_F(DataFileTest, LoadTakesTheImageFromA32KOrA64KFile) {
  const Bytes b32 = Pattern(32768, 1);
  const Bytes b64 = Pattern(65536, 2);
  struct Case {
    const char* name;
    Bytes file;
    Bytes image;
  } cases[] = {
      {"32 KB", b32, b32},
      {"64 KB: the upper half", b64, Bytes(b64.begin() + 32768, b64.end())},
      // A few bytes past 32 KB are less than one more record: still a 32 KB EPROM.
      {"32 KB and a stray byte", [&] { Bytes b = b32; b.push_back(0x1A); return b; }(), b32},
  };
  for (const auto& c : cases) {
    WriteFile("eprom.dat", c.file);
    // Starts as the opposite of the expected result, so a load that never sets it fails the test;
    // the other tests do the same.
    bool ok = false;
    LoadImageFromFile(ok);
    EXPECT_TRUE(ok) << c.name;
    EXPECT_TRUE(Buffer() == c.image) << c.name;
  }
  EXPECT_EQ(keys_->pending(), 0u);
}

TEST_F(DataFileTest, FileTooShortForTheImageFailsWithTheBufferUnchanged) {
  const Bytes before = Buffer();
  // 32767 is one byte short of the small image and 65535 one short of the large. 32896 is 32768 +
  // 128, one whole record too many for a 32 KB file but far from 64 KB, whereas the single stray
  // byte above still loads.
  for (std::size_t size : {0, 2, 3, 128, 32767, 32896, 65535}) {
    WriteFile("eprom.dat", Pattern(size, 3));
    // The first line fills all 76 columns, so the file name goes on the next row.
    ExpectReport({" Read past end of file - possible incompatible file, hit a key to continue..",
                  " eprom.dat"});
    bool ok = true;
    LoadImageFromFile(ok);
    EXPECT_FALSE(ok) << size;
    EXPECT_TRUE(Buffer() == before) << size;
  }
}

TEST_F(DataFileTest, MissingFileIsReported) {
  ExpectReport({" No file eprom.dat found, hit a key to continue.. "});
  bool ok = true;
  LoadImageFromFile(ok);
  EXPECT_FALSE(ok);
}

TEST_F(DataFileTest, MergeReplacesA32KFileAndTheUpperHalfOfA64KFile) {
  const Bytes image = Pattern(32768, 10);
  const Bytes old32 = Pattern(32768, 11);
  const Bytes old64 = Pattern(65536, 12);

  WriteFile("eprom.dat", old32);
  PutImage(image);
  bool failed = true;
  MergeImageIntoFile(failed);
  EXPECT_FALSE(failed);
  EXPECT_TRUE(ReadFile("eprom.dat") == image);
  EXPECT_TRUE(Buffer() == image);

  // The image is not put into the buffer again: this merge uses what the first one left there,
  // which the check above has confirmed.
  WriteFile("eprom.dat", old64);
  failed = true;
  MergeImageIntoFile(failed);
  EXPECT_FALSE(failed);
  const Bytes now = ReadFile("eprom.dat");
  ASSERT_EQ(now.size(), 65536u);
  // Bytes 0 to 32767 stay those of the old file; the image takes 32768 to 65535.
  EXPECT_TRUE(std::equal(now.begin(), now.begin() + 32768, old64.begin()));
  EXPECT_TRUE(std::equal(now.begin() + 32768, now.end(), image.begin()));
  // The image passes through a work file in the 64 KB case, so the buffer is compared once more
  // afterwards.
  EXPECT_TRUE(Buffer() == image);
  // The work files must be gone after a successful merge.
  EXPECT_EQ(Files(), std::vector<std::string>{"eprom.dat"});
  EXPECT_EQ(keys_->pending(), 0u);
}

TEST_F(DataFileTest, MergeIntoAFileInAnotherDirectoryMakesItsWorkFilesThere) {
  ASSERT_EQ(::mkdir(Host("SUB").c_str(), 0755), 0);
  const Bytes old64 = Pattern(65536, 13);
  WriteFile("SUB/EPROM.DAT", old64);
  // The DOS name is in lower case with a backslash and must still reach SUB/EPROM.DAT on the host.
  CommandLine({"c:", "sub\\eprom.dat"});
  const Bytes image = Pattern(32768, 14);
  PutImage(image);
  // Every work file goes next to the data file.
  DataFileWriter = [&](dos::File& f, std::span<const std::uint8_t> bytes) {
    // Checked during the write, because the work files no longer exist when the merge returns.
    EXPECT_EQ(f.hostPath().substr(0, Host("SUB/").size()), Host("SUB/"));
    return WriteFileBytes(f, bytes);
  };
  bool failed = true;
  MergeImageIntoFile(failed);
  EXPECT_FALSE(failed);
  const Bytes now = ReadFile("SUB/EPROM.DAT");
  ASSERT_EQ(now.size(), 65536u);
  EXPECT_TRUE(std::equal(now.begin() + 32768, now.end(), image.begin()));
  // Nothing but the directory itself may be left at the top level.
  EXPECT_EQ(Files(), std::vector<std::string>{"SUB"});
}

// Fails each write of both merges in turn. The old file must survive even the last case, where the
// lower half of final.$$$ is already complete when the third write fails.
TEST_F(DataFileTest, WriteFailureAnywhereLeavesTheDataFileAsItWas) {
  const Bytes image = Pattern(32768, 20);
  struct Case {
    const char* name;
    std::size_t size;
    int failingWrite;  // 32 KB: final; 64 KB: tmpedata, lower half of final, upper half
    std::string file;
  } cases[] = {
      {"32 KB", 32768, 1, "final.$$$"},
      {"64 KB, saving the image", 65536, 1, "tmpedata.$$$"},
      {"64 KB, the lower half", 65536, 2, "final.$$$"},
      {"64 KB, the image as upper half", 65536, 3, "final.$$$"},
  };
  for (const auto& c : cases) {
    const Bytes old = Pattern(c.size, 21);
    WriteFile("eprom.dat", old);
    PutImage(image);
    // The merge has to turn this code into the write error message and name the work file that was
    // being written.
    FailWrite(c.failingWrite, 101);
    ExpectReport({" Write error - disk maybe full, hit a key to continue.. " + c.file});
    bool failed = false;
    MergeImageIntoFile(failed);
    EXPECT_TRUE(failed) << c.name;
    EXPECT_TRUE(ReadFile("eprom.dat") == old) << c.name;
    EXPECT_TRUE(Buffer() == image) << c.name;
    EXPECT_EQ(Files(), std::vector<std::string>{"eprom.dat"}) << c.name;
  }
}

TEST_F(DataFileTest, ReadOnlyOrMissingDataFileFailsTheMerge) {
  const Bytes image = Pattern(32768, 30);
  PutImage(image);
  ExpectReport({" No file eprom.dat found, hit a key to continue.. "});
  bool failed = false;
  MergeImageIntoFile(failed);
  EXPECT_TRUE(failed);
  // A merge without a data file must leave no work file behind either.
  EXPECT_TRUE(Files().empty());

  const Bytes old = Pattern(65536, 31);
  WriteFile("eprom.dat", old);
  // Only the file is read-only. Its directory would still allow a rename over it, so the refusal
  // has to come from the file's own mode.
  ASSERT_EQ(::chmod(Host("eprom.dat").c_str(), 0444), 0);
  ExpectReport({" File access denied, hit a key to continue.. "});
  failed = false;
  MergeImageIntoFile(failed);
  EXPECT_TRUE(failed);
  EXPECT_TRUE(ReadFile("eprom.dat") == old);
  EXPECT_TRUE(Buffer() == image);
  EXPECT_EQ(Files(), std::vector<std::string>{"eprom.dat"});
}

TEST_F(DataFileTest, MergeThroughASymbolicLinkReplacesTheFileItNames) {
  ASSERT_EQ(::mkdir(Host("store").c_str(), 0755), 0);
  const Bytes image = Pattern(32768, 32);
  const Bytes old32 = Pattern(32768, 33);
  const Bytes old64 = Pattern(65536, 34);
  const Bytes merged64 = promser_test::WithUpperHalf(old64, image);
  struct Case {
    const char* name;
    Bytes before;
    Bytes after;
  } cases[] = {{"32 KB", old32, image}, {"64 KB", old64, merged64}};
  for (const auto& c : cases) {
    WriteFile("store/radio.bin", c.before);
    // The link's target is relative to the directory that holds the link, so it names the file in
    // store.
    std::filesystem::create_symlink("store/radio.bin", Host("eprom.dat"));
    PutImage(image);
    bool failed = true;
    MergeImageIntoFile(failed);
    EXPECT_FALSE(failed) << c.name;
    // A rename onto the link's own name would put a plain file in its place and leave radio.bin
    // with the old contents.
    EXPECT_TRUE(std::filesystem::is_symlink(Host("eprom.dat"))) << c.name;
    EXPECT_TRUE(ReadFile("store/radio.bin") == c.after) << c.name;
    EXPECT_EQ(Files(), (std::vector<std::string>{"eprom.dat", "store"})) << c.name;
    // No work file may remain beside the real file, just as none may beside the link.
    EXPECT_EQ(Files("store"), std::vector<std::string>{"radio.bin"}) << c.name;
    // Removes the link, not its target; create_symlink would throw in the next round if the name
    // were still taken.
    std::filesystem::remove(Host("eprom.dat"));
  }
  EXPECT_EQ(keys_->pending(), 0u);
}

// The part of the data file's name up to its last colon, backslash or slash is kept and the rest
// replaced: c:\x/e.dat keeps c:\x/, while eprom.dat has no such part and gives the bare work file
// name.
TEST(WorkFilePath, BesideTheDataFile) {
  EXPECT_EQ(WorkFilePath("eprom.dat", "final.$$$"), "final.$$$");
  EXPECT_EQ(WorkFilePath("d:eprom.dat", "final.$$$"), "d:final.$$$");
  EXPECT_EQ(WorkFilePath("sub\\e.dat", "objtmp.tmp"), "sub\\objtmp.tmp");
  EXPECT_EQ(WorkFilePath("c:\\x/e.dat", "objtmp.tmp"), "c:\\x/objtmp.tmp");
}

}  // namespace
}  // namespace promcore
