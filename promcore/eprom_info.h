// The EPROM Information screen at the end of READ EPROM: identity texts, radio kind, order and
// serial number, the number of channels and the programming dates, six to a page.
#pragma once

#include "promcore/image_decode.h"

namespace promcore {

// The factory placeholders; while either is present neither number is shown.
inline constexpr const char* kPlaceholderOrderNumber = "           S.64213.K";
inline constexpr const char* kPlaceholderSerialNumber = "     A0069";

void ShowEpromInformation(const DecodingContext& ctx);
// Empties the keyboard buffer, then waits for one key.
void WaitKeyFlushed();

}  // namespace promcore
