/*
 * Tests Pascal-style files, where a failing call leaves a pending result that holds back later
 * operations until ioResult fetches and clears it. The tests can therefore run several operations
 * and ask once at the end. With checking on, the same failure ends the program with its run-time
 * number as the exit status. RecordFile counts in records of the size given to reset or rewrite,
 * while TextFile works in lines.
 */
#include <cstdint>
#include <string>

#include "platform/dos/errors.h"
#include "platform/dos/files.h"
#include "tests/dos/dos_fixture.h"

namespace {

using dostest::DriveFixture;

// Runs each test with checking off, so that errors can be fetched. The pending result belongs to
// no single file object, so it is fetched and dropped at both ends; one left over would hold back
// the next test's first operation.
class PascalFiles : public DriveFixture {
 protected:
  void SetUp() override {
    DriveFixture::SetUp();
    dos::setIoChecking(false);
    dos::ioResult();
  }
  void TearDown() override {
    dos::ioResult();
    dos::setIoChecking(true);
    DriveFixture::TearDown();
  }
};

TEST_F(PascalFiles, PendingResultStopsFurtherOperationsUntilFetched) {
  put("c/serial.384", std::string("\x80\x25", 2));  // one word only
  dos::RecordFile f;
  f.assign("SERIAL.384");
  f.reset(2);
  EXPECT_EQ(dos::ioResult(), 0);
  std::uint8_t w[4] = {0, 0, 0, 0};
  f.blockRead(w, 1);
  EXPECT_EQ(dos::ioResult(), 0);
  // The low byte comes first in the file: 0x80 and 0x25 make 0x2580.
  EXPECT_EQ(w[0] | w[1] << 8, 0x2580);
  f.blockRead(w + 2, 1);  // past the end
  f.close();              // not carried out: a result is pending
  EXPECT_TRUE(f.isOpen());
  EXPECT_EQ(dos::ioResult(), dos::kIoDiskRead);
  EXPECT_EQ(dos::ioResult(), 0);  // fetched and cleared
  f.close();
  EXPECT_EQ(dos::ioResult(), 0);
  EXPECT_FALSE(f.isOpen());
  f.close();
  EXPECT_EQ(dos::ioResult(), dos::kIoFileNotOpen);

  dos::RecordFile missing;
  missing.assign("NONE.384");
  missing.reset(2);
  // Held back, because reset has already failed. The result fetched is that first error and not
  // one about a file that is not open.
  missing.blockRead(w, 1);
  EXPECT_EQ(dos::ioResult(), dos::kErrFileNotFound);
  missing.assign("NODIR\\NONE.384");
  missing.reset(2);
  EXPECT_EQ(dos::ioResult(), dos::kErrPathNotFound);
  missing.assign("E:NONE.384");
  missing.reset(2);
  EXPECT_EQ(dos::ioResult(), dos::kIoDriveNotReady);
}

TEST_F(PascalFiles, RecordsSizesPositionsAndShortBlocks) {
  dos::RecordFile f;
  f.assign("IMAGE.DAT");
  f.rewrite(128);
  std::string block(128 * 3, '\0');
  // Each byte holds the low eight bits of its own offset, so the data shows where it was read
  // from: record 1 starts at offset 128, the value expected in buf[0] below.
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i & 0xFF);
  f.blockWrite(block.data(), 3);
  EXPECT_EQ(f.fileSize(), 3u);
  EXPECT_EQ(f.filePos(), 3u);
  EXPECT_TRUE(f.eof());
  f.seek(1);
  char buf[128 * 3] = {};
  // 9 is a value the call cannot give, so a count left unset would show. From record 1 of 3 only
  // two records remain.
  std::size_t done = 9;
  f.blockRead(buf, 3, done);
  EXPECT_EQ(done, 2u);  // no error when the count is asked for
  EXPECT_EQ(static_cast<unsigned char>(buf[0]), 128u);
  f.close();
  EXPECT_EQ(dos::ioResult(), 0);

  // Reset of a read-only file opens it for reading.
  put("c/ro.dat", std::string(256, 'r'), 0444);
  f.assign("RO.DAT");
  f.reset(128);
  EXPECT_EQ(dos::ioResult(), 0);
  EXPECT_EQ(f.fileSize(), 2u);
  std::uint16_t date = 0, time = 0;
  f.getFTime(date, time);
  EXPECT_NE(date, 0);
  f.blockWrite(buf, 1);
  EXPECT_EQ(dos::ioResult(), dos::kErrAccessDenied);
  f.close();
  f.erase();
  EXPECT_EQ(dos::ioResult(), dos::kErrAccessDenied);

  f.assign("IMAGE.DAT");
  f.rename("FINAL.$$$");
  EXPECT_EQ(dos::ioResult(), 0);
  EXPECT_TRUE(hostExists("c/FINAL.$$$"));
  // f follows its file through the rename, so erase removes FINAL.$$$ without a new assign.
  f.erase();
  EXPECT_EQ(dos::ioResult(), 0);
  EXPECT_FALSE(hostExists("c/FINAL.$$$"));
}

TEST_F(PascalFiles, TextLinesEndInCrLfAndReadBackAnyLineEnd) {
  dos::TextFile t;
  t.assign("OUT.HEX");
  t.rewrite();
  t.writeLine(":00000001FF");
  t.write("no end");
  t.close();
  EXPECT_EQ(dos::ioResult(), 0);
  EXPECT_EQ(hostRead("c/OUT.HEX"), ":00000001FF\r\nno end");

  put("c/in.txt", "dos\r\nunix\n" + std::string(300, 'x') + "\nlast\x1A" + "after");
  t.assign("IN.TXT");
  t.reset();
  std::string line;
  struct Expect {
    const char* text;
    std::size_t size;
  } lines[] = {{"dos", 3}, {"unix", 4}, {nullptr, 255}, {"last", 4}};
  for (const auto& e : lines) {
    ASSERT_FALSE(t.eof());
    // A line holds at most 255 characters. The rest of the 300 is dropped, not handed out as
    // another line, since the next read gives last.
    t.readLine(line);
    if (e.text) {
      EXPECT_EQ(line, e.text);
    }
    EXPECT_EQ(line.size(), e.size);
  }
  EXPECT_TRUE(t.eof());  // Ctrl-Z ends a text file
  t.readLine(line);
  EXPECT_EQ(line, "");
  // The result below also shows that reading past the end was no error: a pending one would have
  // held back this write.
  t.write("x");
  EXPECT_EQ(dos::ioResult(), dos::kIoNotOpenForOutput);
  t.close();
  t.readLine(line);
  EXPECT_EQ(dos::ioResult(), dos::kIoFileNotOpen);

  t.assign("OUT.HEX");
  t.append();
  t.writeLine("!");
  t.close();
  EXPECT_EQ(hostRead("c/OUT.HEX"), ":00000001FF\r\nno end!\r\n");
  t.readLine(line);
  EXPECT_EQ(dos::ioResult(), dos::kIoFileNotOpen);
  t.reset();
  t.write("x");
  EXPECT_EQ(dos::ioResult(), dos::kIoNotOpenForOutput);
  t.close();
  EXPECT_EQ(dos::ioResult(), 0);
}

using PascalFilesDeathTest = PascalFiles;

TEST_F(PascalFilesDeathTest, WithCheckingOnAnErrorEndsTheProgram) {
  // The block runs in a child process. exit(0) is reached only if the failing reset did not end
  // it, and the status expected is the run-time number.
  EXPECT_EXIT(
      {
        dos::setIoChecking(true);
        dos::RecordFile f;
        f.assign("NONE.DAT");
        f.reset(128);
        std::exit(0);
      },
      ::testing::ExitedWithCode(2), "Runtime error 2: File not found");
  // Four records are asked for and two exist. Without a count parameter to report that, the short
  // read is an error.
  EXPECT_EXIT(
      {
        dos::IoCheckingScope on(true);
        dos::RecordFile f;
        f.assign("SHORT.DAT");
        f.rewrite(1);
        f.blockWrite("ab", 2);
        f.seek(0);
        char buf[4];
        f.blockRead(buf, 4);
        std::exit(0);
      },
      ::testing::ExitedWithCode(100), "Runtime error 100: Disk read error");
}

}  // namespace
