#include "promcore/eprom_info.h"

#include <cstdio>
#include <string>

#include "promcore/globals.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"

namespace promcore {

void WaitKeyFlushed() { WaitAnyKey(); }

void ShowEpromInformation(const DecodingContext& ctx) {
  const std::string suffix = Is32KModel(RadioType) ? "-XXX" : OrderCodeSuffix();
  ClearScreen();
  const unsigned channels = CountChannelNodes(WorkingList);
  WriteAt(" EPROM Information. ", 30, 4, true);
  WriteAt(ctx.identTexts[0], 10, 6, false);
  WriteAt("EPROM ID         : ", 10, 7, false);
  WriteAt(EpromIdText.substr(0, 8) + suffix, 29, 7, false);
  WriteAt("Title            : ", 10, 8, false);
  WriteAt(ctx.identTexts[2], 29, 8, false);
  WriteAt("Version          : ", 10, 9, false);
  WriteAt(ctx.identTexts[3], 29, 9, false);
  WriteAt(ctx.identTexts[5], 40, 9, false);
  WriteAt("Radio Type       : ", 10, 10, false);
  WriteAt(ctx.radioKind, 29, 10, false);
  WriteAt("Order Number     : ", 10, 11, false);
  WriteAt("Serial Number    : ", 10, 12, false);
  if (ctx.orderText != kPlaceholderOrderNumber && ctx.serialText != kPlaceholderSerialNumber) {
    WriteAt(ctx.orderText, 29, 11, false);
    WriteAt(ctx.serialText, 29, 12, false);
  }
  WriteAt("No. of Channels  : ", 10, 13, false);
  char count[8];
  std::snprintf(count, sizeof count, "%3u", channels);
  WriteAt(count, 29, 13, true);
  if (channels == 0) {
    WriteAt("No channels are in use in this EPROM !", 10, 14, false);
  } else {
    WriteAt("Channels were programmed into the EPROM on the following dates : ", 10, 14, false);
    if (Is32KModel(RadioType) && ctx.historyFirst + ctx.historyCount < 2)
      WriteAt("The programming history is not available for Pre-Issue 3.0 EPROMs.", 12, 17,
              false);
  }
  // The first stamp of the image is the factory's and is not listed; every other one carries
  // its number in the image, right-aligned to end at column 26.
  const int skip = ctx.historyFirst == 0 ? 1 : 0;
  const int listed = ctx.historyCount - skip;
  int line = 0;
  for (int j = skip, shown = 1; j < ctx.historyCount; ++j, ++shown) {
    ++line;
    char number[16];
    std::snprintf(number, sizeof number, "%2d  ", ctx.historyFirst + j);
    const int column = 29 - static_cast<int>(std::string(number).size());
    WriteAt(number + ctx.history[static_cast<std::size_t>(j)], column, 14 + line, false);
    if (shown % 6 == 0 && listed > 6) {
      WriteAt("Hit a key to continue...", 24, 22, true);
      WaitKeyFlushed();
      line = 0;
      SetPos(3, 15, false);
      ClearToEndOfScreen();
    }
  }
  WriteAt(" Hit any key to return to main menu. ", 20, 22, true);
  WaitKeyFlushed();
}

}  // namespace promcore
