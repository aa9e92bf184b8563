#include "platform/dos/program.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <ctime>

#include "platform/dos/drives.h"
#include "platform/dos/errors.h"
#include "platform/dos/files.h"
#include "tests/dos/dos_fixture.h"
#include "tests/support/scoped_env.h"

namespace {

using dostest::DriveFixture;

using EnvScope = testsupport::ScopedEnv;

// Holds only while C: is the host root, since the whole host path is put behind C: unchanged but
// for slashes and a to z: /usr/bin gives C:\USR\BIN.
std::string upperDos(const std::string& host) {
  std::string out = "C:";
  for (char c : host) out += c == '/' ? '\\' : static_cast<char>((c >= 'a' && c <= 'z') ? c - 32 : c);
  return out;
}

TEST(Program, OwnPathIsTheRealExecutable) {
  dostest::NoDriveSettings none;  // C: is the host root
  char* real = ::realpath("/proc/self/exe", nullptr);
  ASSERT_NE(real, nullptr);
  const std::string host = real;
  std::free(real);
  EXPECT_EQ(dos::programHostPath(), host);
  // Ties the test to the name of its binary, so building it under another name fails here.
  EXPECT_EQ(host.substr(host.rfind('/') + 1), "dos_tests");
  EXPECT_EQ(dos::programPath(), upperDos(host));
  // The last slash is kept, so programDirectory must end in a backslash and a file name can be put
  // straight behind it.
  const std::string dir = host.substr(0, host.rfind('/') + 1);
  EXPECT_EQ(dos::programDirectory(), upperDos(dir));
  // The DOS form leads back to the same file.
  EXPECT_EQ(dos::hostPath(dos::programPath()), host);
}

class ProgramOutsideTheDrives : public DriveFixture {};

TEST_F(ProgramOutsideTheDrives, OwnFileOpensWhateverTheDrivesMap) {
  // C: and D: are scratch directories: no drive holds the program.
  ASSERT_EQ(dos::programPath(), "");
  const std::string host = dos::programHostPath();
  struct stat st{};
  ASSERT_EQ(::stat(host.c_str(), &st), 0);
  // The file's stamp in local time, as DOS packs it.
  std::tm tm{};
  ASSERT_NE(::localtime_r(&st.st_mtime, &tm), nullptr);
  dos::DateTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  const std::uint16_t wantDate = dos::packDosDate(t), wantTime = dos::packDosTime(t);
  dos::File self;
  ASSERT_EQ(self.openProgramFile(), 0);
  std::uint16_t date = 0, time = 0;
  EXPECT_EQ(self.getTime(date, time), 0);
  EXPECT_EQ(date, wantDate);
  EXPECT_EQ(time, wantTime);
  char head[4] = {};
  std::size_t got = 0;
  EXPECT_EQ(self.read(head, sizeof head, got), 0);
  EXPECT_EQ(std::string(head, got), "\x7F" "ELF");
  std::uint64_t size = 0;
  EXPECT_EQ(self.size(size), 0);
  EXPECT_EQ(size, static_cast<std::uint64_t>(st.st_size));
  EXPECT_EQ(self.hostPath(), host);
  EXPECT_EQ(self.close(), 0);
}

TEST(Program, CommandProcessorFallsBackToShellThenBinSh) {
  struct Case {
    const char* comspec;
    const char* shell;
    const char* expect;
  } cases[] = {
      {"C:\\COMMAND.COM", "/bin/bash", "C:\\COMMAND.COM"},
      {nullptr, "/bin/bash", "/bin/bash"},
      {"", "/bin/bash", "/bin/bash"},
      {nullptr, nullptr, "/bin/sh"},
  };
  for (const Case& c : cases) {
    EnvScope a("COMSPEC", c.comspec), b("SHELL", c.shell);
    EXPECT_EQ(dos::commandProcessor(), c.expect);
    // getEnv gives the fallback for COMSPEC too, so code that reads the variable sees the same
    // shell as commandProcessor.
    EXPECT_EQ(dos::getEnv("COMSPEC").value_or("(none)"), c.expect);
  }
  EnvScope d("HFPROG_UNSET_FOR_TEST", nullptr);
  EXPECT_FALSE(dos::getEnv("HFPROG_UNSET_FOR_TEST").has_value());
  EnvScope e("HFPROG_SET_FOR_TEST", "x");
  EXPECT_EQ(dos::getEnv("HFPROG_SET_FOR_TEST"), "x");
}

class Spawn : public DriveFixture {
 protected:
  void SetUp() override {
    DriveFixture::SetUp();
    dos::setTerminalHandover([this] { events_ += "S"; }, [this] { events_ += "R"; });
  }
  void TearDown() override {
    // The callbacks capture this fixture, so they must be removed before it is destroyed.
    dos::setTerminalHandover(nullptr, nullptr);
    DriveFixture::TearDown();
  }
  // Mode 0755 matters: a file without execute permission is refused.
  void script(const std::string& rel, const std::string& body) { put(rel, "#!/bin/sh\n" + body + "\n", 0755); }
  std::string events_;
};

TEST_F(Spawn, RunsAProgramAndGivesItsExitStatus) {
  script("c/kv", "exit 5");
  script("c/Tool.sh", "pwd > where.txt; exit 0");
  dir("c/Data");
  int code = -1;
  // A program named with .EXE is found without the extension, regardless of case.
  EXPECT_EQ(dos::spawnProgram("C:\\KV.EXE", {"/m"}, code), 0);
  EXPECT_EQ(code, 5);
  EXPECT_EQ(events_, "SR");  // the terminal handed over and taken back

  // The program starts in the current directory of the current drive.
  ASSERT_EQ(dos::changeDirectory("\\DATA"), 0);
  EXPECT_EQ(dos::spawnProgram("\\TOOL.SH", {}, code), 0);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(hostRead("c/Data/where.txt"), c_ + "/Data\n");

  EXPECT_EQ(dos::spawnProgram("/bin/sh", {"sh", "-c", "kill -9 $$"}, code), 0);
  // Death by a signal is reported as 128 plus its number, as shells do: 128 + 9 = 137.
  EXPECT_EQ(code, 128 + SIGKILL);

  events_.clear();
  EXPECT_EQ(dos::spawnProgram("\\NONE.EXE", {}, code), dos::kErrFileNotFound);
  EXPECT_EQ(dos::spawnProgram("\\NODIR\\NONE.EXE", {}, code), dos::kErrPathNotFound);
  EXPECT_EQ(dos::spawnProgram("\\DATA", {}, code), dos::kErrAccessDenied);
  EXPECT_EQ(events_, "");  // nothing to start: the terminal stays
  put("c/plain.txt", "no program", 0644);
  EXPECT_EQ(dos::spawnProgram("\\PLAIN.TXT", {}, code), dos::kErrAccessDenied);
  // Unlike the three failures before, this file was found, so the terminal was handed over before
  // the start failed and had to be taken back.
  EXPECT_EQ(events_, "SR");

  // Inside a suspension of the caller's own the spawn leaves the terminal alone.
  events_.clear();
  dos::suspendTerminal();
  EXPECT_EQ(dos::spawnProgram("C:\\KV.EXE", {}, code), 0);
  EXPECT_EQ(events_, "S");
  dos::resumeTerminal();
  EXPECT_EQ(events_, "SR");
  dos::resumeTerminal();  // one too many: nothing
  EXPECT_EQ(events_, "SR");
}

TEST_F(Spawn, CommandsGoThroughTheCommandProcessorAndClsClears) {
  // With COMSPEC unset the commands go to the shell named in SHELL.
  EnvScope a("COMSPEC", nullptr), b("SHELL", "/bin/sh");
  int code = -1;
  EXPECT_EQ(dos::runCommand("exit 3", code), 0);
  EXPECT_EQ(code, 3);
  ::testing::internal::CaptureStdout();
  // Spaces and letter case do not matter for CLS. The output expected moves the cursor home and
  // clears the screen.
  EXPECT_EQ(dos::runCommand(" CLS ", code), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\x1b[H\x1b[2J");
  EXPECT_EQ(code, 0);

  // SHELL still names a working shell, but a COMSPEC that cannot be found is an error and does not
  // fall back to it.
  EnvScope c("COMSPEC", "C:\\NOSHELL.COM");
  EXPECT_EQ(dos::runCommand("exit 3", code), dos::kErrFileNotFound);
  EXPECT_EQ(dos::runCommandProcessor(code), dos::kErrFileNotFound);
}

using SpawnDeathTest = Spawn;

TEST_F(SpawnDeathTest, ExecReplacesTheProgram) {
  script("c/kv", "exit 7");
  // Status 7 comes from the script. 99 would mean that execProgram had returned.
  EXPECT_EXIT(
      {
        dos::execProgram("C:\\KV.EXE", {"/m"});
        std::exit(99);
      },
      ::testing::ExitedWithCode(7), "");
  // When the program cannot be started the caller goes on, the terminal taken back.
  EXPECT_EQ(dos::execProgram("C:\\NONE.EXE", {"/m"}), dos::kErrFileNotFound);
  put("c/noexec", "#!/bin/sh\n", 0644);
  EXPECT_EQ(dos::execProgram("C:\\NOEXEC", {"/m"}), dos::kErrAccessDenied);
  // Neither refusal touched the terminal, unlike a spawn of a file without execute permission. The
  // child above worked on its own copy of events_, so nothing from it shows here.
  EXPECT_EQ(events_, "");
}

}  // namespace
