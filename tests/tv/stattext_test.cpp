#include "platform/tv/stattext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tv/controls_fixture.h"

namespace {

using Lines = std::vector<std::string>;

TEST(StaticTextWrap, BreaksAtNewlinesAndBlanksAndCutsLongWords) {
  struct Case {
    const char* text;
    int width;
    Lines lines;
  } cases[] = {
      {"", 10, {""}},
      {"one\ntwo", 10, {"one", "two"}},
      {"a\n\nb", 10, {"a", "", "b"}},
      {"ends with\n", 20, {"ends with", ""}},
      {"the quick brown fox", 10, {"the quick", "brown fox"}},
      {"the quick brown fox", 9, {"the quick", "brown fox"}},
      {"the quick brown fox", 8, {"the", "quick", "brown", "fox"}},
      {"abcdefghijkl mn", 5, {"abcde", "fghij", "kl mn"}},
      {" 1. Enter channel number", 30, {" 1. Enter channel number"}},
      {"two  blanks here", 6, {"two", "blanks", "here"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TStaticText::wrap(c.text, c.width), c.lines) << '"' << c.text << "\" width " << c.width;
  }
}

class StaticTextDraw : public ctltest::ControlsTest {};

TEST_F(StaticTextDraw, WrapsWithinTheViewAndClipsWhatDoesNotFit) {
  TDialog* d = openDialog(30, 8);
  // 10 columns by 2 lines: the third line of text is cut off, and so are the columns beyond.
  d->insert(new TStaticText(TRect(2, 2, 12, 4), "Enter your answers\nthen press\nEnter"));
  EXPECT_EQ(text(2, 3, 11), "Enter your ");
  EXPECT_EQ(text(2, 4, 11), "answers    ");
  EXPECT_EQ(text(2, 5, 10), "          ");  // the third line is not shown
  // The colour is the dialog's static-text colour (black on grey).
  EXPECT_EQ(attr(2, 3), 0x70);
}

}  // namespace
