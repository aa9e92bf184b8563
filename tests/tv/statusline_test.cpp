// The status line: definitions searched in order, visible and invisible bindings, the hint
// behind its separator, following the focus on idle passes, mouse clicks.
#include <gtest/gtest.h>

#include <vector>

#include "tv_fixture.h"

namespace {

class HintLine : public TStatusLine {
 public:
  using TStatusLine::TStatusLine;
  const char* hint(ushort ctx) override {
    switch (ctx) {
      case 1100: return "Enter transmit frequency";
      case 1200: return "Press Esc to Cancel; Press Tab to move between fields/options and then some more";
      case 5000: return "Outside every range";
      default: return "";
    }
  }
};

class StatusApp : public TApplication {
 public:
  StatusApp() : TProgInit(&StatusApp::initStatusLine, &TProgram::initMenuBar, &TProgram::initDeskTop) {}
  static TStatusLine* initStatusLine(TRect r) {
    r.a.y = r.b.y - 1;
    return new HintLine(
        r, *new TStatusDef(0, 0) + *new TStatusItem(nullptr, kbF1, 220) + *new TStatusItem(nullptr, kbAltX, cmQuit) +
               *new TStatusDef(1100, 1112) + *new TStatusItem("~Alt-Q~ Quit", kbAltQ, 151) +
               *new TStatusItem(nullptr, kbAltG, 201) + *new TStatusItem("~F10~ Menu", kbF10, 3) +
               *new TStatusItem(nullptr, kbAltX, cmQuit) +
               // Overlaps the definition before it: never used for 1100 to 1112.
               *new TStatusDef(1000, 1200) + *new TStatusItem("~Alt-Z~ Zap", kbAltZ, 187) +
               *new TStatusItem(nullptr, kbAltX, cmQuit));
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

class Field : public TView {
 public:
  Field(int y, ushort ctx) : TView(TRect(1, y, 20, y + 1)) {
    options |= ofSelectable;
    helpCtx = ctx;
  }
};

}  // namespace

TEST_F(TvTest, StatusLineFollowsTheFocusedViewsHelpContext) {
  StatusApp app;
  auto* w = new TWindow(TRect(0, 0, 40, 10), "W", wnNoNumber);
  auto* tx = new Field(1, 1100);
  auto* other = new Field(2, 1150);
  auto* far = new Field(3, 5000);
  w->insert(tx);
  w->insert(other);
  w->insert(far);
  tx->select();
  TProgram::deskTop->insert(w);
  auto wait = [&](std::function<void()> fn) {
    hb->pushWait(30);
    hb->pushCall(std::move(fn));
  };
  wait([&] {
    EXPECT_EQ(text(0, 24, 49), " Alt-Q Quit  F10 Menu │ Enter transmit frequency ");
    EXPECT_EQ(attr(1, 24), 0x74);  // the marked part
    EXPECT_EQ(attr(7, 24), 0x70);
  });
  // Invisible bindings work like visible ones.
  hb->pushKey(kbAltG);
  hb->pushKey(kbF10);
  hb->pushKey(kbEsc);  // leaves the (empty) menu
  hb->pushKey(kbAltZ); // not bound in this definition
  hb->pushCall([&] { other->select(); });
  wait([&] {
    // 1150 lies only in the later definition; it has no hint.
    EXPECT_EQ(text(0, 24, 14), " Alt-Z Zap    ");
  });
  hb->pushKey(kbAltZ);
  hb->pushKey(kbAltG);  // not bound here
  hb->pushCall([&] { far->select(); });
  wait([&] {
    // Outside every range: no key is bound, only the hint shows.
    EXPECT_EQ(text(0, 24, 25), "│ Outside every range    ");
  });
  hb->pushKey(kbAltZ);
  hb->pushCall([&] { tx->select(); });
  hb->pushKey(kbAltX);  // straight after the focus change: the new bindings already apply
  EXPECT_EQ(app.run(), cmQuit);
  EXPECT_EQ(app.commands, (std::vector<ushort>{201, 187}));
}

TEST_F(TvTest, LongHintIsCutAtTheEndOfTheLine) {
  StatusApp app;
  auto* w = new TWindow(TRect(0, 0, 40, 10), "W", wnNoNumber);
  auto* f = new Field(1, 1200);
  w->insert(f);
  TProgram::deskTop->insert(w);
  TProgram::statusLine->update();
  EXPECT_EQ(text(0, 24, 80),
            " Alt-Z Zap │ Press Esc to Cancel; Press Tab to move between fields/options and t");
}

TEST_F(TvTest, ClickOnAStatusItemPostsItsCommand) {
  StatusApp app;
  auto* w = new TWindow(TRect(0, 0, 40, 10), "W", wnNoNumber);
  w->insert(new Field(1, 1100));
  TProgram::deskTop->insert(w);
  hb->pushWait(30);
  // " Alt-Q Quit " is columns 0 to 11, " F10 Menu " 12 to 21.
  hb->pushMouseDown(14, 24);
  hb->pushCall([&] {  // pressed: shown selected
    EXPECT_EQ(attr(14, 24), 0x24);
    EXPECT_EQ(attr(18, 24), 0x20);
  });
  hb->pushMouseUp(14, 24);
  hb->pushKey(kbEsc);
  hb->pushMouseDown(3, 24);
  hb->pushMouseMove(40, 24);  // dragged off the item: nothing
  hb->pushMouseUp(40, 24);
  hb->pushMouseDown(3, 24);
  hb->pushMouseUp(3, 24);
  hb->pushKey(kbAltX);
  EXPECT_EQ(app.run(), cmQuit);
  EXPECT_EQ(app.commands, (std::vector<ushort>{151}));
}

// A modal view that ends gives the status line back to what has the focus at once, without
// an idle pass in between (the caller may go on working for long before there is one).
TEST_F(TvTest, StatusLineFollowsTheFocusBackAsSoonAsAModalViewEnds) {
  StatusApp app;
  auto* w = new TWindow(TRect(0, 0, 40, 10), "W", wnNoNumber);
  w->insert(new Field(1, 1100));
  TProgram::deskTop->insert(w);
  TProgram::statusLine->update();
  ASSERT_EQ(text(0, 24, 49), " Alt-Q Quit  F10 Menu │ Enter transmit frequency ");
  auto* box = new TDialog(TRect(10, 5, 50, 12), "Box");
  box->helpCtx = 1200;
  hb->pushWait(30);
  hb->pushCall([&] {
    EXPECT_EQ(text(0, 24, 32), " Alt-Z Zap │ Press Esc to Cancel");
    box->endModal(cmOK);
  });
  hb->pushMouseMove(0, 24, 0);
  EXPECT_EQ(TProgram::deskTop->execView(box), cmOK);
  TObject::destroy(box);
  EXPECT_EQ(text(0, 24, 49), " Alt-Q Quit  F10 Menu │ Enter transmit frequency ");
}
