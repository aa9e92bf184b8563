// Serial-number allocation from SERIAL.K-m in the current directory (the data directory).
#include "tests/app_filemgr/fm_fixture.h"

namespace kmfm {
namespace {

using Strings = std::vector<std::string>;

// The two explanatory lines that follow the numbers in a rewritten file. Allocation writes them
// itself: the case without a tail below ends up with them too.
const std::string kTail = "Line 1= Maximum allocatable S/N;\r\nLine 2 = Next S/N to allocate\r\n";

class SerialNumberTest : public FileManagerTest {
 protected:
  // Start-up makes C:\DATA the current directory, so the bare name SERIAL.K-m resolves to
  // DATA/SERIAL.K-m on the host.
  void SetUp() override {
    FileManagerTest::SetUp();
    startUp();
  }
  void allocate() { sendCommand(fm, cmAllocateSerialNo); }
};

TEST_F(SerialNumberTest, TheNextNumberIsCountedOnAndTheFileRewritten) {
  struct Case {
    const char* what;
    std::string before;
    std::string after;
  } cases[] = {
      {"DOS line ends", "1000\r\n17\r\n" + kTail, "1000\r\n18\r\n" + kTail},
      {"Unix line ends, no tail", "1000\n17\n", "1000\r\n18\r\n" + kTail},
      {"the last number", "18\r\n17\r\n", "18\r\n18\r\n" + kTail},
      {"blanks and text behind the digits", "  500 max\r\n+41 next\r\n", "500\r\n42\r\n" + kTail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeHost("DATA/SERIAL.K-m", c.before);
    allocate();
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_EQ(readHost("DATA/SERIAL.K-m"), c.after);
  }
}

TEST_F(SerialNumberTest, AnUnusableFileIsReportedAndLeftAsItIs) {
  struct Case {
    const char* what;
    std::string content;
  } cases[] = {
      {"one line", "1000\r\n"},
      {"maximum zero", "0\r\n5\r\n"},
      {"next zero", "1000\r\n0\r\n"},
      {"no number", "many\r\nfew\r\n"},
      {"beyond 32 bits", "99999999999\r\n5\r\n"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeHost("DATA/SERIAL.K-m", c.content);
    // The answer has to be queued before the command, because the error box is modal and takes its
    // input from the script.
    ok();
    allocate();
    EXPECT_EQ(takeBoxes(), Strings{"Error: SERIAL.K-m is corrupted and cannot be used."});
    EXPECT_EQ(readHost("DATA/SERIAL.K-m"), c.content);
  }
  // A missing file gives the same box as an unusable one and is not created.
  std::filesystem::remove(host("DATA/SERIAL.K-m"));
  ok();
  allocate();
  EXPECT_EQ(takeBoxes(), Strings{"Error: SERIAL.K-m is corrupted and cannot be used."});
  EXPECT_FALSE(hostExists("DATA/SERIAL.K-m"));
}

TEST_F(SerialNumberTest, NoNumberBeyondTheMaximum) {
  const std::string reached =
      "Error: You have reached the maximum serial number allocated to this PC. Please contact "
      "Production Engineering.";
  // 2147483647 is the largest signed 32-bit value, so a limit check that added one first would
  // overflow.
  for (const std::string& content :
       {std::string("18\r\n18\r\n"), std::string("2147483647\r\n2147483647\r\n")}) {
    SCOPED_TRACE(content);
    writeHost("DATA/SERIAL.K-m", content);
    ok();
    allocate();
    EXPECT_EQ(takeBoxes(), Strings{reached});
    EXPECT_EQ(readHost("DATA/SERIAL.K-m"), content);
  }
}

TEST_F(SerialNumberTest, AFileThatCannotBeRewrittenKeepsItsNumbers) {
  const std::string content = "1000\r\n17\r\n" + kTail;
  writeHost("DATA/SERIAL.K-m", content);
  // Reading still works without the write bits, so allocation gets as far as the rewrite before it
  // fails.
  makeReadOnly("DATA/SERIAL.K-m");
  ok();
  allocate();
  EXPECT_EQ(takeBoxes(),
            Strings{"Error: Could not open SERIAL.K-m for update - serial numbers will be incorrect."});
  EXPECT_EQ(readHost("DATA/SERIAL.K-m"), content);
}

}  // namespace
}  // namespace kmfm
