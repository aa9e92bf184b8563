// The instruction panel: eight lines at the foot of the main screen that list the steps of
// entering, saving, programming and printing a channel list. It never takes the focus and
// cannot be moved or closed; the model line names the transceiver the program serves.
#pragma once

#include "platform/tv/dialog.h"

class UsingPanel : public TDialog {
 public:
  static constexpr int kDeskTopLine = 15;
  static constexpr int kLines = 8;
  // The frame's title.
  static constexpr const char* kTitle =
      "Press F1 key for help ------- Use Tab (\x1A\xB3) to move to the next field";

  // The model line is chosen here, once, by the model the program serves.
  UsingPanel();
  ~UsingPanel() override;

  // The text of panel line 1 to 6, as the panel shows it.
  static const char* lineText(int line, bool model5860);
};
