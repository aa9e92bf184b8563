// Message boxes: a modal dialog centred on the desktop with a text, a title that names its kind
// and the buttons asked for. The text may hold "\n" and is wrapped; the box is sized to fit it.
// The result is the command of the button pressed, cmCancel for Esc or the close icon (a box
// without buttons is closed only that way).
#pragma once

#include "platform/tv/event.h"

// Kinds (titles "Warning", "Error", "Information", "Confirm").
inline constexpr ushort mfWarning = 0x0000, mfError = 0x0001, mfInformation = 0x0002,
                        mfConfirmation = 0x0003;
// Buttons ("~Y~es" cmYes, "~N~o" cmNo, "O~K~" cmOK, "Cancel" cmCancel; the first is the default).
inline constexpr ushort mfYesButton = 0x0100, mfNoButton = 0x0200, mfOKButton = 0x0400,
                        mfCancelButton = 0x0800;
inline constexpr ushort mfYesNoCancel = mfYesButton | mfNoButton | mfCancelButton;
inline constexpr ushort mfOKCancel = mfOKButton | mfCancelButton;

// The longest text a box shows, in characters; a longer formatted text is cut there.
inline constexpr int maxMessageBoxText = 255;

// A box with a fixed text (not a format) and an optional help context.
ushort messageBox(const char* msg, ushort aOptions, ushort aHelpCtx = hcNoContext);
// A box with a printf-style text.
ushort messageBox(ushort aOptions, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The same with a help context (hcDialog for the program's confirmations).
ushort messageBoxHelp(ushort aHelpCtx, ushort aOptions, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
