/*
 * Paints one screen of what was decoded from an EPROM: identity texts, radio kind, numbers and
 * channel count, then the programming dates. The context is read but not changed; the radio model,
 * the EPROM ID text and the channel list come from shared program state, so they must be set up
 * first. The routine returns after a final key.
 */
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
  // Both numbers must be real before either is written; otherwise the two labels stand with empty
  // fields.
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
    if (Is32KModel(RadioType) && ctx.historyCount < 2)
      WriteAt("The programming history is not available for Pre-Issue 3.0 EPROMs.", 12, 17,
              false);
  }
  // The first stamp is the factory's and is not listed.
  const int listed = ctx.historyCount - 1;
  // Row within the current page, kept apart from i so that the numbering runs on when a page
  // starts again at the top.
  int line = 0;
  for (int i = 1; i < ctx.historyCount; ++i) {
    ++line;
    char number[8];
    std::snprintf(number, sizeof number, "%2d  ", i % 100);
    WriteAt(number + ctx.history[static_cast<std::size_t>(i)], 25, 14 + line, false);
    // With six dates or fewer the closing prompt is enough. With historyCount 8, seven dates are
    // listed: 1 to 6 fill rows 15 to 20, then after a key line is 0 again and date 7 goes to row
    // 15.
    if (i % 6 == 0 && listed > 6) {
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
