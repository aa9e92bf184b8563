// KM's application object and main: the order of start-up and end, the memory check, the idle
// work, the palettes, unhandled events, the DOS shell and the hand-over to the launcher.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "chanstore/configfile.h"
#include "platform/dos/program.h"
#include "tests/app/km_fixture.h"
#include "tests/harness/tmux_session.h"
#include "tests/support/scoped_env.h"

namespace {

using kmtest::KmTest;

// A file that cannot be opened yields an empty string, so a missing log shows up as a failed
// comparison.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool fileExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

void writeScript(const std::string& path, const std::string& body) {
  // The temporary stream is closed at the end of this statement, so the script is complete and no
  // longer open for writing when it is run.
  std::ofstream(path) << "#!/bin/sh\n" << body;
  ::chmod(path.c_str(), 0755);
}

using testsupport::ScopedEnv;

class ApplicationTest : public KmTest {};

// --- start-up and end ---------------------------------------------------------------------

TEST_F(ApplicationTest, TooLittleMemoryPrintsTheMessageWaitsAndEndsWithoutAnything) {
  KmParts parts = recordingParts();
  // One below the limit, while the next test uses the limit itself; together they pin the
  // comparison to "less than".
  parts.freeHeap = [] { return kMinimumFreeHeap - 1; };
  const auto before = clock_->monotonicMs();
  testing::internal::CaptureStdout();
  EXPECT_EQ(runKm(parts), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "\nThere is not enough free memory to run KV for 5720/5860.\n");
  // The wait is measured on the fixture's clock and only its lower bound is checked.
  EXPECT_GE(clock_->monotonicMs() - before, 4000u);
  EXPECT_TRUE(log.all.empty());  // no window, no handler object
  EXPECT_FALSE(fileExists(dir + "/CONFIG.KVM"));
  // The early end must not hand over to the launcher either.
  EXPECT_EQ(overlays, 0);
}

TEST_F(ApplicationTest, JustEnoughMemoryStartsTheProgram) {
  KmParts parts = recordingParts();
  parts.freeHeap = [] { return kMinimumFreeHeap; };
  // Keys are queued before the run because runKm() returns only when the program has ended.
  hb->pushKey(kbAltX);
  testing::internal::CaptureStdout();
  EXPECT_EQ(runKm(parts), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(overlays, 1);
}

TEST_F(ApplicationTest, ConfigurationLivesBesideTheProgramAndTheLauncherTooWithSlashM) {
  ASSERT_EQ(::mkdir((dir + "/BIN").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir + "/DATA").c_str(), 0755), 0);
  // The current directory is made different from the program's, so the file checks below can tell
  // which of the two was used.
  ASSERT_EQ(dos::changeDirectory("C:\\DATA"), 0);
  programPath = "C:\\BIN\\KM.EXE";
  hb->pushKey(kbAltX);
  testing::internal::CaptureStdout();
  EXPECT_EQ(runKm(recordingParts()), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(fileExists(dir + "/BIN/CONFIG.KVM"));
  EXPECT_FALSE(fileExists(dir + "/DATA/CONFIG.KVM"));
  EXPECT_EQ(overlays, 1);
  // The launcher is looked for beside the program, although the current directory is C:\DATA.
  EXPECT_EQ(overlayPath, "C:\\BIN\\KV.EXE");
  EXPECT_EQ(overlayArgs, std::vector<std::string>{"/m"});
  // The handler objects are gone before the hand-over; the configuration object too once
  // the launcher could not be started.
  EXPECT_EQ(fileManager, nullptr);
  EXPECT_EQ(printManager, nullptr);
  EXPECT_EQ(transceiverLink, nullptr);
  EXPECT_EQ(configFile, nullptr);
}

TEST_F(ApplicationTest, WithoutALauncherKmSimplyEnds) {
  KmParts parts = recordingParts();
  // The real call replaces the recording one; that runKm() comes back at all shows that no
  // launcher took over the process.
  parts.overlay = dos::execProgram;
  hb->pushKey(kbAltX);
  testing::internal::CaptureStdout();
  EXPECT_EQ(runKm(parts), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(hb->suspended());
}

// The real hand-over: the process becomes KV.EXE from the program's directory, with "/m" as
// its only argument, in the directory km was started from.
TEST_F(ApplicationTest, AltXHandsTheProcessOverToTheLauncher) {
  ASSERT_EQ(::mkdir((dir + "/BIN").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir + "/START").c_str(), 0755), 0);
  {
    std::ifstream src(harness::buildPath("tests/app/km_fake_launcher"), std::ios::binary);
    ASSERT_TRUE(src.good());
    // The block closes both streams before the program is run; a file still open for writing could
    // not be executed.
    std::ofstream dst(dir + "/BIN/KV.EXE", std::ios::binary);
    dst << src.rdbuf();
  }
  ::chmod((dir + "/BIN/KV.EXE").c_str(), 0755);
  ASSERT_EQ(dos::changeDirectory("C:\\START"), 0);
  // Given without an extension this time; the launcher must still be found in the same directory.
  programPath = "C:\\BIN\\KM";
  // Output still in the buffer would be copied into the child and could be written twice.
  std::fflush(stdout);
  // A successful hand-over replaces the whole process, so it runs in a child and the test itself
  // survives to look at the result.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    KmParts parts = recordingParts();
    parts.overlay = dos::execProgram;
    // Each way out has its own code: 41 when the queued input runs dry, 42 when runKm() returns, 7
    // from the launcher.
    hb->setExhaustedHandler([] { ::_exit(41); });
    hb->pushKey(kbAltX);
    runKm(parts);
    ::_exit(42);  // only when the hand-over failed
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7) << "the launcher's exit code";
  // The directory in the log must be START, where the program was started, and not BIN, where the
  // launcher lies.
  EXPECT_EQ(readFile(dir + "/BIN/launcher.log"), "argc=1\nargv[0]=/m\ncwd=" + dir + "/START\n");
}

// --- idle work ----------------------------------------------------------------------------

class RecordingConfig : public ConfigFile {
 public:
  RecordingConfig(const char* programPath, kmtest::Log* log) : ConfigFile(programPath), log_(log) {}
  void handleEvent(TEvent& event) override {
    // Logged before the base class acts, so the entry keeps its place in the order even if
    // handling it logs something more.
    if (event.what == evCommand) log_->all.push_back("config:" + std::to_string(event.message.command));
    ConfigFile::handleEvent(event);
  }

 private:
  kmtest::Log* log_;
};

TEST_F(ApplicationTest, IdlePassSendsSpoolClockAndSaveInThisOrder) {
  testing::internal::CaptureStdout();
  RecordingConfig config("C:\\KM", &log);
  testing::internal::GetCapturedStdout();
  kmtest::RecordingHandler print("print", &log);
  kmtest::RecordingView info(TRect(0, 0, 1, 1), "info", &log, 0, false);
  // The application is built here without runKm(), so the test puts its own objects into the
  // globals the idle work sends to.
  configFile = &config;
  printManager = &print;
  fileInfoLine = &info;
  {
    // The inner block ends the application while the objects behind the globals still exist.
    ProgrammerApp app;
    app.idle();
    // The second pass shows that the order repeats and that nothing is sent only once.
    app.idle();
  }
  // The globals are cleared before the local objects they point to go out of scope.
  configFile = nullptr;
  printManager = nullptr;
  fileInfoLine = nullptr;
  const std::vector<std::string> expected = {"print:161", "info:123", "config:230",
                                             "print:161", "info:123", "config:230"};
  EXPECT_EQ(log.all, expected);
}

// A modal box opened from the idle work runs idle passes of its own; they must not start the
// idle work again inside itself.
TEST_F(ApplicationTest, IdleWorkDoesNotReEnterItselfWhileABoxRunsFromIt) {
  KmParts parts = recordingParts();
  int depth = 0, deepest = 0, boxes = 0, clockAtOpen = -1, clockAtClose = -1;
  // The handler made here opens a message box in the middle of the idle work, and the box runs an
  // event loop with idle passes of its own.
  parts.makePrintManager = [&] {
    auto* h = new kmtest::RecordingHandler("print", &log);
    h->onCommand = [&](ushort command) {
      if (command != cmSpoolTick) return;
      ++depth;
      // Depth rises on entry and falls on exit, so a spool tick arriving inside another would
      // record 2.
      deepest = std::max(deepest, depth);
      // Only the first tick opens a box; later ones just count, which lets the program reach
      // Alt-X.
      if (boxes++ == 0) {
        // The clock count is taken on both sides of the box, which stays open for a while because
        // of the queued wait.
        clockAtOpen = log.clockTicks;
        messageBox("Printer not ready", mfError | mfOKButton);
        clockAtClose = log.clockTicks;
      }
      --depth;
    };
    return h;
  };
  bool boxShown = false;
  hb->pushWait(300);
  hb->pushCall([&] { boxShown = hb->contains("Printer not ready"); });
  // Esc closes the box, so that the Alt-X queued after it reaches the program.
  hb->pushKey(kbEsc);
  hb->pushWait(100);
  hb->pushKey(kbAltX);
  testing::internal::CaptureStdout();
  runKm(parts);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(boxShown);
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(clockAtOpen, clockAtClose) << "no clock tick while the box ran from the idle work";
  EXPECT_GT(log.spoolTicks, 2) << "the idle work goes on after the box";
  EXPECT_GT(log.clockTicks, 1);
}

// --- palettes -----------------------------------------------------------------------------

TEST_F(ApplicationTest, ColourPaletteChangesSevenEntriesOfTheStandardOne) {
  // KM must be absent, because its mere presence selects the monochrome palette.
  ScopedEnv noKm("KM", nullptr);
  struct Entry {
    int index;
    uchar standard;
    uchar km;
  };
  const Entry changed[] = {{4, 0x74, 0x79},  {5, 0x20, 0x0F},  {7, 0x24, 0x09}, {42, 0x2B, 0x20},
                           {43, 0x2F, 0x0F}, {45, 0x2E, 0x2B}, {51, 0x2F, 0x0F}};
  ProgrammerApp app;
  TPalette& p = app.getPalette();
  const TPalette standard(cpAppColor);
  ASSERT_EQ(p.size(), 63);
  // Palette entries are numbered from 1, so the loop runs from 1 to 63 inclusive.
  for (int i = 1; i <= 63; ++i) {
    const Entry* e = nullptr;
    for (const Entry& c : changed)
      if (c.index == i) e = &c;
    if (e != nullptr) {
      // The standard value is checked as well, so a change in the library's palette is reported as
      // such: entry 4 must go from 74h to 79h.
      EXPECT_EQ(standard[i], e->standard) << "entry " << i;
      EXPECT_EQ(p[i], e->km) << "entry " << i;
    } else {
      EXPECT_EQ(p[i], standard[i]) << "entry " << i;
    }
  }
  EXPECT_EQ(TView::shadowSize.x, 2);
  EXPECT_FALSE(TView::showMarkers);
}

TEST_F(ApplicationTest, MenuColoursOnTheScreen) {
  ScopedEnv noKm("KM", nullptr);
  struct Cell {
    const char* text;
    int offset;  // cell within the text
    uchar attr;
  };
  std::vector<std::pair<std::string, uchar>> seen;
  const Cell cells[] = {
      {"File", 0, 0x09},         // the open menu's title: selected shortcut letter
      {"File", 1, 0x0F},         // and selected text
      {"Transceiver", 0, 0x79},  // shortcut letter on the bar
      {"Transceiver", 1, 0x70},  // bar text
      {" New...", 1, 0x09}, // shortcut letter of the selected item
      {" New...", 2, 0x0F}, // selected item
      {" Load...", 1, 0x79},
      {" Load...", 2, 0x70},
  };
  hb->pushKey(kbAltF);
  // The cells are read while the File menu is open; after the run the screen no longer shows it,
  // so the attributes are collected here and compared later.
  hb->pushCall([&] {
    for (const Cell& c : cells) {
      const auto at = hb->find(c.text);
      // A text that is not found records FFh, which equals none of the expected attributes and so
      // fails under its own name.
      seen.emplace_back(std::string(c.text) + "+" + std::to_string(c.offset),
                        at ? hb->attrAt(at->first + c.offset, at->second) : 0xFF);
    }
  });
  hb->pushKey(kbEsc);
  hb->pushKey(kbAltX);
  testing::internal::CaptureStdout();
  runKm(recordingParts());
  testing::internal::GetCapturedStdout();
  // Without this check the loop below would pass with nothing to compare if the queued call had
  // never run.
  ASSERT_EQ(seen.size(), std::size(cells));
  for (std::size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(seen[i].second, cells[i].attr) << seen[i].first;
}

TEST_F(ApplicationTest, KmVariableSelectsMonochromeWithoutShadowsAndWithMarkers) {
  // The empty value is in the list because the variable counts by being set, not by its content.
  for (const char* value : {"", "1", "anything"}) {
    ScopedEnv km("KM", value);
    // These settings are static and outlive each application, so every round puts them back to the
    // colour state; otherwise the second round would pass on what the first one left.
    TProgram::appPalette = apColor;
    TView::shadowSize = TPoint{2, 1};
    TView::showMarkers = false;
    ProgrammerApp app;
    TPalette& p = app.getPalette();
    const TPalette mono(cpAppMonochrome);
    for (int i = 1; i <= 63; ++i) ASSERT_EQ(p[i], mono[i]) << "KM=" << value << " entry " << i;
    EXPECT_EQ(TProgram::appPalette, apMonochrome);
    EXPECT_EQ(TView::shadowSize.x, 0);
    EXPECT_EQ(TView::shadowSize.y, 0);
    EXPECT_TRUE(TView::showMarkers);
    EXPECT_EQ(scr::screen().attrAt(3, 0), mono[2]) << "menu bar text";
  }
}

TEST_F(ApplicationTest, BlackAndWhiteChosenByTheVideoModeStands) {
  ScopedEnv noKm("KM", nullptr);
  // Set before the application is built, to show that construction and getPalette() leave the
  // choice alone when KM is absent.
  TProgram::appPalette = apBlackWhite;
  ProgrammerApp app;
  TPalette& p = app.getPalette();
  const TPalette bw(cpAppBlackWhite);
  for (int i = 1; i <= 63; ++i) ASSERT_EQ(p[i], bw[i]) << "entry " << i;
}

// --- unhandled events ---------------------------------------------------------------------

TEST_F(ApplicationTest, UnhandledEventsAreDroppedSilently) {
  KmParts parts = recordingParts();
  // Without a channel editor there is no view to take the keys and commands posted below.
  parts.makeChannelEditor = nullptr;
  std::string before, after;
  hb->pushWait(30);
  // The screen is copied before and after the stray events, and the two copies must be identical.
  hb->pushCall([&] { before = hb->screenText(); });
  hb->pushKey(kbAltY);
  hb->pushKey(kbAltZ);
  hb->pushKey(kbCtrlA);
  hb->pushCall([] { post(999); });
  hb->pushCall([] { post(cmGotoChannel); });
  hb->pushWait(30);
  hb->pushCall([&] { after = hb->screenText(); });
  hb->pushKey(kbAltQ);
  testing::internal::CaptureStdout();
  runKm(parts);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(before == after) << after;
  EXPECT_EQ(hb->beeps(), 0);
}

// --- DOS shell ----------------------------------------------------------------------------

TEST_F(ApplicationTest, DosShellRunsTheCommandProcessorAndTakesTheScreenBack) {
  // The script notes how many arguments it got and the directory it ran in, both compared after
  // the run.
  writeScript(dir + "/shell.sh", "echo \"args=$#\" > " + dir + "/shell.log\npwd >> " + dir + "/shell.log\n");
  ScopedEnv comspec("COMSPEC", (dir + "/shell.sh").c_str());
  bool suspendedDuring = false;
  std::string barAfter;
  // Starting at -1 makes the checks fail if the queued call never runs.
  int suspendsAfter = -1, resumesAfter = -1;
  hb->pushCall([] { message(TProgram::application, evCommand, cmRunShell, nullptr); });
  hb->pushCall([&] {
    // Read while the program is still running, so the counts show that the screen came back right
    // after the shell and not merely at the end.
    suspendsAfter = hb->suspends();
    resumesAfter = hb->resumes();
    suspendedDuring = hb->suspended();
    barAfter = hb->rowText(0);
  });
  hb->pushKey(kbAltQ);
  KmParts parts = recordingParts();
  parts.makeChannelEditor = nullptr;  // a view that would see the command first
  testing::internal::CaptureStdout();
  runKm(parts);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Remember to type EXIT to return to KV!!!!"), std::string::npos);
  // The shell gets no arguments and runs in the current directory.
  EXPECT_EQ(readFile(dir + "/shell.log"), "args=0\n" + dir + "\n");
  EXPECT_EQ(suspendsAfter, 1);
  EXPECT_EQ(resumesAfter, 1);
  EXPECT_FALSE(suspendedDuring);
  // The first 34 cells hold the four menu titles, which shows that the bar was drawn again.
  EXPECT_EQ(barAfter.substr(0, 34), "  File  Transceiver  Options  Help");
  EXPECT_EQ(log.entries, (std::vector<std::string>{"file:157", "file:151"}));
}

TEST_F(ApplicationTest, DosShellThatCannotStartIsReportedOnTheRestoredScreen) {
  // No such file exists, so the start fails after the screen has already been given up.
  ScopedEnv comspec("COMSPEC", (dir + "/NOSHELL.EXE").c_str());
  // The second flag starts as true, so the check further down fails if the queued call never ran.
  bool boxShown = false, suspendedDuringBox = true;
  hb->pushCall([] { message(TProgram::application, evCommand, cmRunShell, nullptr); });
  hb->pushCall([&] {
    boxShown = hb->contains("Could not start the command processor - Path not found.");
    suspendedDuringBox = hb->suspended();
  });
  // Enter closes the box, without which the key after it would not reach the program.
  hb->pushKeys("\r");
  hb->pushKey(kbAltQ);
  KmParts parts = recordingParts();
  parts.makeChannelEditor = nullptr;
  testing::internal::CaptureStdout();
  runKm(parts);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(boxShown) << hb->screenText();
  EXPECT_FALSE(suspendedDuringBox);
  // A failed start must still pair one suspend with one resume.
  EXPECT_EQ(hb->suspends(), 1);
  EXPECT_EQ(hb->resumes(), 1);
}

}  // namespace
