/*
 * Builds a fixed panel of six text rows from string tables that are filled before main runs. The
 * constructor asks for the model once and gets each row from lineText, which swaps in another text
 * for row 5 on the 5860.
 */
#include "app/instruction_panel.h"

#include <string>

#include "chanstore/channelstore.h"
#include "platform/tv/stattext.h"

namespace {

// A left column padded to 38 characters, the vertical line and the right column.
std::string twoColumns(const char* left, const char* right) {
  // resize would also cut a longer text; the longest left column has 37 characters and fits.
  std::string line = left;
  line.resize(38, ' ');
  return line + '\xB3' + right;
}

const std::string kLines5720[6] = {
    "                                  USING KV",
    twoColumns(" 1. Enter channel number", " 6.  Enter optional comment"),
    twoColumns(" 2. Enter Tx/Rx, space bar to inhibit", " 7.  Repeat steps 1-6 for each channel"),
    twoColumns(" 3. Enter Rx if different to Tx/Rx", " 8.  Press Alt-S to save channel list"),
    twoColumns(" 4. Select OptE using space bar", " 9.  Press Alt-W to program 5720"),
    twoColumns(" 5. Select Sel using space bar", " 10. Press Alt-P to print channel list"),
};

const std::string kModelLine5860 =
    twoColumns(" 4. Select SB using space bar", " 9.  Press Alt-W to program 5860");

}  // namespace

UsingPanel::UsingPanel()
    : TWindowInit(&TDialog::initFrame),
      TDialog(TRect(0, kDeskTopLine, 80, kDeskTopLine + kLines), kTitle) {
  // No flags means no moving, resizing or closing.
  flags = 0;
  state &= static_cast<ushort>(~sfShadow);
  options &= static_cast<ushort>(~ofSelectable);
  const bool model5860 = ChannelStore::isExportModel();
  // Rows 0 and 7 of the eight belong to the frame.
  for (int line = 1; line <= 6; ++line)
    insert(new TStaticText(TRect(1, line, 79, line + 1), lineText(line, model5860)));
}

UsingPanel::~UsingPanel() = default;

// Out-of-range lines give an empty string, not null.
const char* UsingPanel::lineText(int line, bool model5860) {
  if (line < 1 || line > 6) return "";
  if (line == 5 && model5860) return kModelLine5860.c_str();
  return kLines5720[line - 1].c_str();
}
