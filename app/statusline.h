// KM's status line: the global keys bound by the help context of the focused view, and a
// one-line hint for that context.
#pragma once

#include "platform/tv/statusline.h"

class HintStatusLine : public TStatusLine {
 public:
  explicit HintStatusLine(const TRect& bounds);
  ~HintStatusLine() override;
  // The hint for a help context; the text stays valid until the next call.
  const char* hint(ushort aHelpCtx) override;
};
