// The platform layers as the built programs meet them in a real terminal under tmux: the
// program's own file outside every drive, the printer port with nothing named for it, the
// colours of a scroll bar, a message written past the screen layer, and a stop from outside.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/harness/pty_pair.h"
#include "tests/harness/tmux_session.h"
#include "tests/support/sgr_colour.h"

namespace {

using harness::TmuxSession;
using testsupport::colourAt;

const char kMenuBar[] = "  File  Transceiver  Options  Help";

// A scratch directory, removed at the end.
class Scratch {
 public:
  Scratch() {
    std::string templ = (std::filesystem::temp_directory_path() / "platform-tmux-XXXXXX").string();
    if (::mkdtemp(templ.data()) != nullptr) root = templ;
  }
  ~Scratch() {
    std::error_code ignored;
    if (!root.empty()) std::filesystem::remove_all(root, ignored);
  }
  std::string root;
};

bool copyProgram(const std::string& from, const std::string& to) {
  std::error_code ec;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  return !ec && ::chmod(to.c_str(), 0755) == 0;
}

// km copied into <root>/BIN with its data directory beside it, started in <root>, the serial
// line a pty of its own (the session clears the caller's settings of the programs).
class KmRun {
 public:
  KmRun() {
    ok = !scratch.root.empty() && line.ok() &&
         std::filesystem::create_directories(scratch.root + "/BIN/KM") &&
         copyProgram(harness::buildPath("app/km"), scratch.root + "/BIN/km");
  }
  TmuxSession::Options options(std::vector<std::string> before = {}) const {
    before.push_back(scratch.root + "/BIN/km");
    TmuxSession::Options o = TmuxSession::command(before);
    o.workDir = scratch.root;
    o.env["DOS_COM1"] = line.slavePath();
    o.env["DOS_COM2"] = line.slavePath();
    return o;
  }
  Scratch scratch;
  harness::PtyPair line;
  bool ok = false;
};

TEST(ProgramsInATerminal, EpromProgrammersStartWithTheirOwnFileOutsideEveryDrive) {
  TMUX_SKIP_IF_MISSING();
  // Drive C: is a directory that does not hold the program; the banner shows the program
  // file's date all the same.
  struct Case {
    const char* program;
    const char* banner;
  } cases[] = {{"ma1000/promser", "File Ver."}, {"mps1/promcard", "Mondo Ver."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    Scratch drive;
    ASSERT_FALSE(drive.root.empty());
    TmuxSession::Options o = TmuxSession::command({harness::buildPath(c.program)});
    o.workDir = drive.root;
    o.env["DOS_DRIVE_C"] = drive.root;
    o.env["DOS_MPS1_SIM"] = drive.root + "/eprom.bin";
    std::ofstream(drive.root + "/eprom.bin", std::ios::binary) << std::string(65536, '\xFF');
    TmuxSession t(o);
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.waitFor("Press  <RETURN> to Continue")) << t.capture(false, true);
    ASSERT_TRUE(t.waitFor(c.banner)) << t.capture();
    struct stat st{};
    ASSERT_EQ(::stat(harness::buildPath(c.program).c_str(), &st), 0);
    std::tm tm{};
    ASSERT_NE(::localtime_r(&st.st_mtime, &tm), nullptr);
    char date[48];
    std::snprintf(date, sizeof date, "%2d/%2d/%d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
    EXPECT_TRUE(t.waitFor(date)) << date << "\n" << t.capture();
    t.sendKeys({"Enter"});
    ASSERT_TRUE(t.waitFor("SELECT TCVR TYPE")) << t.capture();
    t.sendKeys({"Escape"});
    t.sendKeys({"Escape"});
    const int pid = t.programPid();
    if (pid > 0) ::kill(pid, SIGTERM);
    ASSERT_TRUE(t.waitForExit()) << t.capture();
  }
}

TEST(ProgramsInATerminal, KmPrintsToNoPrinterWhenNothingIsNamedForTheDefaultPort) {
  TMUX_SKIP_IF_MISSING();
  // LPT1 with no DOS_LPT1: its device is not there (or is a stray plain file, not a printer),
  // so the print stops with the printer message and nothing is created or written in its place.
  struct stat before{};
  const bool existed = ::stat("/dev/lp0", &before) == 0;
  if (existed && S_ISCHR(before.st_mode)) GTEST_SKIP() << "a printer device is fitted at /dev/lp0";
  KmRun run;
  ASSERT_TRUE(run.ok);
  TmuxSession t(run.options());
  ASSERT_TRUE(t.ok()) << t.error();
  ASSERT_TRUE(t.waitFor(kMenuBar)) << t.capture();
  ASSERT_TRUE(t.sendKeys({"M-p"}));
  ASSERT_TRUE(t.waitFor("Please confirm your print options")) << t.capture();
  ASSERT_TRUE(t.sendKeys({"Enter"}));
  EXPECT_TRUE(t.waitFor("off-line")) << t.capture();
  struct stat after{};
  const bool exists = ::stat("/dev/lp0", &after) == 0;
  if (!existed && exists && S_ISREG(after.st_mode)) ::unlink("/dev/lp0");  // the old fault's leftover
  EXPECT_EQ(exists, existed);
  if (existed && exists) {
    EXPECT_EQ(after.st_size, before.st_size);
  }
  ASSERT_TRUE(t.sendKeys({"Escape"}));
}

TEST(ProgramsInATerminal, KmScrollBarInTheColoursOfItsWindowInBothLooks) {
  TMUX_SKIP_IF_MISSING();
  // The channel editor's scroll bar: cyan on blue in colour, light grey on black in the
  // monochrome look (KM set); never bright white on red.
  struct Case {
    const char* km;
    std::pair<int, int> colour;
  } cases[] = {{nullptr, {36, 44}}, {"1", {37, 40}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.km ? "monochrome" : "colour");
    KmRun run;
    ASSERT_TRUE(run.ok);
    TmuxSession::Options o = run.options();
    if (c.km) o.env["KM"] = c.km;
    TmuxSession t(o);
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.waitFor(kMenuBar)) << t.capture();
    ASSERT_TRUE(t.waitFor("\u25B2")) << t.capture();
    const std::string coloured = t.capture(true);
    EXPECT_EQ(colourAt(coloured, "\u25B2"), c.colour) << coloured;
    EXPECT_EQ(colourAt(coloured, "\u2593"), c.colour) << coloured;
    EXPECT_EQ(colourAt(coloured, "\u25BC"), c.colour) << coloured;
    const int pid = t.programPid();
    if (pid > 0) ::kill(pid, SIGTERM);
    ASSERT_TRUE(t.waitForExit()) << t.capture();
  }
}

TEST(ProgramsInATerminal, KmDrawsTheWholeScreenAgainAfterAMessageOutsideTheViews) {
  TMUX_SKIP_IF_MISSING();
  // CONFIG.KVM cannot be created (a directory stands in its place, which stops root too): km
  // says so on its standard output while its screen is up; the screen is drawn over it.
  KmRun run;
  ASSERT_TRUE(run.ok);
  ASSERT_TRUE(std::filesystem::create_directory(run.scratch.root + "/BIN/CONFIG.KVM"));
  TmuxSession t(run.options());
  ASSERT_TRUE(t.ok()) << t.error();
  ASSERT_TRUE(t.waitFor("Channel List")) << t.capture();
  ASSERT_TRUE(t.waitFor(kMenuBar)) << t.capture();
  EXPECT_EQ(t.lines().at(0).rfind(kMenuBar, 0), 0u) << t.capture();
  EXPECT_EQ(t.capture().find("could not be created"), std::string::npos) << t.capture();
  const int pid = t.programPid();
  if (pid > 0) ::kill(pid, SIGTERM);
  ASSERT_TRUE(t.waitForExit()) << t.capture();
}

TEST(ProgramsInATerminal, KmStoppedFromOutsideGivesTheTerminalBackAndTakesItAgain) {
  TMUX_SKIP_IF_MISSING();
  KmRun run;
  ASSERT_TRUE(run.ok);
  // As a job of its own under a shell with job control, so that the stop stops it.
  TmuxSession t(run.options({harness::buildPath("tests/screen/as_job")}));
  ASSERT_TRUE(t.ok()) << t.error();
  ASSERT_TRUE(t.waitFor(kMenuBar)) << t.capture();
  EXPECT_TRUE(t.alternateScreen());
  EXPECT_EQ(t.format("#{mouse_any_flag}"), "1");
  const int job = t.programPid();
  ASSERT_GT(job, 0);
  int km = -1;
  for (int attempt = 0; attempt < 200 && km <= 0; ++attempt) {
    std::ifstream in("/proc/" + std::to_string(job) + "/task/" + std::to_string(job) + "/children");
    if (!(in >> km)) usleep(10000);
  }
  ASSERT_GT(km, 0);
  ASSERT_EQ(::kill(km, SIGTSTP), 0);
  bool given = false;
  for (int attempt = 0; attempt < 300 && !given; ++attempt) {
    given = !t.alternateScreen() && t.format("#{mouse_any_flag}") == "0";
    if (!given) usleep(10000);
  }
  EXPECT_TRUE(given) << t.format("alternate #{alternate_on} mouse #{mouse_any_flag}");
  ASSERT_EQ(::kill(km, SIGCONT), 0);
  ASSERT_TRUE(t.waitFor(kMenuBar)) << t.capture();
  EXPECT_TRUE(t.alternateScreen());
  EXPECT_EQ(t.format("#{mouse_any_flag}"), "1");
  EXPECT_TRUE(t.waitFor("Channel List")) << t.capture();
  // The keys reach km again: the File menu opens.
  ASSERT_TRUE(t.sendKeys({"M-f"}));
  EXPECT_TRUE(t.waitFor("New...")) << t.capture();
  ASSERT_TRUE(t.sendKeys({"Escape"}));
  ::kill(km, SIGTERM);
  ASSERT_TRUE(t.waitForExit()) << t.capture();
}

TEST(ProgramsInATerminal, AllThreeSayWholeThatTheTerminalShrankAndDrawAgainWhenItGrows) {
  TMUX_SKIP_IF_MISSING();
  // The terminal shrinks to 40x25 while the program runs: the message about its size is
  // broken between words over as many lines as it needs; at 80x25 the screen is back.
  const std::vector<std::string> wrapped = {"The terminal has 40 columns and 25",
                                            "lines; this program needs at least 80",
                                            "columns and 25 lines."};
  struct Case {
    const char* program;
    const char* shown;  // what the program shows at 80x25
  } cases[] = {{"app/km", "Channel List"},
               {"ma1000/promser", "Press  <RETURN> to Continue"},
               {"mps1/promcard", "Press  <RETURN> to Continue"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    KmRun run;  // the scratch tree and a serial line; the EPROM programmers run from there too
    ASSERT_TRUE(run.ok);
    TmuxSession::Options o = run.options();
    if (std::string(c.program) != "app/km") {
      o.command = {harness::buildPath(c.program)};
      o.env["DOS_DRIVE_C"] = run.scratch.root;
      o.env["DOS_MPS1_SIM"] = run.scratch.root + "/eprom.bin";
      std::ofstream(run.scratch.root + "/eprom.bin", std::ios::binary) << std::string(65536, '\xFF');
    }
    TmuxSession t(o);
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.waitFor(c.shown)) << t.capture(false, true);
    ASSERT_TRUE(t.resize(40, 25));
    std::vector<std::string> rows;
    for (int i = 0; i < 300 && rows != wrapped; ++i) {
      if (i > 0) usleep(30 * 1000);
      rows = t.lines();
      while (!rows.empty() && rows.back().empty()) rows.pop_back();
    }
    EXPECT_EQ(rows, wrapped);
    ASSERT_TRUE(t.resize(80, 25));
    EXPECT_TRUE(t.waitFor(c.shown)) << t.capture();
    EXPECT_EQ(t.capture().find("The terminal has"), std::string::npos) << t.capture();
    const int pid = t.programPid();
    if (pid > 0) ::kill(pid, SIGTERM);
    ASSERT_TRUE(t.waitForExit()) << t.capture();
  }
}

}  // namespace
