// The channel list printout: the plain text that the print manager queues for the printer or
// the print file, in the standard layout (a page with a centred title, the identification
// fields, one line per channel and a footer with the file name, comment and print time) or the
// card layout (a compact block for a channel card), and the frequency column that the printout
// and the copy screen share.
#pragma once

#include <cstdint>

// Room the printout of a full list needs (the text and its terminator).
inline constexpr std::uint16_t kPrintoutMinimumRoom = 1657;

// Writes the printout of a list (0 main, 1 alternative, as the channel store maps them) into
// text; room is the size of text on entry and the length of the text on return. A room below
// kPrintoutMinimumRoom, or a text that would not fit, gives an empty text and a length of 0.
// The texts are NUL-terminated and empty when not wanted.
void formatPrintout(char* text, std::uint16_t& room, std::int16_t list, const char* fileName,
                    const char* fileComment, const char* serialNo, const char* orderNo,
                    const char* callSign, bool withComments, bool cardLayout);

// Appends the 10-blank margin and a title centred in 70 columns to text (length 0 starts a
// new text), then a newline; length becomes the length of text.
void centreTitleLine(char* text, const char* title, std::uint16_t& length);

// A frequency in 9 characters and a terminator: "%6d   " for whole kHz, "%6u.%02d" with
// hundredths.
void formatKHz(char* buffer, std::uint16_t kHz, std::uint8_t hundredths);
