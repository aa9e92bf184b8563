// The printer ports: the BIOS status byte, printing into a file or a device named by DOS_LPTn,
// and a device put behind a port by a test.
#include "platform/printer/printer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Drives the lpt calls with printer ports set up through environment variables, default paths or
// an installed device, and compares the status bytes they return with what reaches the files.
// Ports are numbered from 0, so DOS_LPT1 belongs to port 0 and DOS_LPT2 to port 1. Port settings
// are shared by the whole process, so a change of variable goes through a guard that resets the
// ports when it is made and again when it is undone. Tests that print to files work in a directory
// made new for each of them.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string because setenv may invalidate the pointer from getenv.
    // had_ keeps an unset variable apart from an empty one, so the destructor can unset it again.
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value != nullptr) ::setenv(name, value, 1); else ::unsetenv(name);
    lpt::resetPrinterPorts();
  }
  ~ScopedEnv() {
    if (had_) ::setenv(name_, old_.c_str(), 1); else ::unsetenv(name_);
    lpt::resetPrinterPorts();
  }
 private:
  // Only the pointer is kept, so the name must outlive the guard; the tests pass string literals.
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// A file that cannot be opened gives an empty string, not an error.
std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST(PrinterStatus, PortLinesBecomeTheBiosStatusByte) {
  // Status register: 80h not busy, 40h acknowledge (low while acknowledging), 20h paper out,
  // 10h selected, 08h error line (low on error).
  const struct { const char* what; std::uint8_t port; std::uint8_t bios; bool fails; } cases[] = {
      {"ready", 0xD8, 0x90, false},
      {"busy", 0x58, 0x10, false},
      {"acknowledging", 0x98, 0xD0, false},
      {"out of paper", 0xF8, 0xB0, true},
      {"error", 0xD0, 0x98, true},
      {"off line", 0xC8, 0x80, false},
      {"low bits ignored", 0xDF, 0x90, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The expected bytes keep the upper five bits and flip 40h and 08h: DFh loses its low bits to
    // become D8h, and D8h with 48h flipped is 90h.
    const std::uint8_t bios = lpt::biosStatusFromPortStatus(c.port);
    EXPECT_EQ(bios, c.bios);
    // Being off line is no failure by this mask: 29h holds paper out (20h), error (08h) and the
    // BIOS time-out bit (01h), but not selected (10h).
    EXPECT_EQ((bios & lpt::kFailureMask) != 0, c.fails);
  }
  EXPECT_EQ(lpt::kReady, 0x90);
  EXPECT_EQ(lpt::kFailureMask, 0x29);
}

TEST(PrinterPorts, DefaultDevicesAndEnvironment) {
  ScopedEnv one("DOS_LPT1", nullptr);
  ScopedEnv two("DOS_LPT2", nullptr);
  EXPECT_EQ(lpt::printerPath(0), "/dev/lp0");
  EXPECT_EQ(lpt::printerPath(1), "/dev/lp1");
  EXPECT_EQ(lpt::printerPath(2), "");
  EXPECT_EQ(lpt::printerPath(-1), "");
  // This guard nests inside `two` on the same variable. Destruction in reverse order first
  // restores the unset state, then the caller's value.
  ScopedEnv named("DOS_LPT2", "/tmp/somewhere.prn");
  EXPECT_EQ(lpt::printerPath(1), "/tmp/somewhere.prn");
  EXPECT_EQ(lpt::printerStatus(2), lpt::kIoError | lpt::kTimeOut);
  EXPECT_EQ(lpt::printChar(-1, 'A'), lpt::kIoError | lpt::kTimeOut);
}

class PrinterFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time apart; the removal clears what
    // an earlier process with the same id left.
    dir = fs::temp_directory_path() / ("printer-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(PrinterFileTest, CharactersGoIntoTheNamedFileUnchanged) {
  const fs::path out = dir / "lpt1.prn";
  ScopedEnv env("DOS_LPT1", out.c_str());
  EXPECT_EQ(lpt::initializePrinter(0), lpt::kReady);
  EXPECT_EQ(lpt::printerStatus(0), lpt::kReady);
  for (std::uint8_t ch : std::vector<std::uint8_t>{'A', 0x0A, 0x0D, 0x00, 0x0C, 0xFF}) {
    EXPECT_EQ(lpt::printChar(0, ch), lpt::kReady);
  }
  // The explicit length 6 is needed because the text holds a zero byte. The file is read while the
  // port is still in use, so the characters must arrive without a reset.
  EXPECT_EQ(slurp(out), std::string("A\n\r\0\f\xFF", 6));
}

TEST_F(PrinterFileTest, AnExistingFileIsPrintedToAtItsEnd) {
  const fs::path out = dir / "lpt2.prn";
  { std::ofstream(out, std::ios::binary) << "before"; }
  ScopedEnv env("DOS_LPT2", out.c_str());
  EXPECT_EQ(lpt::printChar(1, '!'), lpt::kReady);
  EXPECT_EQ(slurp(out), "before!");
}

TEST_F(PrinterFileTest, MissingDeviceAnswersErrorAndTimeOut) {
  // The temporary path lives until the end of this statement, which is enough because setenv
  // copies the value.
  ScopedEnv env("DOS_LPT1", (dir / "no-such-dir" / "x.prn").c_str());
  EXPECT_EQ(lpt::printerStatus(0), lpt::kIoError | lpt::kTimeOut);
  EXPECT_NE(lpt::printChar(0, 'A') & lpt::kFailureMask, 0);
}

TEST_F(PrinterFileTest, DeviceWithoutStatusLines) {
  {
    // A character device that takes everything is a ready printer.
    ScopedEnv env("DOS_LPT1", "/dev/null");
    EXPECT_EQ(lpt::printerStatus(0), lpt::kReady);
    EXPECT_EQ(lpt::printChar(0, 'A'), lpt::kReady);
  }
  {
    // A device that is full has run out of paper.
    ScopedEnv env("DOS_LPT1", "/dev/full");
    // /dev/full can be opened but refuses writes with "no space left", so the failure appears only
    // when a character is printed.
    const std::uint8_t status = lpt::printChar(0, 'A');
    EXPECT_NE(status & lpt::kOutOfPaper, 0);
    EXPECT_NE(status & lpt::kFailureMask, 0);
  }
}

TEST_F(PrinterFileTest, DefaultDeviceIsOnlyEverAPrinterDevice) {
  // Without DOS_LPTn the port's own device is used as it is: a missing one, or something that
  // is not a device, is a printer that is not there; nothing is created in its place.
  ScopedEnv one("DOS_LPT1", nullptr);
  ScopedEnv two("DOS_LPT2", nullptr);
  const fs::path missing = dir / "lp0";
  const fs::path plain = dir / "lp1";
  { std::ofstream(plain, std::ios::binary) << "kept"; }
  struct Case {
    const char* what;
    int port;
    std::string path;
    std::uint8_t status;
  } cases[] = {
      {"missing", 0, missing.string(), lpt::kIoError | lpt::kTimeOut},
      {"a plain file", 1, plain.string(), lpt::kIoError | lpt::kTimeOut},
      {"a character device", 0, "/dev/null", lpt::kReady},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lpt::setDefaultPrinterPath(c.port, c.path);
    EXPECT_EQ(lpt::printerPath(c.port), c.path);
    EXPECT_EQ(lpt::initializePrinter(c.port), c.status);
    EXPECT_EQ(lpt::printChar(c.port, 'A'), c.status);
    EXPECT_EQ(lpt::printerStatus(c.port), c.status);
    // The empty path brings the built-in device back, as the last two checks confirm; otherwise
    // the replaced path would stay for later tests.
    lpt::setDefaultPrinterPath(c.port, "");
  }
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(slurp(plain), "kept");
  EXPECT_EQ(lpt::printerPath(0), "/dev/lp0");
  EXPECT_EQ(lpt::printerPath(1), "/dev/lp1");
}

// Answers each call with `state` and records the traffic, so a test can choose the status and see
// what came through.
class FakePrinter final : public lpt::PrinterDevice {
 public:
  std::uint8_t initialize() override { ++inits; return state; }
  std::uint8_t printChar(std::uint8_t ch) override { printed.push_back(char(ch)); return state; }
  std::uint8_t status() override { return state; }
  std::uint8_t state = lpt::kReady;
  int inits = 0;
  std::string printed;
};

TEST_F(PrinterFileTest, InstalledDeviceTakesThePortsTraffic) {
  const fs::path out = dir / "host.prn";
  ScopedEnv env("DOS_LPT2", out.c_str());
  FakePrinter fake;
  fake.state = lpt::kOutOfPaper | lpt::kSelected;
  // The port has a named file as well, so the file's absence later shows that the device took
  // precedence, even for the initialize call.
  lpt::setPrinterDevice(1, &fake);
  EXPECT_EQ(lpt::initializePrinter(1), 0x30);
  EXPECT_EQ(lpt::printChar(1, 'x'), 0x30);
  EXPECT_EQ(lpt::printerStatus(1), 0x30);
  // The port must let go of the device before `fake` is destroyed at the end of the test. Printing
  // then goes to the file named by DOS_LPT2.
  lpt::setPrinterDevice(1, nullptr);
  EXPECT_EQ(fake.inits, 1);
  EXPECT_EQ(fake.printed, "x");
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(lpt::printChar(1, 'y'), lpt::kReady);
  EXPECT_EQ(slurp(out), "y");
}

}  // namespace
