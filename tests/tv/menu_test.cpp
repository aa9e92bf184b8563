// Menu bar and drop-down boxes driven by keys and by the mouse, with the status line following
// the highlighted item.
#include <gtest/gtest.h>

#include <vector>

#include "tv_fixture.h"

namespace {

constexpr ushort cmNew = 140, cmLoad = 141, cmQuitProgram = 151, cmRead = 180, cmVerify = 182, cmHelp0 = 220;

class HintLine : public TStatusLine {
 public:
  using TStatusLine::TStatusLine;
  const char* hint(ushort ctx) override {
    text = ctx >= 1000 ? "Hint " + std::to_string(ctx) : "";
    return text.c_str();
  }
  std::string text;
};

class MenuApp : public TApplication {
 public:
  MenuApp() : TProgInit(&MenuApp::initStatusLine, &MenuApp::initMenuBar, &TProgram::initDeskTop) {}
  static TMenuBar* initMenuBar(TRect r) {
    r.b.y = r.a.y + 1;
    return new TMenuBar(r, *new TSubMenu("~F~ile", kbAltF, 1000) +
                               *new TMenuItem("~N~ew...", cmNew, kbAltN, 1001, "Alt-N") +
                               *new TMenuItem("~L~oad...", cmLoad, kbAltL, 1002, "Alt-L") + newLine() +
                               *new TMenuItem("~Q~uit", cmQuitProgram, kbAltQ, 1012, "Alt-Q") +
                               *new TSubMenu("~T~ransceiver", kbAltT, 1013) +
                               *new TMenuItem("~R~ead...", cmRead, kbAltR, 1014, "Alt-R") +
                               *new TMenuItem("~V~erify...", cmVerify, kbAltV, 1016, "Alt-V"));
  }
  static TStatusLine* initStatusLine(TRect r) {
    r.a.y = r.b.y - 1;
    return new HintLine(r, *new TStatusDef(0, 0) + *new TStatusItem(nullptr, kbF1, cmHelp0) +
                               *new TStatusItem(nullptr, kbAltX, cmQuit) + *new TStatusItem(nullptr, kbF10, cmMenu) +
                               *new TStatusDef(1000, 1038) +
                               *new TStatusItem("~Alt-Q~ Quit (Esc to edit)", kbAltQ, cmQuitProgram));
  }
  void handleEvent(TEvent& e) override {
    TApplication::handleEvent(e);
    if (e.what == evCommand) {
      commands.push_back(e.message.command);
      clearEvent(e);
    }
  }
  std::vector<ushort> commands;
};

}  // namespace

class TvMenuTest : public TvTest {
 protected:
  // Lets idle passes run (the status line follows the help context there), then checks.
  void check(std::function<void()> fn) {
    hb->pushWait(30);
    hb->pushCall(std::move(fn));
  }
  void finish() { hb->pushKey(kbAltX); }
  bool boxOpen() { return text(1, 1, 1) == "┌"; }
};

TEST_F(TvMenuTest, KeysOpenMoveAndChoose) {
  MenuApp app;
  EXPECT_EQ(text(0, 0, 21), "  File  Transceiver  ");
  hb->pushKey(kbAltF);
  check([&] {
    EXPECT_TRUE(boxOpen());
    EXPECT_EQ(text(1, 2, 20), "│ New...     Alt-N │");
    EXPECT_EQ(text(1, 4, 20), "├──────────────────┤");
    EXPECT_EQ(attr(3, 2), 0x24);  // highlighted item: its shortcut letter and the rest
    EXPECT_EQ(attr(4, 2), 0x20);
    EXPECT_EQ(attr(3, 3), 0x74);  // shortcut letter of a plain item
    EXPECT_EQ(attr(4, 3), 0x70);
    EXPECT_EQ(attr(1, 0), 0x20);  // its title in the bar
    EXPECT_EQ(attr(21, 3), 0x08); // the box's shadow
    EXPECT_EQ(TProgram::menuBar->getHelpCtx(), 1001);
    EXPECT_EQ(text(0, 24, 40), " Alt-Q Quit (Esc to edit) │ Hint 1001   ");
  });
  hb->pushKey(kbDown);
  check([&] { EXPECT_EQ(text(0, 24, 38), " Alt-Q Quit (Esc to edit) │ Hint 1002 "); });
  hb->pushKey(kbDown);  // over the separator
  hb->pushKey(kbDown);  // wraps to the top
  check([&] { EXPECT_EQ(TProgram::menuBar->getHelpCtx(), 1001); });
  hb->pushKey(kbUp);
  hb->pushKey(kbUp);
  hb->pushKey(kbEnter);  // Load
  check([&] {
    EXPECT_FALSE(boxOpen());
    EXPECT_EQ(attr(1, 0), 0x70);
    EXPECT_EQ(TProgram::menuBar->getHelpCtx(), hcNoContext);
    EXPECT_EQ(text(0, 24, 10), std::string(10, ' '));
  });
  // F10 (cmMenu through the status line) highlights the bar; Right moves, Down opens, a letter
  // chooses.
  hb->pushKey(kbF10);
  check([&] {
    EXPECT_FALSE(boxOpen());
    EXPECT_EQ(TProgram::menuBar->getHelpCtx(), 1000);
  });
  hb->pushKey(kbRight);
  hb->pushKey(kbDown);
  check([&] { EXPECT_EQ(TProgram::menuBar->getHelpCtx(), 1014); });
  hb->pushKeys("v");
  // Esc leaves the menu at once, from the bar as from a box.
  hb->pushKey(kbAltT);
  hb->pushKey(kbEsc);
  check([&] {
    EXPECT_EQ(TView::TheTopView, nullptr);
    EXPECT_EQ(TProgram::menuBar->getHelpCtx(), hcNoContext);
    EXPECT_EQ(text(8, 1, 1), "░");
  });
  hb->pushKey(kbF10);
  hb->pushKey(kbEsc);
  check([&] { EXPECT_EQ(TView::TheTopView, nullptr); });
  // A letter on the bar opens that menu; Left moves to the neighbour and opens it too.
  hb->pushKey(kbF10);
  hb->pushKeys("t");
  hb->pushKey(kbLeft);
  hb->pushKeys("n");
  finish();
  EXPECT_EQ(app.run(), cmQuit);
  EXPECT_EQ(app.commands, (std::vector<ushort>{cmLoad, cmVerify, cmNew}));
}

TEST_F(TvMenuTest, ShortcutKeysPostTheirCommandWithoutOpeningTheMenu) {
  MenuApp app;
  hb->pushKey(kbAltN);
  hb->pushKey(kbAltV);
  // Alt-Q while a menu is open: the status line turns it into its command, which closes the menu
  // and then takes effect.
  hb->pushKey(kbAltF);
  hb->pushKey(kbAltQ);
  check([&] { EXPECT_FALSE(boxOpen()); });
  finish();
  EXPECT_EQ(app.run(), cmQuit);
  EXPECT_EQ(app.commands, (std::vector<ushort>{cmNew, cmVerify, cmQuitProgram}));
}

TEST_F(TvMenuTest, MousePressDragReleaseAndClicks) {
  MenuApp app;
  // Press on File, drag down to Load, release there.
  hb->pushMouseDown(2, 0);
  hb->pushMouseMove(4, 2);
  hb->pushMouseMove(4, 3);
  hb->pushMouseUp(4, 3);
  // A click on Transceiver leaves its box open; a click on Read chooses it.
  hb->pushMouseDown(9, 0);
  hb->pushMouseUp(9, 0);
  check([&] {
    EXPECT_TRUE(text(7, 1, 1) == "┌");
    EXPECT_EQ(TProgram::menuBar->getHelpCtx(), 1014);
  });
  hb->pushMouseDown(10, 2);
  hb->pushMouseUp(10, 2);
  // Dragging from File across to Transceiver switches the open box.
  hb->pushMouseDown(2, 0);
  hb->pushMouseMove(9, 0);
  hb->pushMouseMove(10, 3);
  hb->pushMouseUp(10, 3);
  // A click on the bar beside its items opens nothing.
  hb->pushMouseDown(70, 0);
  hb->pushMouseUp(70, 0);
  check([&] { EXPECT_EQ(TView::TheTopView, nullptr); });
  // A click outside every menu closes it without a command.
  hb->pushMouseDown(2, 0);
  hb->pushMouseUp(2, 0);
  hb->pushMouseDown(60, 15);
  hb->pushMouseUp(60, 15);
  check([&] {
    EXPECT_FALSE(boxOpen());
    EXPECT_EQ(TProgram::menuBar->getHelpCtx(), hcNoContext);
  });
  finish();
  EXPECT_EQ(app.run(), cmQuit);
  EXPECT_EQ(app.commands, (std::vector<ushort>{cmLoad, cmRead, cmVerify}));
}

TEST_F(TvMenuTest, DisabledCommandsAreShownDimAndCannotBeChosen) {
  MenuApp app;
  TView::disableCommand(cmLoad);
  hb->pushKey(kbAltL);  // the shortcut does nothing
  hb->pushKey(kbAltF);
  hb->pushKey(kbDown);
  hb->pushKey(kbEnter);  // stays open
  check([&] {
    EXPECT_TRUE(boxOpen());
    EXPECT_EQ(attr(3, 3), 0x28);  // selected and disabled
    EXPECT_EQ(attr(4, 3), 0x28);
    EXPECT_EQ(attr(4, 2), 0x70);
  });
  hb->pushKey(kbEsc);
  check([&] { EXPECT_EQ(attr(3, 3), 0x71); });  // back to the desktop behind
  finish();
  EXPECT_EQ(app.run(), cmQuit);
  EXPECT_TRUE(app.commands.empty());
}

TEST_F(TvMenuTest, SubmenuInsideABox) {
  struct NestedApp : TApplication {
    NestedApp() : TProgInit(&MenuApp::initStatusLine, &NestedApp::initMenuBar, &TProgram::initDeskTop) {}
    static TMenuBar* initMenuBar(TRect r) {
      r.b.y = r.a.y + 1;
      auto* deeper = new TMenu(*new TMenuItem("~D~eep", 300, kbNoKey, 1500));
      return new TMenuBar(r, *new TSubMenu("~F~ile", kbAltF) + *new TMenuItem("~O~pen", 301, kbNoKey) +
                                 *new TMenuItem("~M~ore", kbNoKey, deeper, 1400));
    }
    void handleEvent(TEvent& e) override {
      TApplication::handleEvent(e);
      if (e.what == evCommand && e.message.command >= 300) {
        chosen.push_back(e.message.command);
        clearEvent(e);
      }
    }
    std::vector<ushort> chosen;
  } app;
  hb->pushKey(kbAltF);
  hb->pushKey(kbEnd);
  hb->pushKey(kbRight);  // opens the nested box
  check([&] {
    EXPECT_EQ(TProgram::menuBar->getHelpCtx(), 1500);
    EXPECT_TRUE(hb->contains("Deep"));
  });
  hb->pushKey(kbLeft);  // closes it again
  check([&] {
    EXPECT_EQ(TProgram::menuBar->getHelpCtx(), 1400);
    EXPECT_FALSE(hb->contains("Deep"));
  });
  hb->pushKey(kbEnter);
  hb->pushKeys("d");
  hb->pushKey(kbAltX);
  EXPECT_EQ(app.run(), cmQuit);
  EXPECT_EQ(app.chosen, (std::vector<ushort>{300}));
}
