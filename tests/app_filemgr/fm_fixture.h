// The file manager on a scratch drive C: (a temporary directory) with the start-up directory
// C:\START and the data directory C:\DATA, a headless KM application, the configuration beside
// the program file C:\KM, and recording stand-ins for the channel editor, the file information
// line and the print manager. Channel data files are built byte by byte from their layout.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/commands.h"
#include "app/file_manager.h"
#include "app/handlers.h"
#include "chanstore/channelstore.h"
#include "chanstore/comment_index.h"
#include "chanstore/configfile.h"
#include "platform/dos/clock.h"
#include "platform/dos/drives.h"
#include "platform/screen/headless.h"
#include "platform/screen/screen.h"
#include "platform/tv/tv.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/kvm_file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace kmfm {

using testsupport::Bytes;
using testsupport::dataFile;
using testsupport::putField;
using testsupport::putSlot;
using testsupport::SlotBytes;

// What reached the stand-ins, in order: "editor:202", "name:BOAT", "comment:...",
// "print:160:<name>|<comment>".
struct Log {
  std::vector<std::string> entries;
};

// Stands in for the channel editor or the file information line.
class RecordingView : public TView {
 public:
  RecordingView(std::string name, Log* log) : TView(TRect(0, 0, 1, 1)), name_(std::move(name)), log_(log) {}
  void handleEvent(TEvent& event) override {
    if (event.what != evCommand) return;
    const ushort c = event.message.command;
    if (c == cmClockTick) return;
    if (c == cmShowFileName || c == cmShowFileComment) {
      const char* text = static_cast<const char*>(event.message.infoPtr);
      log_->entries.push_back(std::string(c == cmShowFileName ? "name:" : "comment:") +
                              (text != nullptr ? text : "<null>"));
    } else {
      log_->entries.push_back(name_ + ":" + std::to_string(c));
    }
    clearEvent(event);
  }

 private:
  std::string name_;
  Log* log_;
};

// Stands in for the print manager: notes the name and the comment 128 bytes behind it.
class RecordingPrinter : public CommandHandler {
 public:
  explicit RecordingPrinter(Log* log) : log_(log) {}
  void handleEvent(TEvent& event) override {
    if (event.what != evCommand || event.message.command == cmSpoolTick) return;
    const auto* info = static_cast<const FileManager::ListFile*>(event.message.infoPtr);
    std::string text = "print:" + std::to_string(event.message.command);
    if (info != nullptr) {
      const char* bytes = reinterpret_cast<const char*>(info);
      text += std::string(":") + bytes + "|" + (bytes + 128);
    }
    log_->entries.push_back(text);
    event.what = evNothing;
  }

 private:
  Log* log_;
};

class FileManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    oldCwd = testsupport::workingDirectory();
    root = testsupport::freshTestDirectory("kmfm");
    std::filesystem::create_directories(root / "DATA");
    std::filesystem::create_directories(root / "START");
    ASSERT_EQ(dos::mapDrive('C', root.string()), 0);
    ASSERT_EQ(dos::setCurrentDrive(3), 0);
    ASSERT_EQ(dos::changeDirectory("C:\\START"), 0);

    hb = testsupport::installHeadlessScreen(2000);
    testsupport::throwWhenScriptExhausted(hb);
    TProgram::idleWaitMs = 0;
    app = new ProgrammerApp();

    configFile = new ConfigFile("C:\\KM");
    setDataDirectoryItem("C:\\DATA");
    editor = new RecordingView("editor", &log);
    info = new RecordingView("info", &log);
    channelEditor = editor;
    fileInfoLine = info;
    printer = std::make_unique<RecordingPrinter>(&log);
    printManager = printer.get();
    if (ChannelStore::listsAreSwapped()) ChannelStore::swapLists();
    fm = new FileManager;
    fileManager = fm;
  }

  void TearDown() override {
    hb->clearScript();
    deleteFileManager();
    printManager = nullptr;
    channelEditor = nullptr;
    fileInfoLine = nullptr;
    delete editor;
    delete info;
    delete configFile;
    configFile = nullptr;
    delete commentIndex;
    commentIndex = nullptr;
    FileManager::makeCopyMoveScreen = nullptr;
    TObject::destroy(app);
    app = nullptr;
    testsupport::resetFrameworkSettings();
    if (ChannelStore::listsAreSwapped()) ChannelStore::swapLists();
    if (!oldCwd.empty() && ::chdir(oldCwd.c_str()) != 0) ADD_FAILURE() << "cannot go back";
    dos::resetDrivesFromEnvironment();
    std::error_code ec;
    for (auto& p : std::filesystem::recursive_directory_iterator(root, ec))
      std::filesystem::permissions(p.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(root, ec);
  }

  void deleteFileManager() {
    if (fm == nullptr) return;
    fileManager = nullptr;
    delete fm;
    fm = nullptr;
  }

  void setDataDirectoryItem(const std::string& dir) {
    char item[80] = {};
    std::memcpy(item, dir.data(), std::min<std::size_t>(dir.size(), 79));
    configFile->set(0, item);
  }
  std::string dataDirectoryItem() const {
    char item[80] = {};
    configFile->get(0, item);
    return std::string(item, strnlen(item, 80));
  }
  void startUp() {
    sendCommand(fm, cmStartUp);
    log.entries.clear();
  }

  // --- the script -----------------------------------------------------------------------
  // When the script reaches this point: notes the modal view on top ("Title: text") and ends
  // it with the command, as its button would.
  void answer(ushort command) {
    testsupport::answerWhenReached(hb, command, [this] { boxes.push_back(topText()); });
  }
  void ok() { answer(cmOK); }
  void yes() { answer(cmYes); }
  void no() { answer(cmNo); }
  // Chooses a file in the file dialog by typing its name into the name line.
  void choose(const std::string& name) {
    hb->pushCall([this] { boxes.push_back(testsupport::topWindowTitle()); });
    hb->pushKey(kbAltN);
    hb->pushKeys(name + "\r");
  }
  // Notes the modal view, then types into it.
  void type(const std::string& keys) {
    hb->pushCall([this] { boxes.push_back(topText()); });
    hb->pushKeys(keys);
  }

  // The modal view on top: a message box as "Title: text"; a dialog as "Title" with the text
  // of each input line in brackets.
  static std::string topText() {
    auto* top = dynamic_cast<TWindow*>(TView::TheTopView);
    if (top == nullptr) return "<nothing modal>";
    std::string t = top->title;
    const bool isBox = t == "Error" || t == "Warning" || t == "Information" || t == "Confirm";
    if (isBox) t += ":";
    for (TView* v : top->subviews()) {
      if (isBox) {
        if (auto* st = dynamic_cast<TStaticText*>(v); st != nullptr && dynamic_cast<TLabel*>(v) == nullptr) {
          std::string s;
          st->getText(s);
          t += " " + s;
        }
      } else if (auto* line = dynamic_cast<TInputLine*>(v)) {
        t += std::string(" [") + line->data + "]";
      }
    }
    return t;
  }
  std::vector<std::string> takeBoxes() {
    std::vector<std::string> b;
    b.swap(boxes);
    return b;
  }
  std::vector<std::string> takeLog() {
    std::vector<std::string> l;
    l.swap(log.entries);
    return l;
  }

  // --- files ------------------------------------------------------------------------------
  std::filesystem::path host(const std::string& rel) const { return root / rel; }
  void writeHost(const std::string& rel, const Bytes& bytes) const {
    std::ofstream f(host(rel), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  void writeHost(const std::string& rel, const std::string& text) const {
    writeHost(rel, Bytes(text.begin(), text.end()));
  }
  std::string readHost(const std::string& rel) const {
    std::ifstream f(host(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  Bytes readHostBytes(const std::string& rel) const {
    const std::string s = readHost(rel);
    return Bytes(s.begin(), s.end());
  }
  bool hostExists(const std::string& rel) const { return std::filesystem::exists(host(rel)); }
  void makeReadOnly(const std::string& rel) const {
    std::filesystem::permissions(host(rel),
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
  }
  bool isReadOnlyHost(const std::string& rel) const {
    struct stat st {};
    return ::stat(host(rel).c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
  }
  // The 643-byte image of a list as the store holds it.
  static Bytes listImage(std::int16_t list) {
    Bytes image(kListImageSize);
    std::uint16_t room = kListImageSize;
    ChannelStore::storeImage(image.data(), room, list);
    return image;
  }
  // The current DOS directory of the current drive.
  static std::string currentDirectory() {
    std::string d;
    dos::getCurrentDirectory(0, d);
    return d;
  }

  std::filesystem::path root;
  std::string oldCwd;
  dos::ScopedVirtualClock clock;
  scr::HeadlessBackend* hb = nullptr;
  ProgrammerApp* app = nullptr;
  RecordingView* editor = nullptr;
  RecordingView* info = nullptr;
  std::unique_ptr<RecordingPrinter> printer;
  FileManager* fm = nullptr;
  Log log;
  std::vector<std::string> boxes;
};

}  // namespace kmfm
