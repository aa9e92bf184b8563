// A signal that ends km, promser or promcard in the middle of a file rewrite, in a real
// terminal under tmux. A small library loaded into the program (file_call_hold) holds it inside
// the file call that finishes the rewrite - the rename of the temporary file over the old one
// (also of the simulated card's chip file), or the deletion of a work file - and the signal is
// sent exactly then, while the temporary files exist. Afterwards the directories hold what they
// held before, byte for byte: nothing of the rewrite stays and the files it was to replace are
// as they were. The terminal is handed back.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/harness/pty_pair.h"
#include "tests/harness/tmux_session.h"
#include "tests/ma1000/support/hex_text.h"
#include "sim/samples/golden_image.h"
#include "tests/support/kvm_file_bytes.h"
#include "tests/support/promser_session.h"

namespace {

namespace fs = std::filesystem;
using harness::TmuxSession;

// Where the program is held: the call ("rename" or "unlink") and a part of its path.
struct Hold {
  const char* call;
  const char* path;
};

std::string signalName(int sig) {
  switch (sig) {
    case SIGHUP: return "HUP";
    case SIGTERM: return "TERM";
    case SIGINT: return "INT";
    case SIGQUIT: return "QUIT";
    default: return std::to_string(sig);
  }
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string asText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// What a directory holds: each name with its content (a symbolic link as "-> target").
using Listing = std::map<std::string, std::string>;
Listing listing(const fs::path& dir) {
  Listing out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    out[name] = e.is_symlink() ? "-> " + fs::read_symlink(e.path()).string() : readFile(e.path());
  }
  return out;
}

// The names of a listing, for a failure message.
std::string names(const Listing& l) {
  std::string s;
  for (const auto& [name, content] : l) s += name + " (" + std::to_string(content.size()) + ") ";
  return s;
}

// A scratch directory, removed at the end.
class Scratch {
 public:
  Scratch() {
    std::string templ = (fs::temp_directory_path() / "ending-signals-XXXXXX").string();
    if (::mkdtemp(templ.data()) != nullptr) root = templ;
  }
  ~Scratch() {
    std::error_code ignored;
    if (!root.empty()) fs::remove_all(root, ignored);
  }
  fs::path root;
};

// The program of the argument vector, held at the hold, in the directory.
TmuxSession::Options heldProgram(std::vector<std::string> argv, const Hold& hold,
                                 const fs::path& note, const fs::path& workDir) {
  // Loaded into the program alone (not into the shell around it).
  argv.insert(argv.begin(), {"env", "LD_PRELOAD=" + harness::buildPath("tests/platform_terminal/file_call_hold.so")});
  TmuxSession::Options o = TmuxSession::command(argv);
  o.workDir = workDir.string();
  o.env["FILE_CALL_HOLD"] = hold.call;
  o.env["FILE_CALL_HOLD_PATH"] = hold.path;
  o.env["FILE_CALL_HOLD_NOTE"] = note.string();
  // A sanitized build wants its run-time first among the loaded libraries; the held call's
  // library comes before it.
  const char* asan = std::getenv("ASAN_OPTIONS");
  o.env["ASAN_OPTIONS"] = std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
  return o;
}

// Waits until the program is held: the note names the path of the held call.
bool waitUntilHeld(const fs::path& note, TmuxSession& t) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    if (!readFile(note).empty()) return true;
    if (t.format("#{pane_dead}") == "1") return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Sends the signal to the held program and waits for its end by that signal, with the
// terminal handed back.
void endBySignal(TmuxSession& t, int sig) {
  const int pid = t.programPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, sig), 0);
  ASSERT_TRUE(t.waitForExit()) << t.capture();
  EXPECT_EQ(t.exitStatus(), 128 + sig);
  EXPECT_FALSE(t.alternateScreen());
}

class EndingSignals : public ::testing::Test {
 protected:
  void SetUp() override {
    // SIGQUIT would leave a core file beside the data files.
    struct rlimit none{0, 0};
    ASSERT_EQ(::setrlimit(RLIMIT_CORE, &none), 0);
    ASSERT_FALSE(scratch_.root.empty());
    note_ = scratch_.root / "held";
  }
  Scratch scratch_;
  fs::path note_;
};

// ---- km: Save As over an existing channel data file ----------------------------------------

struct KmCase {
  Hold hold;
  int sig;
  // The index line of the file is removed before the file is written: once the index was
  // rewritten, it stays so.
  bool indexRewritten;
};

class KmSaveAs : public EndingSignals, public ::testing::WithParamInterface<KmCase> {};

TEST_P(KmSaveAs, SignalLeavesNoTemporaryFileAndTheFilesAsTheyWere) {
  TMUX_SKIP_IF_MISSING();
  const KmCase& c = GetParam();
  const fs::path bin = scratch_.root / "BIN";
  const fs::path data = bin / "KM";
  ASSERT_TRUE(fs::create_directories(data));
  fs::copy_file(harness::buildPath("app/km"), bin / "km");
  fs::permissions(bin / "km", fs::perms::owner_all);
  testsupport::SlotBytes slot;
  slot.number = 7;
  slot.txKHz = 2182;
  slot.txHundredths = 0;
  writeFile(data / "BOAT.kvm", asText(testsupport::dataFile("Survey boat", {slot})));
  writeFile(data / "COMMENTS.KV", "\r\nBOAT.KVM,Survey boat\r\nOTHER.KVM,x");
  Listing expected = listing(data);
  if (c.indexRewritten) expected["COMMENTS.KV"] = "OTHER.KVM,x\r\n";

  harness::PtyPair line;
  ASSERT_TRUE(line.ok()) << line.error();
  TmuxSession::Options o = heldProgram({(bin / "km").string()}, c.hold, note_, scratch_.root);
  o.env["DOS_COM1"] = line.slavePath();
  o.env["DOS_COM2"] = line.slavePath();
  TmuxSession t(o);
  ASSERT_TRUE(t.ok()) << t.error();
  ASSERT_TRUE(t.waitFor("File  Transceiver  Options  Help")) << t.capture();
  t.sendKeys({"M-a"});
  ASSERT_TRUE(t.waitFor("Save a Channel Data File")) << t.capture();
  t.sendKeys({"BTab"});  // from the comment to the name
  t.sendText("BOAT");
  t.sendKeys({"Enter"});
  ASSERT_TRUE(t.waitFor("BOAT.kvm already exists. Do you want to overwrite it?")) << t.capture();
  t.sendKeys({"Enter"});  // Yes
  ASSERT_TRUE(waitUntilHeld(note_, t)) << t.capture();
  // Held while the temporary file is there.
  EXPECT_TRUE(fs::exists(readFile(note_))) << readFile(note_);
  ASSERT_NO_FATAL_FAILURE(endBySignal(t, c.sig));
  const Listing now = listing(data);
  EXPECT_TRUE(now == expected) << "now: " << names(now) << "\nexpected: " << names(expected);
}

INSTANTIATE_TEST_SUITE_P(
    HeldInTheRewrite, KmSaveAs,
    ::testing::Values(KmCase{{"rename", "/COMMENTS.TMP"}, SIGHUP, false},
                      KmCase{{"rename", "/COMMENTS.TMP"}, SIGQUIT, false},
                      KmCase{{"rename", "/.~BOAT.kvm."}, SIGTERM, true},
                      KmCase{{"rename", "/.~BOAT.kvm."}, SIGINT, true}),
    [](const ::testing::TestParamInfo<KmCase>& info) {
      return std::string(info.param.indexRewritten ? "ChannelFile" : "CommentIndex") +
             signalName(info.param.sig);
    });

// ---- promser: PROGRAM EPROM into the data file -----------------------------------------------

enum class DataForm { Binary32, Binary64, IntelHex };

struct PromserCase {
  DataForm form;
  bool throughLink;  // eprom.dat a symbolic link to the file in another directory
  Hold hold;
  int sig;
  const char* name;
};

class PromserProgram : public EndingSignals, public ::testing::WithParamInterface<PromserCase> {};

TEST_P(PromserProgram, SignalLeavesNoWorkFileAndTheDataFileAsItWas) {
  TMUX_SKIP_IF_MISSING();
  const PromserCase& c = GetParam();
  const fs::path run = scratch_.root / "run";
  const fs::path store = scratch_.root / "store";
  ASSERT_TRUE(fs::create_directories(run));
  ASSERT_TRUE(fs::create_directories(store));
  const golden::Golden g = golden::Golden4630();
  promser_test::Bytes binary;
  if (c.form != DataForm::Binary32) binary = promser_test::Pattern(32768, 17);
  binary.insert(binary.end(), g.image.begin(), g.image.end());
  const std::string content =
      c.form == DataForm::IntelHex ? promser_test::HexText(binary) : asText(binary);
  if (c.throughLink) {
    writeFile(store / "image.dat", content);
    fs::create_symlink(store / "image.dat", run / "eprom.dat");
  } else {
    writeFile(run / "eprom.dat", content);
  }
  const Listing runBefore = listing(run);
  const Listing storeBefore = listing(store);

  TmuxSession t(heldProgram({harness::buildPath("ma1000/promser")}, c.hold, note_, run));
  ASSERT_NO_FATAL_FAILURE(testsupport::PromserTo4630Functions(t));
  t.sendKeys({"Right", "Right", "Enter"});  // READ EPROM
  ASSERT_TRUE(t.waitFor("Hit any key to return to main menu.")) << t.capture();
  t.sendKeys({"k"});
  ASSERT_TRUE(t.waitFor("SELECT FUNCTION")) << t.capture();
  t.sendKeys({"Right", "Enter"});  // PROGRAM EPROM
  ASSERT_TRUE(waitUntilHeld(note_, t)) << t.capture();
  EXPECT_TRUE(fs::exists(readFile(note_))) << readFile(note_);
  ASSERT_NO_FATAL_FAILURE(endBySignal(t, c.sig));
  const Listing runNow = listing(run);
  const Listing storeNow = listing(store);
  EXPECT_TRUE(runNow == runBefore) << "now: " << names(runNow) << "\nbefore: " << names(runBefore);
  EXPECT_TRUE(storeNow == storeBefore) << "now: " << names(storeNow) << "\nbefore: " << names(storeBefore);
}

INSTANTIATE_TEST_SUITE_P(
    HeldInTheRewrite, PromserProgram,
    ::testing::Values(
        // Both work files of the 64 KB merge are there when the first goes.
        PromserCase{DataForm::Binary64, true, {"unlink", "/tmpedata.$$$"}, SIGTERM, "Binary64ThroughLink"},
        PromserCase{DataForm::Binary32, false, {"rename", "/final.$$$"}, SIGHUP, "Binary32"},
        // The new Intel HEX file and the binary work file of the old one.
        PromserCase{DataForm::IntelHex, false, {"rename", "/.~eprom.dat."}, SIGINT, "IntelHex"},
        PromserCase{DataForm::IntelHex, true, {"rename", "/.~image.dat."}, SIGQUIT, "IntelHexThroughLink"}),
    [](const ::testing::TestParamInfo<PromserCase>& info) {
      return std::string(info.param.name) + signalName(info.param.sig);
    });

// ---- promcard: PROGRAM EPROM onto the simulated card -----------------------------------------

class PromcardProgram : public EndingSignals, public ::testing::WithParamInterface<int> {};

// The card writes the programmed chip back through a temporary file beside the chip's file;
// held in its rename, the signal leaves neither that file nor a changed chip.
TEST_P(PromcardProgram, SignalLeavesNoTemporaryFileAndTheChipAsItWas) {
  TMUX_SKIP_IF_MISSING();
  const fs::path run = scratch_.root / "run";
  ASSERT_TRUE(fs::create_directories(run));
  const golden::Golden g = golden::Golden4633();
  promser_test::Bytes chip = promser_test::Pattern(32768, 61);
  chip.insert(chip.end(), g.image.begin(), g.image.end());
  writeFile(run / "eprom.bin", asText(chip));
  const Listing before = listing(run);

  TmuxSession::Options o =
      heldProgram({harness::buildPath("mps1/promcard")}, {"rename", "/eprom.bin."}, note_, run);
  o.env["DOS_MPS1_SIM"] = (run / "eprom.bin").string();
  o.env["DOS_MPS1_SIM_TIMEBASE_US"] = "";  // the card as fast as it is polled
  TmuxSession t(o);
  ASSERT_NO_FATAL_FAILURE(testsupport::To4633Functions(t));
  t.sendKeys({"Right", "Right", "Enter"});  // READ EPROM
  ASSERT_TRUE(t.waitFor("Hit Return when ready..")) << t.capture();
  t.sendKeys({"Enter"});
  ASSERT_TRUE(t.waitFor("Hit any key to return to main menu.", 30000)) << t.capture();
  t.sendKeys({"k"});
  ASSERT_TRUE(t.waitFor("SELECT FUNCTION")) << t.capture();
  t.sendKeys({"Right", "Enter"});  // PROGRAM EPROM
  ASSERT_TRUE(t.waitFor("Hit Return when ready..")) << t.capture();
  t.sendKeys({"Enter"});
  ASSERT_TRUE(waitUntilHeld(note_, t)) << t.capture();
  EXPECT_TRUE(fs::exists(readFile(note_))) << readFile(note_);
  ASSERT_NO_FATAL_FAILURE(endBySignal(t, GetParam()));
  const Listing now = listing(run);
  EXPECT_TRUE(now == before) << "now: " << names(now) << "\nbefore: " << names(before);
}

INSTANTIATE_TEST_SUITE_P(HeldInTheSave, PromcardProgram,
                         ::testing::Values(SIGHUP, SIGTERM, SIGINT, SIGQUIT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return signalName(info.param);
                         });

}  // namespace
