// The parts of the link that the operator sees on the desktop: the verify progress window
// and the "Serial Options" dialog, in a headless application.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chanstore/configfile.h"
#include "link_fixture.h"
#include "platform/dos/drives.h"
#include "platform/screen/headless.h"
#include "platform/screen/keys.h"
#include "platform/tv/desktop.h"
#include "platform/tv/program.h"
#include "sim/transceiver/pty_transceiver.h"
#include "tcvrlink/transceiverlink.h"
#include "tests/support/headless_fixture.h"

namespace {

namespace fs = std::filesystem;
using linktest::makeSlot;

// Runs link, desktop and transceiver on one thread: when the link waits, the clock calls its peer,
// which lets the simulated transceiver take its turn. Member order matters, since com1 is built
// from the path that pty supplies.
class DesktopTest : public ::testing::Test {
 protected:
  DesktopTest() : com1("DOS_COM1", pty.slavePath().c_str()), domestic("DOMESTIC", nullptr) {
    hb = testsupport::installHeadlessScreen(2000);
    // A script that runs out of keys ends the test with an exception, where a dialog would
    // otherwise wait for input for good.
    testsupport::throwWhenScriptExhausted(hb);
    TProgram::idleWaitMs = 0;
    app = new TApplication();
    pty.setSettleWrites(true);
    clock.setPeer([this](std::uint64_t ms) { pty.pump(ms); });
    ChannelStore::clearList(0);
  }
  ~DesktopTest() override {
    // The peer goes first, so that nothing during the teardown can pump a transceiver. In
    // SerialOptionsTest pty2 is already destroyed at this point.
    clock.setPeer(nullptr);
    // As a member the link would be destroyed only after this body, with the desktop gone; the
    // reset puts it before the application.
    link.reset();
    TObject::destroy(app);
    // This pointer is static and would otherwise carry over into the next test.
    TView::TheTopView = nullptr;
  }

  // Built on first use, so that a test can change the configuration before the link reads it.
  TransceiverLink& theLink() {
    if (!link) link = std::make_unique<TransceiverLink>();
    return *link;
  }
  // Hands the command straight to the link, past the application's event loop, and returns when
  // the link has finished with it.
  void command(ushort c) {
    TEvent e;
    e.what = evCommand;
    e.message.command = c;
    theLink().handleEvent(e);
  }
  // Text of a window's row, from its column 1, as shown on the screen now.
  static std::string windowRow(TView* w, int row) {
    // Column 1 and the width less 2 leave out the frame: 40 characters for the 42 columns of the
    // progress window. The cut is made before the conversion to UTF-8, while one byte is still one
    // column.
    const TPoint at = w->makeGlobal(TPoint{1, row});
    return scr::cp437ToUtf8(
        scr::screen().rowBytes(at.y).substr(static_cast<std::size_t>(at.x), static_cast<std::size_t>(w->size.x - 2)));
  }
  static std::string padded(std::string s, std::size_t width) {
    s.resize(width, ' ');
    return s;
  }

  linktest::PumpClock clock;
  linktest::RecordingUi ui;
  sim::PtyTransceiver pty;
  linktest::ScopedEnv com1;
  linktest::ScopedEnv domestic;
  scr::HeadlessBackend* hb = nullptr;
  TApplication* app = nullptr;
  std::unique_ptr<TransceiverLink> link;
};

// Rx equals Tx in all three, which counts as no separate Rx, and 07h stands for U, E and S.
void storeThree(sim::Transceiver& t) {
  t.store(sim::makeChannel(2, 4125, 50, 4125, 50, 0x07));
  t.store(sim::makeChannel(5, 6215, 0, 6215, 0, 0x07));
  t.store(sim::makeChannel(9, 2182, 0, 2182, 0, 0x07));
}

TEST_F(DesktopTest, VerifyShowsItsProgressInACentredWindow) {
  storeThree(pty.device());
  theLink();
  command(cmReadTransceiver);
  command(cmVerifyTransceiver);
  ProgressWindow* w = link->progressWindow;
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->owner, TProgram::deskTop);
  EXPECT_EQ(w->title, "Verification In Progress");
  const TPoint desk = TProgram::deskTop->size;
  // A window of 42 by 9, centred on the desktop and not on the whole screen; the halves are
  // rounded down.
  EXPECT_EQ(w->getBounds(), TRect((desk.x - 42) / 2, (desk.y - 9) / 2, (desk.x - 42) / 2 + 42, (desk.y - 9) / 2 + 9));
  EXPECT_EQ(link->centredProgressRect(), w->getBounds());
  // Sent: hello, type request, ack, request, 3 acks; received: ack, type reply, end,
  // 3 channels, end.
  EXPECT_EQ(windowRow(w, 2), padded(" Verifying Channel List:", 40));
  // The index counts from 0, so channel 9, the third in the list, has index 2.
  EXPECT_EQ(windowRow(w, 3), padded(" Channel:  Number = 9  Index = 2", 40));
  EXPECT_EQ(windowRow(w, 5), padded(" Output Packets: 7", 40));
  EXPECT_EQ(windowRow(w, 6), padded(" Input  Packets: 7", 40));
  EXPECT_EQ(windowRow(w, 7), padded(" Retry  Packets: 0", 40));
  // The recorder holds one text after two commands: the read before the verify showed no box.
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"Channels verified ok."});
  // The lines stay when the window is drawn again (after a box over it went, say).
  scr::screen().clear();
  TProgram::application->redraw();
  EXPECT_EQ(windowRow(w, 3), padded(" Channel:  Number = 9  Index = 2", 40));
  EXPECT_EQ(windowRow(w, 5), padded(" Output Packets: 7", 40));

  // A read removes the window.
  command(cmReadTransceiver);
  EXPECT_EQ(link->progressWindow, nullptr);
  EXPECT_EQ(TProgram::deskTop->subviews().size(), 1u);  // the background
}

// A window that stands in for the channel editor: it had the keyboard before the verify.
class KeyWindow : public TWindow {
 public:
  KeyWindow() : TWindowInit(&TWindow::initFrame), TWindow(TRect(0, 0, 80, 23), "Channel List", wnNoNumber) {}
  void handleEvent(TEvent& e) override {
    if (e.what == evKeyDown) {
      keys.push_back(e.keyDown.keyCode);
      clearEvent(e);
      return;
    }
    TWindow::handleEvent(e);
  }
  std::vector<ushort> keys;
};

TEST_F(DesktopTest, AfterAVerifyTheWindowStaysAndTheKeyboardGoesBack) {
  storeThree(pty.device());
  auto* editor = new KeyWindow;
  TProgram::deskTop->insert(editor);
  ASSERT_EQ(TProgram::deskTop->current, editor);
  theLink();
  command(cmReadTransceiver);
  command(cmVerifyTransceiver);
  ProgressWindow* w = link->progressWindow;
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(ui.texts().back(), "Channels verified ok.");
  // The window is in front, showing its lines.
  EXPECT_EQ(TProgram::deskTop->viewAt(TPoint{w->origin.x + 1, w->origin.y + 1}), w);
  EXPECT_EQ(windowRow(w, 5), padded(" Output Packets: 7", 40));
  // Keys go to the editor as before.
  EXPECT_EQ(TProgram::deskTop->current, editor);
  EXPECT_TRUE((editor->state & sfFocused) != 0);
  for (ushort key : {ushort(0x0231), ushort(kbTab), ushort(kbEsc), ushort(kbF2)}) {
    TEvent e = testsupport::keyEvent(key);
    TProgram::application->handleEvent(e);
  }
  EXPECT_EQ(editor->keys, (std::vector<ushort>{0x0231, kbTab, kbEsc, kbF2}));
  // The window can still be closed by hand: a click selects it, one on its close icon closes it.
  const TPoint icon = w->makeGlobal(TPoint{3, 0});
  hb->pushMouseDown(icon.x, icon.y);
  hb->pushMouseUp(icon.x, icon.y);
  hb->pushMouseDown(icon.x, icon.y);
  hb->pushMouseUp(icon.x, icon.y);
  hb->pushCall([] { testsupport::postCommand(cmQuit); });
  app->run();
  EXPECT_EQ(link->progressWindow, nullptr);
  EXPECT_EQ(TProgram::deskTop->current, editor);
}

// Selecting the window (a click on it) and leaving it again redraw its frame: its lines stay.
TEST_F(DesktopTest, TheWindowKeepsItsLinesWhenSelectedAndLeft) {
  storeThree(pty.device());
  auto* editor = new KeyWindow;
  TProgram::deskTop->insert(editor);
  theLink();
  command(cmReadTransceiver);
  command(cmVerifyTransceiver);
  ProgressWindow* w = link->progressWindow;
  ASSERT_NE(w, nullptr);
  for (TView* selected : {static_cast<TView*>(w), static_cast<TView*>(editor)}) {
    TProgram::deskTop->setCurrent(selected, normalSelect);
    EXPECT_EQ(TProgram::deskTop->current, selected);
    EXPECT_EQ(windowRow(w, 2), padded(" Verifying Channel List:", 40));
    EXPECT_EQ(windowRow(w, 5), padded(" Output Packets: 7", 40));
    EXPECT_EQ(windowRow(w, 7), padded(" Retry  Packets: 0", 40));
  }
}

TEST_F(DesktopTest, ProgramAfterVerifyShowsItsProgressThereAndRemovesTheWindow) {
  storeThree(pty.device());
  theLink();
  command(cmReadTransceiver);
  command(cmVerifyTransceiver);
  ASSERT_NE(link->progressWindow, nullptr);
  std::vector<std::string> seen;
  // The link asks for keys while it programs, and the hook uses these moments to look at the
  // screen. It returns false throughout, so no key is reported and programming goes on.
  ui.keys = [&](ushort&) {
    if (link->progressWindow == nullptr) return false;
    const std::string now = windowRow(link->progressWindow, 3);
    // Keeps a line only when it differs from the last, as the link may ask more than once per
    // channel.
    if (seen.empty() || seen.back() != now) seen.push_back(now);
    return false;
  };
  command(cmProgramTransceiver);
  // Percentages are cut, not rounded: 2 of 3 is 66. The line for 3 of 3 is not seen at any of
  // these moments.
  EXPECT_EQ(seen, (std::vector<std::string>{padded(" Channel number: 0  of  3  (0%)", 40),
                                            padded(" Channel number: 1  of  3  (33%)", 40),
                                            padded(" Channel number: 2  of  3  (66%)", 40)}));
  EXPECT_EQ(link->progressWindow, nullptr);
  EXPECT_TRUE(std::find(ui.texts().begin(), ui.texts().end(), "Programmed Successfully.") != ui.texts().end());
}

TEST_F(DesktopTest, WindowClosedByHandIsNoLongerUsed) {
  storeThree(pty.device());
  theLink();
  command(cmVerifyTransceiver);
  ProgressWindow* w = link->progressWindow;
  ASSERT_NE(w, nullptr);
  w->close();
  // Closing must clear the link's pointer; w itself must not be used from here on.
  EXPECT_EQ(link->progressWindow, nullptr);
  // Clear, program, verify and read run on without the window that went.
  ui.boxes.clear();
  command(cmClearUnprotected);
  command(cmProgramTransceiver);
  command(cmReadTransceiver);
  EXPECT_EQ(link->progressWindow, nullptr);
}

TEST_F(DesktopTest, WindowOutlivingTheLinkStaysHarmless) {
  theLink();
  command(cmVerifyTransceiver);
  ProgressWindow* w = link->progressWindow;
  ASSERT_NE(w, nullptr);
  // The window still belongs to the desktop and now has no link behind it, so destroying it must
  // not reach back into the link.
  link.reset();
  TObject::destroy(w);
}

// With the program's own boxes and keyboard (no recorder).
TEST_F(DesktopTest, KeysOfTheProgramsKeyboard) {
  theLink();
  tcvrlink::setUi(nullptr);
  // A wait without time-out ends at a key, which the program then reads.
  hb->pushKey(0x2D78);  // 'x'
  // The 0 asks for a wait without time-out. FFh comes back when a key ends it, and the key stays
  // queued for getEvent.
  EXPECT_EQ(link->readByte(0), 0xFF);
  TEvent e;
  TProgram::application->getEvent(e);
  EXPECT_EQ(e.what, evKeyDown);
  EXPECT_EQ(e.keyDown.keyCode, 0x2D78);

  // Esc typed while channels are programmed stops after the channel in progress.
  std::vector<ChannelSlot> list;
  for (std::int16_t n = 1; n <= 4; ++n) list.push_back(makeSlot(n, {3000, 0}, kNoFrequency, "U", "E", "S"));
  linktest::fillMainList(list);
  bool failedShown = false;
  // The script is used up in this order. The call runs while the failure box is open, because the
  // command returns only after the last Enter has closed that box.
  hb->pushKey(scr::kbEnter);  // "Sure you wish to program transceiver ?"
  hb->pushKey(scr::kbEsc);    // read between channels
  hb->pushCall([&] { failedShown = hb->contains("Failed to program channels."); });
  hb->pushKey(scr::kbEnter);
  command(cmProgramTransceiver);
  tcvrlink::setUi(&ui);
  EXPECT_TRUE(failedShown);
  // Esc was already queued when programming began, so one channel of the four gets through.
  EXPECT_EQ(pty.device().channels().size(), 1u);
  // Nothing left over shows that each key was read where the script meant it.
  EXPECT_EQ(hb->pending(), 0u);
}

class SerialOptionsTest : public DesktopTest {
 protected:
  SerialOptionsTest() : com2("DOS_COM2", pty2.slavePath().c_str()) {
    // The process id in the name keeps test runs at the same time out of each other's directory.
    root = fs::temp_directory_path() / ("tcvrlink-options-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "km");
    EXPECT_EQ(dos::mapDrive('C', root.string()), 0);
    // Created before any link exists, since the base class builds the link on first use; the link
    // can then take its port from here.
    configFile = new ConfigFile("C:\\KM\\KM");
  }
  ~SerialOptionsTest() override {
    delete configFile;
    // The link outlives this destructor, so the pointer must not be left dangling. The directory
    // goes last, after the file object and the drive that refer to it.
    configFile = nullptr;
    dos::resetDrivesFromEnvironment();
    fs::remove_all(root);
  }
  // Item 14 holds the port number: 1 for COM1, 2 for COM2.
  std::int16_t item14() {
    std::int16_t port = 0;
    configFile->get(14, &port);
    return port;
  }
  sim::PtyTransceiver pty2;
  linktest::ScopedEnv com2;
  fs::path root;
};

TEST_F(SerialOptionsTest, ChoosingCom2StoresItAndOpensIt) {
  theLink();
  EXPECT_EQ(link->portInUse, 1);
  // The dialog counts from 0 and the port from 1, so COM1 is index 0 and port 1.
  EXPECT_EQ(link->dialogIndex, 0);
  std::string title;
  // Has to be queued ahead of the keys, because it looks at the dialog while it is open and Enter
  // closes it. Without a dialog the title stays empty and the check after the command fails.
  hb->pushCall([&] {
    auto* d = dynamic_cast<TDialog*>(TView::TheTopView);
    if (d != nullptr) {
      title = d->title;
      EXPECT_EQ(d->getBounds(), TRect(0, 0, 80, 23));
    }
  });
  hb->pushKey(scr::kbDown);
  hb->pushKey(scr::kbEnter);
  command(cmSerialOptions);
  EXPECT_EQ(title, "Serial Options");
  EXPECT_EQ(link->dialogIndex, 1);
  EXPECT_EQ(link->configuredPort, 2);
  EXPECT_EQ(link->portInUse, 2);
  EXPECT_EQ(item14(), 2);
  EXPECT_TRUE(ui.boxes.empty());
  // The link now talks through COM2.
  pty2.setSettleWrites(true);
  // Replaces the peer, so only the second transceiver gets a turn from now on; a link still
  // talking to COM1 would get no answer.
  clock.setPeer([this](std::uint64_t ms) { pty2.pump(ms); });
  command(cmVerifyTransceiver);
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"Channels verified ok."});
  EXPECT_TRUE(pty.device().framesFromPc().empty());
}

TEST_F(SerialOptionsTest, CancelChangesNothing) {
  theLink();
  hb->pushKey(scr::kbDown);
  hb->pushKey(scr::kbEsc);
  command(cmSerialOptions);
  EXPECT_EQ(link->dialogIndex, 0);
  EXPECT_EQ(link->portInUse, 1);
  EXPECT_EQ(item14(), 1);
  // Cancelling must not even write the old value back, which would mark the file as changed.
  EXPECT_FALSE(configFile->isDirty());
}

TEST_F(SerialOptionsTest, ConfiguredCom2IsOpenedAtStart) {
  const std::int16_t two = 2;
  // Stored before theLink() builds the link, which reads the port at that point.
  configFile->set(14, &two);
  theLink();
  EXPECT_EQ(link->portInUse, 2);
  EXPECT_EQ(link->dialogIndex, 1);
}

}  // namespace
