// A headless KM main screen for the tests of the information line, the instruction panel and
// the copy and move screen: the application with its menu bar and status line, the line and
// the panel built as main builds them, a file manager on a data directory of a mapped drive, a
// stand-in for the channel editor that counts its refreshes, scripted keys and a virtual clock.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/commands.h"
#include "app/file_info_line.h"
#include "app/file_manager.h"
#include "app/handlers.h"
#include "app/instruction_panel.h"
#include "app/kmmain.h"
#include "app/list_buffer.h"
#include "chanstore/channelstore.h"
#include "chanstore/comment_index.h"
#include "chanstore/configfile.h"
#include "platform/dos/clock.h"
#include "platform/dos/drives.h"
#include "platform/screen/headless.h"
#include "platform/screen/screen.h"
#include "platform/tv/tv.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/scratch_dir.h"

namespace screens {

using Strings = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

// A channel as the tests write it into a list.
struct Channel {
  std::int16_t number = 0;
  std::uint16_t txKHz = 0xFFFF;
  std::uint8_t txHundredths = 0xFF;
  std::uint16_t rxKHz = 0xFFFF;
  std::uint8_t rxHundredths = 0xFF;
  const char* sideband = "";
  const char* emergency = "";
  const char* selcall = "";
  const char* comment = "";
};

// Stands in for the channel editor: counts the refreshes it is sent.
class EditorStandIn : public TView {
 public:
  EditorStandIn() : TView(TRect(0, 0, 80, 14)) {}
  void handleEvent(TEvent& event) override {
    TView::handleEvent(event);
    if (event.what == evCommand && event.message.command == cmRefreshList) {
      ++refreshes;
      clearEvent(event);
    }
  }
  void draw() override {}
  int refreshes = 0;
};

class ScreensTest : public testing::Test {
 protected:
  // model5860: DOMESTIC=NO, else unset.
  void start(bool model5860 = false) {
    if (model5860)
      ::setenv("DOMESTIC", "NO", 1);
    else
      ::unsetenv("DOMESTIC");
    oldCwd = testsupport::workingDirectory();
    root = testsupport::freshTestDirectory("km-screens");
    std::filesystem::create_directories(root / "DATA");
    ASSERT_EQ(dos::mapDrive('C', root.string()), 0);
    ASSERT_EQ(dos::setCurrentDrive(3), 0);

    hb = testsupport::installHeadlessScreen(500);
    testsupport::throwWhenScriptExhausted(hb);
    scr::screen().clear();
    TProgram::idleWaitMs = 0;
    app = new ProgrammerApp();

    configFile = new ConfigFile("C:\\KM");
    char item[80] = "C:\\DATA";
    configFile->set(0, item);
    // As main builds them: the line and the panel first, then the editor, which has the focus.
    parts = standardParts();
    info = dynamic_cast<FileInfoLine*>(parts.makeFileInfoLine());
    ASSERT_NE(info, nullptr);
    TProgram::deskTop->insert(info);
    fileInfoLine = info;
    panel = dynamic_cast<UsingPanel*>(parts.makeUsingPanel());
    ASSERT_NE(panel, nullptr);
    TProgram::deskTop->insert(panel);
    editor = new EditorStandIn;
    editor->options |= ofSelectable;
    TProgram::deskTop->insert(editor);
    channelEditor = editor;
    if (ChannelStore::listsAreSwapped()) ChannelStore::swapLists();
    fm = new FileManager;
    fileManager = fm;
    sendCommand(fm, cmStartUp);
  }

  void TearDown() override {
    if (hb != nullptr) hb->clearScript();
    fileManager = nullptr;
    delete fm;
    fm = nullptr;
    channelEditor = nullptr;
    delete commentIndex;
    commentIndex = nullptr;
    FileManager::makeCopyMoveScreen = nullptr;
    if (app != nullptr) TObject::destroy(app);
    app = nullptr;
    fileInfoLine = nullptr;
    delete configFile;
    configFile = nullptr;
    testsupport::resetFrameworkSettings();
    if (ChannelStore::listsAreSwapped()) ChannelStore::swapLists();
    ::unsetenv("DOMESTIC");
    if (!oldCwd.empty() && ::chdir(oldCwd.c_str()) != 0) ADD_FAILURE() << "cannot go back";
    dos::resetDrivesFromEnvironment();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  // --- lists -----------------------------------------------------------------------------
  // Puts channels into slots 0, 1, ... of a list (the rest empty) and clears its flags as a
  // loaded file would leave them.
  static void fill(std::int16_t list, const std::vector<Channel>& channels) {
    ChannelStore::clearList(list);
    std::int16_t s = 0;
    for (const Channel& c : channels) put(list, s++, c);
    ChannelStore::clearModified(list);
  }
  static void put(std::int16_t list, std::int16_t s, const Channel& c) {
    ChannelStore::setNumber(s, list, c.number);
    ChannelStore::setTx(s, list, ChannelFrequency{c.txKHz, c.txHundredths});
    ChannelStore::setRx(s, list, ChannelFrequency{c.rxKHz, c.rxHundredths});
    ChannelStore::setSideband(s, list, c.sideband);
    ChannelStore::setEmergency(s, list, c.emergency);
    ChannelStore::setSelcall(s, list, c.selcall);
    ChannelStore::setComment(s, list, c.comment);
  }
  static ChannelSlot slot(std::int16_t list, std::int16_t s) {
    ChannelSlot c;
    ChannelStore::getNumber(s, list, c.number);
    ChannelStore::getSlot(c, list, s);
    return c;
  }
  // The channel numbers of slots 0 to 14, in slot order (0 for an empty slot).
  static std::vector<int> numbers(std::int16_t list) {
    std::vector<int> n;
    for (std::int16_t s = 0; s < kChannelsPerList; ++s) n.push_back(slot(list, s).number);
    return n;
  }
  // The channel numbers of the used slots, in slot order.
  static std::vector<int> used(std::int16_t list) {
    std::vector<int> n;
    for (int v : numbers(list))
      if (v != 0) n.push_back(v);
    return n;
  }

  // --- files ---------------------------------------------------------------------------
  // Writes a file into the data directory C:\DATA; false when it cannot be written.
  bool writeDataFile(const std::string& name, const Bytes& bytes) const {
    FILE* f = std::fopen((root / "DATA" / name).c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
  }
  // File, Load of the data file with that name (typed into the file dialog's name line).
  void loadMainList(const std::string& name) {
    hb->pushKey(kbAltN);
    hb->pushKeys(name + "\r");
    fm->load();
  }

  // --- the screen ------------------------------------------------------------------------
  // Cells of the screen as drawn so far (code page 437).
  static std::string cells(int x, int y, int n) {
    return scr::screen().rowBytes(y).substr(std::size_t(x), std::size_t(n));
  }
  static std::string utf8(int x, int y, int n) { return scr::cp437ToUtf8(cells(x, y, n)); }
  static std::uint8_t attr(int x, int y) { return scr::screen().attrAt(x, y); }

  // A frequency column as the operator reads it: kHz in 6 columns, then blanks or the point
  // and two digits.
  static std::string column(std::uint16_t kHz, std::uint8_t hundredths) {
    char t[32];
    if (hundredths == 0)
      std::snprintf(t, sizeof t, "%6u   ", unsigned(kHz));
    else
      std::snprintf(t, sizeof t, "%6u.%02u", unsigned(kHz), unsigned(hundredths));
    return t;
  }
  // The row a channel of a list shows behind its mark (columns 2 to 37 of the rows).
  static std::string expectedRow(const ChannelSlot& c, bool model5860) {
    std::string r = "\xB3";
    char t[16];
    std::snprintf(t, sizeof t, "%4d", c.number);
    r += t;
    r += "\xB3";
    r += c.tx.kHz == 0xFFFF ? std::string(" Inhibit ") : column(c.tx.kHz, c.tx.hundredths);
    r += "\xB3";
    r += c.rx.kHz == 0xFFFF ? std::string(9, ' ') : column(c.rx.kHz, c.rx.hundredths);
    r += "\xB3";
    const std::string option = model5860 ? c.sideband : c.emergency;
    std::string opt = model5860 ? " " + std::string(2 - std::min<std::size_t>(2, option.size()), ' ') + option + " "
                                : "  " + (option.empty() ? std::string(" ") : option.substr(0, 1)) + " ";
    r += opt;
    r += "\xB3  \xB3  ";
    return r;
  }
  static constexpr const char* kBlankRow = "  \xB3    \xB3         \xB3         \xB3    \xB3  \xB3  ";

  // Screen columns of a window's channel rows: the left window for list 0, the right one for
  // list 1; the rows are screen lines 4 to 22.
  static int rowsFrom(std::int16_t list) { return list == 0 ? 1 : 41; }
  static constexpr int kFirstRowLine = 4;
  static constexpr int kRowCount = 19;
  static std::string shownRow(std::int16_t list, int r) {
    return cells(rowsFrom(list), kFirstRowLine + r, 38);
  }
  // The mark column of every shown row of a window, as a string of '*' and blanks.
  static std::string shownMarks(std::int16_t list) {
    std::string m;
    for (int r = 0; r < kRowCount; ++r) m += cells(rowsFrom(list) + 1, kFirstRowLine + r, 1);
    return m;
  }

  // Both windows show exactly what the two lists of the channel store hold: one row per used
  // slot in slot order, blank rows below.
  void expectScreenShowsStore(const std::string& where) {
    const bool model5860 = ChannelStore::isExportModel();
    for (std::int16_t list = 0; list < 2; ++list) {
      std::vector<ChannelSlot> channels;
      for (std::int16_t s = 0; s < kChannelsPerList; ++s) {
        const ChannelSlot c = slot(list, s);
        if (c.number != 0) channels.push_back(c);
      }
      for (int r = 0; r < kRowCount; ++r) {
        const std::string row = shownRow(list, r);
        const std::string at = where + ", list " + std::to_string(list) + ", row " + std::to_string(r);
        if (std::size_t(r) < channels.size()) {
          EXPECT_EQ(scr::cp437ToUtf8(row.substr(2)), scr::cp437ToUtf8(expectedRow(channels[std::size_t(r)], model5860)))
              << at;
          EXPECT_EQ(row[0], ' ') << at;
        } else {
          EXPECT_EQ(scr::cp437ToUtf8(row), scr::cp437ToUtf8(kBlankRow)) << at;
        }
      }
    }
  }

  // --- the script ------------------------------------------------------------------------
  // Runs the event loop until the script and the event queue are used up.
  void run() {
    int quiet = 0;
    while (quiet < 3) {
      TEvent e;
      app->getEvent(e);
      if (e.what == evNothing) {
        if (hb->pending() == 0) ++quiet;
        continue;
      }
      quiet = 0;
      app->handleEvent(e);
    }
  }
  void key(ushort code) { hb->pushKey(code); }
  void keys(std::initializer_list<ushort> codes) {
    for (ushort k : codes) hb->pushKey(k);
  }
  void at(std::function<void()> check) { hb->pushCall(std::move(check)); }
  // When the script reaches this point: notes the modal view on top and ends it with the
  // command, as its button (or Esc) would.
  void answer(ushort command) {
    testsupport::answerWhenReached(hb, command, [this] { boxes.push_back(topText()); }, 79);
  }
  // The modal view on top as "Title: text text".
  static std::string topText() {
    auto* top = dynamic_cast<TWindow*>(TView::TheTopView);
    if (top == nullptr) return "<nothing modal>";
    std::string t = top->title + ":";
    for (TView* v : top->subviews()) {
      if (auto* st = dynamic_cast<TStaticText*>(v); st != nullptr && dynamic_cast<TLabel*>(v) == nullptr) {
        std::string s;
        st->getText(s);
        t += " " + s;
      }
    }
    return t;
  }
  Strings takeBoxes() {
    Strings b;
    b.swap(boxes);
    return b;
  }

  // The copy and move screen on top, while it runs.
  static ListBuffer* screen() { return dynamic_cast<ListBuffer*>(TView::TheTopView); }
  // Runs File, Merge with the script pushed so far and Esc after it.
  void merge() {
    key(kbEsc);
    fm->merge();
  }

  std::filesystem::path root;
  std::string oldCwd;
  dos::ScopedVirtualClock clock;
  scr::HeadlessBackend* hb = nullptr;
  ProgrammerApp* app = nullptr;
  KmParts parts;
  FileInfoLine* info = nullptr;
  UsingPanel* panel = nullptr;
  EditorStandIn* editor = nullptr;
  FileManager* fm = nullptr;
  Strings boxes;
};

}  // namespace screens
