/*
 * Builds a modal message dialog, runs it and returns the command that closed it. The public
 * functions differ in how they get the text, from a fixed string or through formatText, and pass
 * it, cut to maxMessageBoxText, to runBox. There the option bits choose the title and buttons, and
 * the wrapped text and the button row together set the size within the desktop. TProgram::deskTop
 * must exist for a box to appear; no state is kept between calls.
 */
#include "platform/tv/msgbox.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/tv/button.h"
#include "platform/tv/desktop.h"
#include "platform/tv/dialog.h"
#include "platform/tv/program.h"
#include "platform/tv/stattext.h"

namespace {

constexpr int kWrapWidth = 60;     // longest text line before wrapping
constexpr int kMinWidth = 30;      // narrowest box
constexpr int kButtonWidth = 10;   // each button, shadow included
constexpr int kButtonHeight = 2;
constexpr int kButtonGap = 2;

// The mask keeps the two kind bits, so the button flags from 0x0100 upward can share the same word
// without changing the title.
const char* titleOf(ushort options) {
  switch (options & 0x0003) {
    case mfError: return "Error";
    case mfInformation: return "Information";
    case mfConfirmation: return "Confirm";
    default: return "Warning";
  }
}

struct ButtonKind {
  ushort flag;
  const char* title;
  ushort command;
};
constexpr ButtonKind kButtons[] = {{mfYesButton, "~Y~es", cmYes},
                                   {mfNoButton, "~N~o", cmNo},
                                   {mfOKButton, "O~K~", cmOK},
                                   {mfCancelButton, "Cancel", cmCancel}};

ushort runBox(const std::string& text, ushort aOptions, ushort aHelpCtx) {
  TDeskTop* desk = TProgram::deskTop;
  // Without a desktop there is nothing to run the dialog in, so the caller gets the answer that
  // Esc would give.
  if (desk == nullptr) return cmCancel;

  std::vector<const ButtonKind*> buttons;
  for (const ButtonKind& b : kButtons) {
    // Buttons follow the order of kButtons, whatever order the caller combined the flags in.
    if (aOptions & b.flag) buttons.push_back(&b);
  }
  // Gaps lie between buttons, not after the last: three buttons take 3 * 10 + 2 * 2 = 34 columns.
  const int buttonsWidth =
      buttons.empty() ? 0
                      : int(buttons.size()) * kButtonWidth + (int(buttons.size()) - 1) * kButtonGap;

  // Room inside the frame and its one-column margins, within the desktop.
  const int maxInner = std::max(desk->size.x - 4, 1);
  const int wrapWidth = std::min(kWrapWidth, maxInner);
  std::vector<std::string> lines = TStaticText::wrap(text, wrapWidth);
  if (lines.empty()) lines.emplace_back();
  int textWidth = 1;
  for (const std::string& l : lines) textWidth = std::max(textWidth, int(l.size()));

  // For "Done" with one OK button on an 80-column desktop, the candidates are 4, 10 and 26, so
  // inner is 26 and the box is 30 wide. The outer min lets the desktop win over the minimum width.
  const int inner = std::min(maxInner, std::max({textWidth, buttonsWidth, kMinWidth - 4}));
  const int width = inner + 4;
  // Frame, blank line, text, blank line, buttons, frame.
  const int fixedRows = buttons.empty() ? 4 : 4 + kButtonHeight;
  // Text rows beyond the desktop's height are dropped so that the buttons stay in view. The inner
  // max keeps the upper bound at 1 or more, which std::clamp needs.
  const int textRows = std::clamp(int(lines.size()), 1, std::max(desk->size.y - fixedRows, 1));
  const int height = textRows + fixedRows;

  auto* dialog = new TDialog(TRect(0, 0, width, height), titleOf(aOptions));
  dialog->options |= ofCentered;
  dialog->helpCtx = aHelpCtx;
  dialog->insert(new TStaticText(TRect(2, 2, 2 + inner, 2 + textRows), text.c_str()));
  int x = (width - buttonsWidth) / 2;
  const int y = 2 + textRows + 1;
  // The first button gets bfDefault, so the order of kButtons also decides the default.
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    dialog->insert(new TButton(TRect(x, y, x + kButtonWidth, y + kButtonHeight), buttons[i]->title,
                               buttons[i]->command, i == 0 ? bfDefault : bfNormal));
    x += kButtonWidth + kButtonGap;
  }
  dialog->selectNext(false);
  const ushort result = desk->execView(dialog);
  TObject::destroy(dialog);
  return result;
}

std::string formatText(const char* fmt, va_list ap) {
  char buf[maxMessageBoxText + 1];
  const int n = std::vsnprintf(buf, sizeof buf, fmt != nullptr ? fmt : "", ap);
  if (n < 0) return std::string();
  // vsnprintf returns the length the full text would have had. For 300 characters n is 300 while
  // buf holds 255 and the terminator, so the length must be capped before it is used.
  return std::string(buf, std::min<std::size_t>(std::size_t(n), maxMessageBoxText));
}

}  // namespace

ushort messageBox(const char* msg, ushort aOptions, ushort aHelpCtx) {
  std::string text = msg != nullptr ? msg : "";
  if (text.size() > std::size_t(maxMessageBoxText)) text.resize(std::size_t(maxMessageBoxText));
  return runBox(text, aOptions, aHelpCtx);
}

ushort messageBox(ushort aOptions, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = formatText(fmt, ap);
  va_end(ap);
  return runBox(text, aOptions, hcNoContext);
}

ushort messageBoxHelp(ushort aHelpCtx, ushort aOptions, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = formatText(fmt, ap);
  va_end(ap);
  return runBox(text, aOptions, aHelpCtx);
}
