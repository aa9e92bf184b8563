// The window as it first comes up, for both models.
#include "tests/app_editor/editor_fixture.h"

namespace edtest {
namespace {

TEST_F(EditorTest, HeadingAndRuleOfModel5720) {
  start();
  EXPECT_NE(scr::screen().rowBytes(1).find(" Channel List "), std::string::npos);
  EXPECT_EQ(scr::screen().rowBytes(2).substr(1, 51),
            "Ch   Tx/Rx (kHz)  Rx      OptE Sel  Channel comment");
  // The comparison starts at screen column 1, so rule[i] is checked against column i + 1.
  std::string rule(73, '\xC4');
  rule[3] = rule[25] = rule[30] = rule[34] = '\xC5';
  rule[14] = '\xC1';
  rule[53] = '\xC2';
  EXPECT_EQ(scr::screen().rowBytes(3).substr(1, 73), rule);
  EXPECT_EQ(editor->optionField(3, 0)->helpCtx, 1103);
  // One character is enough for E or a blank; the same column on the 5860 needs two for LU.
  EXPECT_EQ(editor->optionField(3, 0)->maxLen, 1);
  EXPECT_EQ(focus().column, 0);
  EXPECT_EQ(focus().row, 0);
  EXPECT_EQ(TProgram::deskTop->current, editor);
  EXPECT_EQ(editor->flags, 0) << "cannot be moved, closed or zoomed";
  EXPECT_FALSE(editor->getState(sfShadow));
  expectGridMatchesList("start");
}

TEST_F(EditorTest, HeadingOfModel5860AndTheHelpContextsOfTheColumns) {
  start(true);
  EXPECT_EQ(scr::screen().rowBytes(2).substr(1, 51),
            "Ch   Tx/Rx (kHz)  Rx       SB  Sel  Channel comment");
  // Column 3 has context 1102 here and 1103 on the 5720. The ten rows of a column share its
  // context.
  const ushort contexts[6] = {1109, 1100, 1101, 1102, 1105, 1108};
  for (int c = 0; c < 6; ++c) {
    for (int r = 0; r < 10; ++r) EXPECT_EQ(editor->field(c, r)->helpCtx, contexts[c]) << c << "," << r;
  }
  EXPECT_EQ(editor->optionField(3, 0)->maxLen, 2);
}

TEST_F(EditorTest, RowsOfTheGridFromAFullList) {
  start();
  // The number after a frequency is shown as decimals when it is not zero: 12345, 67 gives
  // 12,345.67 and 250, 0 gives 250. A Tx/Rx value of 0xFFFF with 0xFF reads Inhibit, while an Rx
  // value left out stays blank.
  load({{3, 2000, 0},
        {7, 12345, 67, 250, 0, "E", "S", "Harbour master"},
        {9, 0xFFFF, 0xFF, 3000, 50, "", "", "Listen only"}});
  EXPECT_EQ(scr::screen().rowBytes(4).substr(0, 30), "\xBA  3   2,000                  ");
  EXPECT_EQ(scr::screen().rowBytes(5).substr(0, 50), "\xBA  7  12,345.67     250     E    S  Harbour master");
  EXPECT_EQ(scr::screen().rowBytes(6).substr(0, 50), "\xBA  9  Inhibit     3,000.50          Listen only   ");
  expectGridMatchesList("full list");
}

}  // namespace
}  // namespace edtest
