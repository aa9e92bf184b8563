// km in a real terminal under tmux, as a new user meets it: the menu bar and the status line
// in their colours, the menus and the help screen with their frames, and the end of the
// program, which hands the process to the launcher and leaves the terminal as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/harness/pty_pair.h"
#include "tests/harness/tmux_session.h"
#include "tests/support/sgr_colour.h"

namespace {

using harness::TmuxSession;
using testsupport::colourAt;

bool copyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return false;
  {
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    if (!out) return false;
  }
  return ::chmod(to.c_str(), 0755) == 0;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A scratch directory: BIN holds the program (and the launcher) with the data directory KM
// beside it, START is where it starts.
class ScratchTree {
 public:
  ScratchTree() {
    char tmpl[] = "/tmp/kmtmux.XXXXXX";
    if (::mkdtemp(tmpl) != nullptr) root = tmpl;
    ::mkdir((root + "/BIN").c_str(), 0755);
    ::mkdir((root + "/BIN/KM").c_str(), 0755);
    ::mkdir((root + "/START").c_str(), 0755);
  }
  ~ScratchTree() {
    std::error_code ignored;
    if (!root.empty()) std::filesystem::remove_all(root, ignored);
  }
  std::string root;
};

// BIN/km of the tree started in START, with the serial line as COM1 and COM2.
TmuxSession::Options kmSession(const ScratchTree& tree, const harness::PtyPair& line) {
  TmuxSession::Options o = TmuxSession::command({tree.root + "/BIN/km"});
  o.workDir = tree.root + "/START";
  o.env["DOS_COM1"] = line.slavePath();
  o.env["DOS_COM2"] = line.slavePath();
  return o;
}

const char kMenuBar[] = "File  Transceiver  Options  Help";

TEST(KmTerminal, StartsWithMenusColoursAndFramesAndGivesTheTerminalBack) {
  TMUX_SKIP_IF_MISSING();
  ScratchTree tree;
  ASSERT_TRUE(copyFile(harness::buildPath("app/km"), tree.root + "/BIN/km"));
  ::unsetenv("KM");  // the colour screen
  harness::PtyPair line;  // each run gets a serial line of its own
  ASSERT_TRUE(line.ok()) << line.error();
  TmuxSession t(kmSession(tree, line));
  ASSERT_TRUE(t.ok()) << t.error();
  ASSERT_TRUE(t.waitFor(kMenuBar)) << t.capture();
  EXPECT_TRUE(t.alternateScreen());
  {
    auto lines = t.lines();
    ASSERT_GE(lines.size(), 25u);
    EXPECT_EQ(lines[0].rfind("  File  Transceiver", 0), 0u) << lines[0];
    // The focus is in the channel editor: the status line binds the keys of its fields.
    EXPECT_EQ(lines[24].rfind(" Alt-Q Quit \u2502 ", 0), 0u) << lines[24];
    EXPECT_NE(lines[1].find("\u2554"), std::string::npos) << "the editor window's frame";
    EXPECT_NE(lines[1].find("Channel List"), std::string::npos) << lines[1];
    // Below the editor the file information line (no file yet) and the instruction panel.
    EXPECT_EQ(lines[15].rfind("File:", 0), 0u) << lines[15];
    EXPECT_EQ(lines[16].rfind("\u250C", 0), 0u) << "the panel's frame";
    EXPECT_NE(lines[17].find("USING KV"), std::string::npos) << lines[17];
  }
  // The configuration file appears beside the program, not where it was started.
  struct stat st{};
  EXPECT_EQ(::stat((tree.root + "/BIN/CONFIG.KVM").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 324);
  EXPECT_NE(::stat((tree.root + "/START/CONFIG.KVM").c_str(), &st), 0);

  // Each menu opens with its Alt key, in a single-line frame.
  struct Menu {
    const char* key;
    const char* first;
    const char* last;
  };
  const Menu menus[] = {{"M-f", "New...", "Quit"},
                        {"M-t", "Read...", "Clear All Channels..."},
                        {"M-o", "Printer Options...", "Standard Channel Settings..."},
                        {"M-h", "About KV...", "Mouse Usage..."}};
  for (const Menu& m : menus) {
    ASSERT_TRUE(t.sendKeys({m.key}));
    ASSERT_TRUE(t.waitFor(m.first)) << m.key << "\n" << t.capture();
    const std::string screen = t.capture();
    EXPECT_NE(screen.find(m.last), std::string::npos) << screen;
    EXPECT_NE(screen.find("\u250C"), std::string::npos) << "box corner";
    EXPECT_NE(screen.find("\u2518"), std::string::npos) << "box corner";
    ASSERT_TRUE(t.sendKeys({"Escape"}));
    ASSERT_TRUE(t.waitForGone(m.first)) << t.capture();
  }
  // The File menu's colours: the bar black on light grey, the open menu's title and its
  // selected item bright white on black, the shortcut key texts black on grey.
  ASSERT_TRUE(t.sendKeys({"M-f"}));
  ASSERT_TRUE(t.waitFor("New..."));
  const std::string coloured = t.capture(true);
  EXPECT_EQ(colourAt(coloured, "ransceiver"), std::make_pair(30, 47));
  EXPECT_EQ(colourAt(coloured, "ew..."), std::make_pair(97, 40));
  EXPECT_EQ(colourAt(coloured, "oad..."), std::make_pair(30, 47));
  EXPECT_EQ(colourAt(coloured, "Alt-L"), std::make_pair(30, 47));
  EXPECT_NE(t.lines()[24].find("Start a brand new Channel Data File"), std::string::npos)
      << t.lines()[24];
  ASSERT_TRUE(t.sendKeys({"Escape"}));
  ASSERT_TRUE(t.waitForGone("New..."));

  // F1 shows the help screen in a double-line frame; Esc closes it.
  ASSERT_TRUE(t.sendKeys({"F1"}));
  ASSERT_TRUE(t.waitFor("Getting Around KV")) << t.capture();
  EXPECT_TRUE(t.waitFor("To quit KV, hold down Alt and type Q (Alt-Q)."));
  EXPECT_NE(t.capture().find("\u2554"), std::string::npos) << "double frame";
  ASSERT_TRUE(t.sendKeys({"Escape"}));
  ASSERT_TRUE(t.waitForGone("Getting Around KV"));

  // Ending the program by a signal puts the terminal back as well.
  const int pid = t.programPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  ASSERT_TRUE(t.waitForExit());
  EXPECT_FALSE(t.alternateScreen());
}

TEST(KmTerminal, AltXHandsTheTerminalToTheLauncherFromTheProgramDirectory) {
  TMUX_SKIP_IF_MISSING();
  ScratchTree tree;
  ASSERT_TRUE(copyFile(harness::buildPath("tests/app/km_standin"), tree.root + "/BIN/km"));
  ASSERT_TRUE(copyFile(harness::buildPath("tests/app/km_fake_launcher"), tree.root + "/BIN/KV.EXE"));
  harness::PtyPair line;  // each run gets a serial line of its own
  ASSERT_TRUE(line.ok()) << line.error();
  TmuxSession t(kmSession(tree, line));
  ASSERT_TRUE(t.ok()) << t.error();
  ASSERT_TRUE(t.waitFor(kMenuBar)) << t.capture();
  ASSERT_TRUE(t.waitFor("Alt-Q Quit")) << t.capture();
  ASSERT_TRUE(t.sendKeys({"M-x"}));
  ASSERT_TRUE(t.waitForExit());
  EXPECT_EQ(t.exitStatus(), 7) << "the launcher's exit code";
  EXPECT_FALSE(t.alternateScreen());
  EXPECT_EQ(readFile(tree.root + "/BIN/launcher.log"),
            "argc=1\nargv[0]=/m\ncwd=" + tree.root + "/START\n");
}

TEST(KmTerminal, AltXAsksFirstThenEndsKmAndHandsOverToTheLauncher) {
  TMUX_SKIP_IF_MISSING();
  ScratchTree tree;
  ASSERT_TRUE(copyFile(harness::buildPath("app/km"), tree.root + "/BIN/km"));
  ASSERT_TRUE(copyFile(harness::buildPath("tests/app/km_fake_launcher"), tree.root + "/BIN/KV.EXE"));
  TmuxSession::Options o = TmuxSession::command({tree.root + "/BIN/km"});
  o.workDir = tree.root + "/START";
  harness::PtyPair line;  // each run gets a serial line of its own
  ASSERT_TRUE(line.ok()) << line.error();
  o.env["DOS_COM1"] = line.slavePath();
  o.env["DOS_COM2"] = line.slavePath();
  TmuxSession t(o);
  ASSERT_TRUE(t.ok()) << t.error();
  ASSERT_TRUE(t.waitFor(kMenuBar)) << t.capture();
  ASSERT_TRUE(t.waitFor("Alt-Q Quit")) << t.capture();

  // Esc on the question keeps the program running.
  const char question[] = "Are you sure you want to leave KV?";
  ASSERT_TRUE(t.sendKeys({"M-x"}));
  ASSERT_TRUE(t.waitFor(question)) << t.capture();
  ASSERT_TRUE(t.sendKeys({"Escape"}));
  ASSERT_TRUE(t.waitForGone(question)) << t.capture();
  ASSERT_TRUE(t.waitFor("Alt-Q Quit")) << t.capture();
  EXPECT_GT(t.programPid(), 0);

  // Yes (the default button) ends km: the launcher runs with "/m" in the start-up directory.
  ASSERT_TRUE(t.sendKeys({"M-x"}));
  ASSERT_TRUE(t.waitFor(question)) << t.capture();
  ASSERT_TRUE(t.sendKeys({"Enter"}));
  ASSERT_TRUE(t.waitForExit()) << t.capture();
  EXPECT_EQ(t.exitStatus(), 7) << "the launcher's exit code";
  EXPECT_FALSE(t.alternateScreen());
  EXPECT_EQ(readFile(tree.root + "/BIN/launcher.log"),
            "argc=1\nargv[0]=/m\ncwd=" + tree.root + "/START\n");
  // The file manager worked in the data directory: the comment index is there.
  struct stat st{};
  EXPECT_EQ(::stat((tree.root + "/BIN/KM/COMMENTS.KV").c_str(), &st), 0);
  EXPECT_NE(::stat((tree.root + "/START/COMMENTS.KV").c_str(), &st), 0);
}

}  // namespace
