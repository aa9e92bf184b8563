// The screen's characters: code page 437 as the PC's character generator shows it, and back.
#include "platform/dos/codepage.h"
#include "platform/screen/screen.h"

namespace scr {

char32_t cp437ToUnicode(std::uint8_t b) { return dos::cp437Char(b); }

std::string cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size() * 3);
  for (char ch : cp437) dos::appendUtf8(out, dos::cp437Char(static_cast<std::uint8_t>(ch)));
  return out;
}

std::uint8_t unicodeToCp437(char32_t c) {
  if (c == 0) return 0;
  const int b = dos::cp437Byte(c);
  return b < 0 ? '?' : static_cast<std::uint8_t>(b);
}

}  // namespace scr
