// Palettes through the owner chain, frames, shadows, overlapping views and the cursor.
#include <gtest/gtest.h>

#include "tv_fixture.h"

namespace {

class Colored : public TView {
 public:
  Colored(const TRect& r, TPalette p) : TView(r), pal(std::move(p)) {}
  TPalette& getPalette() const override { return pal; }
  mutable TPalette pal;
};

// The application palette with the default button in black on green (as km sets it).
class TintedApp : public TApplication {
 public:
  TPalette& getPalette() const override {
    static TPalette p = [] {
      TPalette c(cpAppColor);
      c[42] = 0x20;
      return c;
    }();
    return p;
  }
};

}  // namespace

TEST_F(TvTest, ColoursResolveThroughViewDialogAndApplicationPalettes) {
  struct Case {
    int appPalette;
    uchar defaultButton;  // dialog entry 11, application entry 42
    uchar dialogFrame;    // dialog entry 2, application entry 33
    uchar blueText;       // window entry 6, application entry 13
  } cases[] = {{apColor, 0x2B, 0x7F, 0x1E}, {apBlackWhite, 0x0F, 0x7F, 0x07}, {apMonochrome, 0x07, 0x70, 0x07}};
  for (const auto& c : cases) {
    TProgram::appPalette = c.appPalette;
    TApplication app;
    auto* d = new TDialog(TRect(0, 0, 30, 10), "D");
    auto* button = new Colored(TRect(1, 1, 5, 2), TPalette("\x0B\x02"));
    auto* plain = new TView(TRect(1, 2, 5, 3));
    d->insert(button);
    d->insert(plain);
    auto* w = new TWindow(TRect(30, 0, 60, 10), "W", wnNoNumber);
    auto* text = new Colored(TRect(1, 1, 5, 2), TPalette("\x06\x09"));
    w->insert(text);
    TProgram::deskTop->insert(d);
    TProgram::deskTop->insert(w);
    EXPECT_EQ(button->getColor(1), c.defaultButton) << c.appPalette;
    EXPECT_EQ(button->getColor(0x0201), ushort(c.defaultButton | (c.dialogFrame << 8))) << c.appPalette;
    EXPECT_EQ(plain->getColor(2), c.dialogFrame) << c.appPalette;  // no palette: the owner's
    EXPECT_EQ(text->getColor(1), c.blueText) << c.appPalette;
    // An entry the window palette does not have gives the error attribute.
    EXPECT_EQ(text->getColor(2), TView::errorAttr);
    EXPECT_EQ(text->getColor(3), TView::errorAttr);
    EXPECT_EQ(button->getColor(0), TView::errorAttr);
  }
  TProgram::appPalette = apColor;
  TintedApp tinted;
  auto* d = new TDialog(TRect(0, 0, 30, 10), "D");
  auto* button = new Colored(TRect(1, 1, 5, 2), TPalette("\x0B"));
  d->insert(button);
  TProgram::deskTop->insert(d);
  EXPECT_EQ(button->getColor(1), 0x20);
  EXPECT_EQ(attr(2, 2), 0x20);  // drawn with it
}

TEST_F(TvTest, WindowFrameShowsTitleNumberIconsAndShadow) {
  TApplication app;
  // Desktop background.
  EXPECT_EQ(ch(40, 12), 0xB0);
  EXPECT_EQ(attr(40, 12), 0x71);
  auto* w = new TWindow(TRect(0, 0, 30, 10), "Edit", 1);  // screen rows 1 to 10
  TProgram::deskTop->insert(w);
  EXPECT_EQ(text(0, 1, 30), "╔═[■]═══════ Edit ═════1═[↑]═╗");
  EXPECT_EQ(text(0, 5, 30), "║" + std::string(28, ' ') + "║");
  std::string bottom = "╚";
  for (int i = 0; i < 27; ++i) bottom += "═";
  EXPECT_EQ(text(0, 10, 30), bottom + "─┘");
  EXPECT_EQ(attr(0, 1), 0x1F);   // active frame of a blue window
  EXPECT_EQ(attr(3, 1), 0x1A);   // the close icon's mark
  EXPECT_EQ(attr(13, 1), 0x1F);  // title
  EXPECT_EQ(attr(5, 5), 0x1F);   // inside
  // Shadow: two columns at the right from the second row on, one row below from the third
  // column on.
  EXPECT_EQ(attr(30, 1), 0x71);
  EXPECT_EQ(attr(30, 2), 0x08);
  EXPECT_EQ(attr(31, 11), 0x08);
  EXPECT_EQ(attr(1, 11), 0x71);
  EXPECT_EQ(attr(2, 11), 0x08);
  EXPECT_EQ(ch(30, 2), 0xB0);  // the background stays visible under the shadow

  // A second window in front makes the first passive (single line, no icons) and covers it.
  auto* front = new TWindow(TRect(10, 3, 50, 8), "Front", wnNoNumber);
  TProgram::deskTop->insert(front);
  EXPECT_EQ(text(0, 1, 5), "┌────");
  EXPECT_EQ(ch(3, 1), 0xC4);
  EXPECT_EQ(attr(0, 1), 0x17);
  EXPECT_EQ(ch(10, 4), 0xC9);
  // The window behind redraws itself without overwriting the one in front, and cells under
  // the front window's shadow are drawn in the shadow attribute.
  w->drawView();
  EXPECT_EQ(ch(10, 4), 0xC9);
  EXPECT_EQ(ch(20, 6), ' ');
  EXPECT_EQ(attr(20, 6), 0x1F);
  EXPECT_EQ(attr(15, 9), 0x08);  // front's shadow row falls on w's interior

  // Hiding the front window shows what lies behind it again, and the window behind it takes
  // the focus back.
  front->hide();
  EXPECT_EQ(ch(10, 4), ' ');
  EXPECT_EQ(attr(15, 9), 0x1F);
  EXPECT_EQ(text(0, 1, 5), "╔═[■]");
}

TEST_F(TvTest, WindowThatCannotBeSelectedStaysPassive) {
  TApplication app;
  auto* panel = new TDialog(TRect(0, 15, 80, 23), "Panel");
  panel->options &= ushort(~ofSelectable);
  panel->flags = 0;
  panel->setState(sfShadow, false);
  TProgram::deskTop->insert(panel);
  EXPECT_EQ(text(0, 16, 3), "┌──");
  EXPECT_EQ(text(36, 16, 7), " Panel ");
  EXPECT_EQ(attr(0, 16), 0x70);
  EXPECT_EQ(TProgram::deskTop->current, nullptr);
}

TEST_F(TvTest, ShadowsCanBeSwitchedOff) {
  TView::shadowSize = TPoint{0, 0};
  TApplication app;
  auto* w = new TWindow(TRect(0, 0, 30, 10), "Edit", wnNoNumber);
  TProgram::deskTop->insert(w);
  EXPECT_EQ(attr(30, 2), 0x71);
  EXPECT_EQ(attr(5, 11), 0x71);
  // Switched on again, a redraw shows them.
  TView::shadowSize = TPoint{2, 1};
  TProgram::deskTop->drawView();
  EXPECT_EQ(attr(30, 2), 0x08);
}

TEST_F(TvTest, MonochromeScreenHasNoShadowsAndShowsMarkers) {
  TProgram::appPalette = apMonochrome;
  TApplication app;
  EXPECT_EQ(TView::shadowSize, (TPoint{0, 0}));
  EXPECT_TRUE(TView::showMarkers);
  auto* w = new TWindow(TRect(0, 0, 30, 10), "Edit", wnNoNumber);
  TProgram::deskTop->insert(w);
  EXPECT_EQ(attr(30, 2), 0x70);  // the monochrome desktop
  EXPECT_EQ(attr(0, 1), 0x0F);   // active frame: bright on black
}

TEST_F(TvTest, DialogFrameUsesTheDialogPaletteAndKeepsTitleCentred) {
  TApplication app;
  auto* d = new TDialog(TRect(10, 5, 40, 12), "Options");
  TProgram::deskTop->insert(d);
  EXPECT_EQ(text(10, 6, 30), "╔═[■]═════ Options ══════════╗");
  EXPECT_EQ(attr(10, 6), 0x7F);
  EXPECT_EQ(attr(12, 6), 0x7F);
  EXPECT_EQ(attr(13, 6), 0x7A);  // the icon mark
  EXPECT_EQ(attr(20, 8), 0x7F);
}

namespace {

class Cursor : public TView {
 public:
  explicit Cursor(const TRect& r) : TView(r) {
    options |= ofSelectable;
    showCursor();
    setCursor(3, 0);
  }
};

}  // namespace

TEST_F(TvTest, CursorFollowsTheFocusedViewAndHidesWhenCovered) {
  TApplication app;
  auto* w = new TWindow(TRect(0, 0, 30, 10), "W", wnNoNumber);
  auto* c = new Cursor(TRect(2, 2, 12, 3));
  w->insert(c);
  TProgram::deskTop->insert(w);
  TView::resetCursor();
  EXPECT_TRUE(scr::screen().cursorVisible());
  EXPECT_EQ(scr::screen().cursorX(), 5);
  EXPECT_EQ(scr::screen().cursorY(), 3);
  c->blockCursor();
  TView::resetCursor();
  EXPECT_EQ(scr::screen().cursorShape(), scr::kCursorBlock);
  // A non-modal window in front takes the focus; the cursor goes away.
  TProgram::deskTop->insert(new TWindow(TRect(0, 0, 20, 8), "Front", wnNoNumber));
  TView::resetCursor();
  EXPECT_FALSE(scr::screen().cursorVisible());
}
