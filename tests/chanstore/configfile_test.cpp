/*
 * Checks ConfigFile against real host files: drive C is mapped to a temporary directory, and the
 * 324-byte record found there is compared byte for byte with images built by offset. In most tests
 * the constructor loads or creates the file, set marks the object as changed, and idlePass
 * delivers the command that writes it out. Failures during construction are read from captured
 * standard output, while later ones reach an error handler that collects their texts in boxes. The
 * drive map, that handler and the configFile pointer are shared by the whole process, so the
 * fixture sets or resets them around each test.
 */
#include "chanstore/configfile.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/resource.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "chanstore/channelstore.h"
#include "platform/dos/drives.h"
#include "platform/tv/event.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Texts the error handler received, in order. SetUp empties it, so a test can compare the whole
// list and thereby also prove that nothing was reported twice.
std::vector<std::string> boxes;
void recordBox(const std::string& text) { boxes.push_back(text); }

// Copies no terminating zero and checks no bounds: the field must already be zero behind the text,
// and the text must fit.
void putText(Bytes& b, std::size_t offset, const char* text) {
  std::memcpy(&b[offset], text, std::strlen(text));
}
// Words are stored low byte first, whatever the host's order: 0x1234 becomes 34h at offset and 12h
// after it.
void putWord(Bytes& b, std::size_t offset, std::uint16_t v) {
  b[offset] = v & 0xFF;
  b[offset + 1] = v >> 8;
}

// A new CONFIG.KVM as the layout gives it, for a program in C:\TOOLS.
Bytes defaultFile() {
  // The zero fill supplies the text terminators and every word not set below, such as those at 80,
  // 82 and 94.
  Bytes b(324, 0);
  putText(b, 0, "C:\\TOOLS\\KM");
  putWord(b, 84, 1);   // print file comments: No
  putWord(b, 92, 2);   // print when programming: Ask me
  putText(b, 96, "Sample initialisation string");
  putText(b, 224, "C:\\PRINT.OUT");
  putText(b, 304, "U");
  putWord(b, 322, 1);  // COM1
  return b;
}

// A missing file gives an empty vector, not an error, so comparing it with a 324-byte image simply
// fails.
Bytes readHost(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content. The stream closes on return, so the bytes are on the host before a
// ConfigFile is constructed.
void writeHost(const fs::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// One idle pass of the application: the configuration gets cmSaveConfig.
void idlePass(ConfigFile& cfg) {
  // The event goes straight to the object, so no application or event loop has to run.
  TEvent ev;
  ev.what = evCommand;
  ev.message.command = cmSaveConfig;
  ev.message.infoPtr = nullptr;
  cfg.handleEvent(ev);
  EXPECT_EQ(ev.what, evNothing) << "cmSaveConfig is cleared";
}

// Gives each test its own drive C with a TOOLS directory that holds only an empty program file.
class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests that run in parallel out of each other's directories.
    root = fs::temp_directory_path() /
           ("chanstore-config-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "tools");
    // This file is one of the two directory entries that later tests count; CONFIG.KVM is the
    // other.
    writeHost(root / "tools" / "km", {});
    ASSERT_EQ(dos::mapDrive('C', root.string()), 0);
    boxes.clear();
    setConfigErrorHandler(recordBox);
  }
  void TearDown() override {
    setConfigErrorHandler(nullptr);
    configFile = nullptr;
    // A test may have taken the write permission from this directory, and without it remove_all
    // could not delete the entries. The call throws if the directory is gone, so tests must leave
    // it in place.
    fs::permissions(root / "tools", fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(root);
    dos::resetDrivesFromEnvironment();
  }
  fs::path configPath() const { return root / "tools" / "CONFIG.KVM"; }
  fs::path root;
};

TEST_F(ConfigFileTest, MissingFileIsCreatedWithTheDefaults) {
  ::testing::internal::CaptureStdout();
  ConfigFile cfg("C:\\TOOLS\\KM");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(readHost(configPath()), defaultFile());
  EXPECT_FALSE(cfg.isDirty());
  EXPECT_EQ(cfg.filePath(), "C:\\TOOLS\\CONFIG.KVM");
  char dir[80];
  cfg.get(0, dir);
  EXPECT_STREQ(dir, "C:\\TOOLS\\KM");
  std::vector<fs::path> names;
  for (const auto& e : fs::directory_iterator(root / "tools")) names.push_back(e.path().filename());
  // The two are km and CONFIG.KVM.
  EXPECT_EQ(names.size(), 2u) << "no temporary file left behind";
}

TEST_F(ConfigFileTest, ProgramGivenRelativeToTheCurrentDirectory) {
  ASSERT_EQ(dos::changeDirectory("C:\\TOOLS"), 0);
  // The stored default must still be the full upper-case path C:\TOOLS\KM, which the comparison
  // with defaultFile checks.
  ConfigFile cfg("km");
  EXPECT_EQ(cfg.filePath(), "C:\\TOOLS\\CONFIG.KVM");
  EXPECT_EQ(readHost(configPath()), defaultFile());
}

TEST_F(ConfigFileTest, DefaultDataDirectoryOfAProgramAtALongPathIsKeptWhole) {
  // The program lies deeper than the 80 bytes of the data directory field can name: the field
  // holds what fits, and the whole directory is what the program gets, also on the next start.
  const std::string deep = "INSTALLED-PROGRAMS/HF-TRANSCEIVERS/CHANNEL-PROGRAMMER-FOR-THE-WORKSHOP/VERSION-3";
  fs::create_directories(root / deep);
  writeHost(root / deep / "km", {});
  std::string dosDir = "C:\\" + deep;
  for (char& c : dosDir)
    if (c == '/') c = '\\';
  const std::string whole = dosDir + "\\KM";
  // Guards the test's premise: the path has 86 characters, so the field keeps 79 and loses the
  // last 7.
  ASSERT_GT(whole.size(), 79u);
  // The first start creates the file and the second reads it back. The file holds only the cut
  // text, so the second start shows that the rest does not depend on the file.
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start == 0 ? "first start" : "second start");
    ConfigFile cfg((dosDir + "\\km").c_str());
    EXPECT_EQ(cfg.filePath(), dosDir + "\\CONFIG.KVM");
    EXPECT_EQ(cfg.itemText(0), whole);
    char field[80];
    cfg.get(0, field);
    EXPECT_EQ(std::string(field), whole.substr(0, 79));
    const Bytes file = readHost(root / deep / "CONFIG.KVM");
    ASSERT_EQ(file.size(), 324u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 79), whole.substr(0, 79));
    EXPECT_EQ(file[79], 0);
  }
  // Another directory set by the program is what it is.
  ConfigFile cfg((dosDir + "\\km").c_str());
  char other[80] = "C:\\DATA";
  cfg.set(0, other);
  EXPECT_EQ(cfg.itemText(0), "C:\\DATA");
  // Setting the whole directory's first 79 characters again keeps it whole.
  char cut[80] = {};
  // copy adds no terminator; the zeroed array provides it at index 79.
  whole.copy(cut, 79);
  cfg.set(0, cut);
  EXPECT_EQ(cfg.itemText(0), whole);
  char printFile[80] = "C:\\PRINT.OUT";
  cfg.set(10, printFile);
  EXPECT_EQ(cfg.itemText(10), "C:\\PRINT.OUT");
}

TEST_F(ConfigFileTest, ExistingFileGivesEveryItem) {
  Bytes b(324, 0);
  putText(b, 0, "D:\\DATA");
  // Eight different values, 10 to 17, at offsets 80 to 94, so an item read from a neighbouring
  // word shows up.
  for (int i = 0; i < 8; ++i) putWord(b, 80 + 2 * i, static_cast<std::uint16_t>(10 + i));
  putText(b, 96, "init");
  putText(b, 224, "A:\\LIST.TXT");
  putText(b, 304, "LU");
  putText(b, 310, "E");
  putText(b, 316, "S");
  putWord(b, 322, 2);
  writeHost(configPath(), b);

  ConfigFile cfg("C:\\TOOLS\\KM");
  struct Text { int item; const char* value; } texts[] = {
      {0, "D:\\DATA"}, {10, "A:\\LIST.TXT"}, {11, "LU"}, {12, "E"}, {13, "S"}};
  for (const auto& t : texts) {
    char buf[80];
    // The filler proves that get stores a terminator itself and does not rely on a cleared buffer.
    std::memset(buf, 'x', sizeof buf);
    cfg.get(t.item, buf);
    EXPECT_STREQ(buf, t.value) << "item " << t.item;
  }
  // There is no item 8, so item 9 takes the eighth word, at offset 94, with the value 17.
  struct Number { int item; std::int16_t value; } numbers[] = {
      {1, 10}, {2, 11}, {3, 12}, {4, 13}, {5, 14}, {6, 15}, {7, 16}, {9, 17}, {14, 2}};
  for (const auto& n : numbers) {
    std::int16_t v = -1;
    cfg.get(n.item, &v);
    EXPECT_EQ(v, n.value) << "item " << n.item;
  }
  EXPECT_EQ(readHost(configPath()), b) << "reading does not rewrite";
}

TEST_F(ConfigFileTest, FilesOfTheWrongSize) {
  // A short file gives what it holds; the items it lacks take their defaults.
  Bytes shortFile(84, 0);
  putText(shortFile, 0, "E:\\CHANNELS");
  putWord(shortFile, 80, 2);
  putWord(shortFile, 82, 1);
  writeHost(configPath(), shortFile);
  {
    ConfigFile cfg("C:\\TOOLS\\KM");
    char dir[80];
    cfg.get(0, dir);
    EXPECT_STREQ(dir, "E:\\CHANNELS");
    std::int16_t v = 0;
    cfg.get(1, &v);
    EXPECT_EQ(v, 2);
    cfg.get(3, &v);
    EXPECT_EQ(v, 1);
    cfg.get(14, &v);
    EXPECT_EQ(v, 1);
    char print[80];
    cfg.get(10, print);
    EXPECT_STREQ(print, "C:\\PRINT.OUT");
    EXPECT_EQ(readHost(configPath()), shortFile) << "left as it is until a setting changes";
    idlePass(cfg);
    EXPECT_EQ(readHost(configPath()), shortFile);
    std::int16_t com2 = 2;
    cfg.set(14, &com2);
    idlePass(cfg);
    // Once a setting changes, the file grows to the full record: defaults, overlaid with the three
    // items the short file held and the new port.
    Bytes expected = defaultFile();
    std::memset(&expected[0], 0, 80);
    putText(expected, 0, "E:\\CHANNELS");
    putWord(expected, 80, 2);
    putWord(expected, 82, 1);
    putWord(expected, 322, 2);
    EXPECT_EQ(readHost(configPath()), expected);
  }
  // A long file: the first 324 bytes are the record.
  Bytes longFile = defaultFile();
  putWord(longFile, 322, 2);
  longFile.resize(400, 0x55);
  writeHost(configPath(), longFile);
  ConfigFile cfg("C:\\TOOLS\\KM");
  std::int16_t port = 0;
  cfg.get(14, &port);
  EXPECT_EQ(port, 2);
  // Loading does not trim the file either; it keeps its 400 bytes while nothing changes.
  EXPECT_EQ(readHost(configPath()).size(), 400u);
}

TEST_F(ConfigFileTest, TextsWithoutTerminatorAreCutInsideTheirField) {
  Bytes b = defaultFile();
  std::memset(&b[0], 'D', 80);
  std::memset(&b[224], 'P', 80);
  std::memset(&b[304], 'L', 6);
  writeHost(configPath(), b);
  ConfigFile cfg("C:\\TOOLS\\KM");
  // One byte more than the largest field, so the mark at index 80 reveals a copy that runs too
  // far.
  char buf[81];
  buf[80] = '!';
  cfg.get(0, buf);
  EXPECT_EQ(std::string(buf), std::string(79, 'D'));
  cfg.get(10, buf);
  EXPECT_EQ(std::string(buf), std::string(79, 'P'));
  // Only six bytes are replaced here and the old P characters follow them, so the result ends
  // after five letters only if get delivers the terminator.
  cfg.get(11, buf);
  EXPECT_EQ(std::string(buf), std::string(5, 'L'));
  EXPECT_EQ(buf[80], '!') << "get moves exactly the field";

  // The same for a buffer handed to set.
  char unterminated[80];
  std::memset(unterminated, 'Q', sizeof unterminated);
  cfg.set(0, unterminated);
  cfg.get(0, buf);
  EXPECT_EQ(std::string(buf), std::string(79, 'Q'));
}

TEST_F(ConfigFileTest, AChangeIsWrittenOnceByTheNextIdlePass) {
  ConfigFile cfg("C:\\TOOLS\\KM");
  idlePass(cfg);  // clean: nothing is written
  // With the file deleted, any write shows at once because the file comes back.
  fs::remove(configPath());
  idlePass(cfg);
  EXPECT_FALSE(fs::exists(configPath()));

  // Six bytes, the full size of the field, since set is handed a whole field and not just a
  // string.
  const char card[6] = "L";
  cfg.set(11, card);
  EXPECT_TRUE(cfg.isDirty());
  EXPECT_FALSE(fs::exists(configPath())) << "written by the idle pass, not by set";
  idlePass(cfg);
  Bytes expected = defaultFile();
  putText(expected, 304, "L");
  EXPECT_EQ(readHost(configPath()), expected);
  EXPECT_FALSE(cfg.isDirty());

  fs::remove(configPath());
  idlePass(cfg);
  EXPECT_FALSE(fs::exists(configPath())) << "written once";

  // The same value again still rewrites the file.
  cfg.set(11, card);
  idlePass(cfg);
  EXPECT_EQ(readHost(configPath()), expected);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ConfigFileTest, ItemsThatDoNotExistCopyNothingButStillRewrite) {
  ConfigFile cfg("C:\\TOOLS\\KM");
  // The gap in the numbering, the first number past the last item, a negative one and one far
  // outside.
  for (int item : {8, 15, -1, 1000}) {
    SCOPED_TRACE(item);
    EXPECT_EQ(configItemSize(item), 0u);
    char buf[80];
    std::memset(buf, 'u', sizeof buf);
    cfg.get(item, buf);
    EXPECT_EQ(buf[0], 'u');
    EXPECT_EQ(buf[79], 'u');
    fs::remove(configPath());
    cfg.set(item, buf);
    EXPECT_TRUE(cfg.isDirty());
    idlePass(cfg);
    EXPECT_EQ(readHost(configPath()), defaultFile());
  }
  // The initialisation string is checked through the record; it must have survived the sets with a
  // buffer full of u.
  ConfigRecord r = cfg.record();
  EXPECT_STREQ(r.printerInit, "Sample initialisation string");
}

TEST_F(ConfigFileTest, OtherEventsAreIgnored) {
  ConfigFile cfg("C:\\TOOLS\\KM");
  std::int16_t v = 3;
  // The object must have a change pending, or the missing file below would prove nothing.
  cfg.set(1, &v);
  fs::remove(configPath());
  TEvent ev;
  ev.what = evCommand;
  ev.message.command = cmSaveConfig + 1;
  cfg.handleEvent(ev);
  EXPECT_EQ(ev.what, evCommand);
  // Now the right command number, but under another event type.
  ev.what = evBroadcast;
  ev.message.command = cmSaveConfig;
  cfg.handleEvent(ev);
  EXPECT_EQ(ev.what, evBroadcast);
  EXPECT_FALSE(fs::exists(configPath()));
  EXPECT_TRUE(cfg.isDirty());
}

TEST_F(ConfigFileTest, DirectoryThatCannotHoldTheFile) {
  // A program path whose directory does not exist: the file cannot be created.
  ::testing::internal::CaptureStdout();
  ConfigFile cfg("C:\\GONE\\KM");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "The config data file 'C:\\GONE\\CONFIG.KVM' did not exist and could not be created.");
  char dir[80];
  cfg.get(0, dir);
  EXPECT_STREQ(dir, "C:\\GONE\\KM") << "defaults in memory";
  // A failed creation leaves no change pending, so idle passes stay quiet until the next set.
  EXPECT_FALSE(cfg.isDirty());

  // The next change tries again and reports once.
  std::int16_t v = 1;
  cfg.set(2, &v);
  // Two passes but one box: the failed attempt also uses up the change.
  idlePass(cfg);
  idlePass(cfg);
  EXPECT_EQ(boxes, std::vector<std::string>{"Could not open your configuration file 'CONFIG.KVM'."});
}

// Runs fn in a child process without root's rights (as root, every directory is writable);
// the child's exit code is fn's result.
int runWithoutPrivileges(int (*fn)(const char*), const char* arg) {
  // The child inherits a copy of the output buffer; text still in it could otherwise be printed
  // twice.
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    // Groups go first, because after setuid the process may no longer change them. Exit code 100
    // means the rights could not be dropped.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(100);
    // _exit keeps the child from returning into the test runner and from running the parent's exit
    // handlers.
    _exit(fn(arg));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

// Runs in the child, where a failed expectation would not reach the parent, so the outcome is a
// number: 1 for a wrong message, 2 for wrong defaults, 0 for success.
int createInReadOnlyDirectory(const char* expected) {
  ::testing::internal::CaptureStdout();
  ConfigFile cfg("C:\\TOOLS\\KM");
  const std::string printed = ::testing::internal::GetCapturedStdout();
  if (printed != expected) return 1;
  char dir[80];
  cfg.get(0, dir);
  return std::string(dir) == "C:\\TOOLS\\KM" ? 0 : 2;
}

TEST_F(ConfigFileTest, DirectoryWithoutWritePermission) {
  // The child may run as another user, so others need read and search rights to reach TOOLS, which
  // itself is writable by nobody.
  fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(root / "tools", fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
  EXPECT_EQ(runWithoutPrivileges(createInReadOnlyDirectory,
                                 "The config data file 'C:\\TOOLS\\CONFIG.KVM' did not exist and "
                                 "could not be created."),
            0);
  EXPECT_FALSE(fs::exists(configPath()));
}

// Files may not grow beyond a few bytes while it lives: every write of the record fails
// half-way, as on a full disk.
class ShortWrites {
 public:
  ShortWrites() {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // The signal's default action would end the process; when it is ignored, the write beyond the
    // limit just fails. It must therefore be in place before the limit drops.
    previous_ = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved_;
    // Only the soft limit is lowered, so the destructor can raise it again without special rights.
    // 100 bytes cut the 324-byte record short.
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~ShortWrites() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

TEST_F(ConfigFileTest, IncompleteWritesAreReportedAndLeaveNoPartialFile) {
  {
    ::testing::internal::CaptureStdout();
    std::string printed;
    {
      ShortWrites limit;
      ConfigFile cfg("C:\\TOOLS\\KM");
      // The captured output also goes to a file under this limit; the message has 78 characters
      // and fits below 100.
      printed = ::testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(printed,
              "Could not write default data to your configuration file 'C:\\TOOLS\\CONFIG.KVM'.");
    EXPECT_FALSE(fs::exists(configPath()));
  }
  ConfigFile cfg("C:\\TOOLS\\KM");
  const Bytes original = readHost(configPath());
  std::int16_t v = 3;
  cfg.set(1, &v);
  {
    ShortWrites limit;
    idlePass(cfg);
    idlePass(cfg);
  }
  EXPECT_EQ(boxes, std::vector<std::string>{"Could not update your configuration file 'CONFIG.KVM'."});
  // The failed update must leave the old record whole.
  EXPECT_EQ(readHost(configPath()), original);
  std::size_t files = 0;
  for (const auto& e : fs::directory_iterator(root / "tools")) (void)e, ++files;
  EXPECT_EQ(files, 2u) << "the temporary file is gone";
}

// Idle passes keep running while a message box is open; they must not open another one.
ConfigFile* reentered = nullptr;
// Stands in for a box that is open while the application idles. If one of these passes reported a
// failure, this function would be entered again.
void boxThatRunsIdlePasses(const std::string& text) {
  boxes.push_back(text);
  for (int i = 0; i < 3; ++i) idlePass(*reentered);
  std::int16_t v = 2;
  reentered->set(4, &v);  // a change made while the box is open
  idlePass(*reentered);
}

TEST_F(ConfigFileTest, IdlePassesDuringTheFailureBoxOpenNoFurtherBox) {
  ConfigFile cfg("C:\\TOOLS\\KM");
  fs::permissions(configPath(), fs::perms::owner_read);
  reentered = &cfg;
  setConfigErrorHandler(boxThatRunsIdlePasses);
  std::int16_t v = 1;
  cfg.set(1, &v);
  idlePass(cfg);
  EXPECT_EQ(boxes.size(), 1u);
  // The plain recorder returns first, so that the second box does not start passes and changes of
  // its own.
  setConfigErrorHandler(recordBox);
  idlePass(cfg);  // the change made during the box is tried after it closed
  EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(ConfigFileTest, ChannelStoreTakesTheStandardSettingsFromTheConfiguration) {
  auto owned = std::make_unique<ConfigFile>("C:\\TOOLS\\KM");
  ConfigFile& cfg = *owned;
  // ChannelStore is given no configuration as an argument; the test hands it over through this
  // global pointer.
  configFile = owned.get();
  struct Case { const char* sb; const char* em; const char* sc; int sbIndex, emIndex, scIndex; };
  // The order of the cases matters, because the settings are static and outlive each store: X and
  // u match no sideband and keep index 2 from LU. Case counts too: e gives 1 where E gives 0.
  const Case cases[] = {
      {"U", "", "", 0, 1, 1},
      {"L", "E", "S", 1, 0, 0},
      {"LU", "e", "s", 2, 1, 1},
      {"X", "E", "", 2, 0, 1},   // an unknown sideband keeps the previous index
      {"u", "", "S", 2, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sb);
    char sb[6] = {}, em[6] = {}, sc[6] = {};
    std::strcpy(sb, c.sb);
    std::strcpy(em, c.em);
    std::strcpy(sc, c.sc);
    cfg.set(11, sb);
    cfg.set(12, em);
    cfg.set(13, sc);
    ChannelStore store;
    const StandardSettings& st = ChannelStore::standardSettings;
    EXPECT_STREQ(st.sideband, c.sb);
    EXPECT_STREQ(st.emergency, c.em);
    EXPECT_STREQ(st.selcall, c.sc);
    EXPECT_EQ(st.sidebandIndex, c.sbIndex);
    EXPECT_EQ(st.emergencyIndex, c.emIndex);
    EXPECT_EQ(st.selcallIndex, c.scIndex);
  }
  // The object dies at the end of this body, before TearDown runs, so the global pointer is
  // cleared here.
  configFile = nullptr;
}

}  // namespace
