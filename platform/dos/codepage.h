// Code page 437, the character set of the machine the programs were written for: each byte as
// the character the PC shows for it, the way back, and UTF-8, the host's character set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

// The character the PC shows for a byte: 00h, 20h and FFh are blanks (FFh the no-break
// space); 01h..1Fh and 7Fh are the pictures the character generator holds for the control
// codes.
char32_t cp437Char(std::uint8_t b);
// The byte among 01h..FFh that shows a character (a blank gives 20h), -1 when none does.
int cp437Byte(char32_t c);

// Appends a character as UTF-8.
void appendUtf8(std::string& out, char32_t c);
// Decodes the UTF-8 character at text[at] (at < text.size()) and moves `at` behind it. A byte
// that does not begin a well-formed character (a stray continuation byte, a cut or overlong
// sequence, a surrogate) gives false and `at` moves on by that one byte.
bool nextUtf8(std::string_view text, std::size_t& at, char32_t& c);

}  // namespace dos
