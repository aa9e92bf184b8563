// A headless KM screen for the channel editor tests: a framework application with the editor
// in its desktop, a configuration file on a mapped drive, scripted keys and a virtual clock.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/channel_editor.h"
#include "app/commands.h"
#include "app/editor_bell.h"
#include "app/number_field.h"
#include "app/option_field.h"
#include "chanstore/channelstore.h"
#include "chanstore/configfile.h"
#include "platform/dos/clock.h"
#include "platform/dos/drives.h"
#include "platform/screen/headless.h"
#include "platform/screen/screen.h"
#include "platform/tv/tv.h"
#include "tests/support/headless_fixture.h"

namespace edtest {

namespace fs = std::filesystem;

// A channel as a test writes it into the main list.
struct Channel {
  std::int16_t number;
  std::uint16_t txKHz;
  std::uint8_t txHundredths;
  std::uint16_t rxKHz = 0xFFFF;
  std::uint8_t rxHundredths = 0xFF;
  const char* emergency = "";
  const char* selcall = "";
  const char* comment = "";
  const char* sideband = "";
};

class EditorTest : public testing::Test {
 protected:
  // model5860: DOMESTIC=NO. configBytes: CONFIG.KVM to start with (none: created with defaults).
  void start(bool model5860 = false, const std::vector<std::uint8_t>* configBytes = nullptr) {
    if (model5860) {
      setenv("DOMESTIC", "NO", 1);
    } else {
      unsetenv("DOMESTIC");
    }
    root = fs::temp_directory_path() /
           ("app-editor-" + std::to_string(getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "tools");
    if (configBytes != nullptr) {
      FILE* f = std::fopen((root / "tools" / "CONFIG.KVM").c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(configBytes->data(), 1, configBytes->size(), f);
      std::fclose(f);
    }
    ASSERT_EQ(dos::mapDrive('C', root.string()), 0);
    config = std::make_unique<ConfigFile>("C:\\TOOLS\\KM");
    configFile = config.get();

    hb = testsupport::installHeadlessScreen(200);
    testsupport::throwWhenScriptExhausted(hb);
    TProgram::idleWaitMs = 0;
    app = new TApplication();
    editor = new ChannelEditor();
    TProgram::deskTop->insert(editor);
  }

  void TearDown() override {
    if (app != nullptr) TObject::destroy(app);
    app = nullptr;
    editor = nullptr;
    configFile = nullptr;
    config.reset();
    testsupport::resetFrameworkSettings();
    unsetenv("DOMESTIC");
    if (!root.empty()) fs::remove_all(root);
    dos::resetDrivesFromEnvironment();
  }

  // Puts channels into the main list as a loaded file would, and shows them.
  void load(const std::vector<Channel>& channels) {
    ChannelStore::clearList(0);
    std::int16_t s = 0;
    for (const Channel& c : channels) {
      ChannelStore::setNumber(s, 0, c.number);
      ChannelStore::setTx(s, 0, ChannelFrequency{c.txKHz, c.txHundredths});
      ChannelStore::setRx(s, 0, ChannelFrequency{c.rxKHz, c.rxHundredths});
      ChannelStore::setSideband(s, 0, c.sideband);
      ChannelStore::setEmergency(s, 0, c.emergency);
      ChannelStore::setSelcall(s, 0, c.selcall);
      ChannelStore::setComment(s, 0, c.comment);
      ++s;
    }
    ChannelStore::clearModified(0);
    message(editor, evCommand, cmRefreshList, nullptr);
  }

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
  void keys(std::initializer_list<ushort> codes) {
    for (ushort k : codes) hb->pushKey(k);
    run();
  }
  void type(const std::string& text) {
    hb->pushKeys(text);
    run();
  }
  // When the script reaches this point: notes what the modal view on top shows and closes it
  // as Esc would (the keys pushed after it go to whatever comes next).
  void expectBox() {
    hb->pushCall([this] {
      boxes.push_back(topText());
      if (auto* top = dynamic_cast<TGroup*>(TView::TheTopView)) top->endModal(cmCancel);
    });
    // The box takes one more event before it closes: one that changes nothing.
    hb->pushMouseMove(0, 24, 0);
  }
  // The boxes noted so far, then forgotten.
  std::vector<std::string> takeBoxes() {
    std::vector<std::string> b;
    b.swap(boxes);
    return b;
  }
  // The modal view on top as "Title: text" (a message box: its title and its static text).
  static std::string topText() {
    auto* top = dynamic_cast<TDialog*>(TView::TheTopView);
    if (top == nullptr) return "<no box>";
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
  // The buttons of the modal view on top, by title.
  static std::vector<std::string> topButtons() {
    std::vector<std::string> b;
    if (auto* top = dynamic_cast<TGroup*>(TView::TheTopView)) {
      for (TView* v : top->subviews()) {
        if (auto* button = dynamic_cast<TButton*>(v)) b.push_back(button->getTitle());
      }
    }
    return b;
  }

  // Cells of the screen as UTF-8.
  static std::string text(int x, int y, int n) {
    return scr::cp437ToUtf8(scr::screen().rowBytes(y).substr(std::size_t(x), std::size_t(n)));
  }
  // The visible cells of a field (from its first column up to where the next field begins).
  std::string shown(int column, int row) const {
    static const int from[6] = {1, 5, 16, 27, 32, 35};
    static const int to[6] = {5, 16, 27, 32, 35, 78};
    std::string t = text(from[column], 4 + row, to[column] - from[column]);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  }
  // The grid row as the operator sees it.
  std::string gridRow(int row) const { return text(0, 4 + row, 80); }

  static ChannelSlot slot(int s) {
    ChannelSlot c;
    ChannelStore::getNumber(std::int16_t(s), 0, c.number);
    ChannelStore::getSlot(c, 0, std::int16_t(s));
    return c;
  }
  ChannelEditor::Cell focus() const { return editor->findFocus(); }

  // Every row shows its own slot (topSlot + row), and what every field shows is what that slot
  // of the main list holds.
  void expectGridMatchesList(const std::string& where) {
    for (int r = 0; r < ChannelEditor::kRows; ++r) {
      int s = editor->topSlot + r;
      if (s > 15) s = 15;
      const ChannelSlot c = slot(s);
      const std::string at = where + ", row " + std::to_string(r);
      NumberField* ch = editor->numberField(0, r);
      NumberField* tx = editor->numberField(1, r);
      NumberField* rx = editor->numberField(2, r);
      EXPECT_EQ(ch->slot, s) << at;
      EXPECT_EQ(tx->slot, s) << at;
      EXPECT_EQ(rx->slot, s) << at;
      EXPECT_EQ(numberIn(ch->data), c.number) << at << " channel '" << ch->data << "'";
      expectFrequency(tx->data, c.tx, at + " Tx");
      if (rx->blank) {
        EXPECT_TRUE(c.rx == c.tx || c.rx.kHz == 0xFFFF) << at << " a blank Rx repeats Tx/Rx";
      } else {
        expectFrequency(rx->data, c.rx, at + " Rx");
      }
      for (int col = 3; col < 6; ++col) {
        OptionField* o = editor->optionField(col, r);
        EXPECT_EQ(o->slot, s) << at;
        const char* stored = col == 4 ? c.selcall : col == 5 ? c.comment
                             : std::getenv("DOMESTIC") != nullptr ? c.sideband : c.emergency;
        EXPECT_EQ(std::string(o->data), std::string(stored).substr(0, std::size_t(o->maxLen)))
            << at << " column " << col;
      }
    }
  }
  static int numberIn(const char* t) {
    while (*t == ' ') ++t;
    int v = 0;
    while (std::isdigit(static_cast<unsigned char>(*t))) v = v * 10 + (*t++ - '0');
    return v;
  }
  // A frequency text read the way an operator reads it: kHz with a comma, then hundredths.
  static void expectFrequency(const char* t, ChannelFrequency f, const std::string& at) {
    std::string s(t);
    if (s.empty() || s == "Inhibit") {
      EXPECT_EQ(f.kHz, 0xFFFF) << at << " '" << s << "'";
      return;
    }
    std::string whole, part;
    bool point = false;
    for (char c : s) {
      if (c == '.') {
        point = true;
      } else if (std::isdigit(static_cast<unsigned char>(c))) {
        (point ? part : whole) += c;
      }
    }
    if (part.size() == 1) part += '0';
    unsigned long kHz = whole.empty() ? 0xFFFF : std::stoul(whole);
    if (kHz >= 65535 && !whole.empty()) kHz = 0xFFFE;  // out of every range
    EXPECT_EQ(f.kHz, kHz) << at << " '" << s << "'";
    EXPECT_EQ(f.hundredths, part.empty() ? 0u : std::stoul(part)) << at << " '" << s << "'";
  }

  fs::path root;
  std::unique_ptr<ConfigFile> config;
  dos::ScopedVirtualClock clock;
  scr::HeadlessBackend* hb = nullptr;
  TApplication* app = nullptr;
  ChannelEditor* editor = nullptr;
  std::vector<std::string> boxes;
};

}  // namespace edtest
