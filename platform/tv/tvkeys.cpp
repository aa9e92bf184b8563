/*
 * Translates between key words and characters by table lookup and code ranges. getAltCode and
 * getAltChar are inverse to each other for letters and digits and share kLetterScan, whose order
 * must stay A to Z.
 */
#include "platform/tv/tvkeys.h"

#include <cctype>

namespace {

// Scan codes of A..Z and of 1..9, 0 on the Alt row.
constexpr unsigned char kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                           0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                           0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

}  // namespace

ushort getAltCode(char c) {
  unsigned char u = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
  // The low byte stays 0, which getAltChar relies on: 'a' and 'A' both give 0x1E00.
  if (u >= 'A' && u <= 'Z') return ushort(kLetterScan[u - 'A'] << 8);
  if (u >= '1' && u <= '9') return ushort((0x78 + (u - '1')) << 8);
  if (u == '0') return kbAlt0;
  return 0;
}

char getAltChar(ushort keyCode) {
  if ((keyCode & 0xFF) != 0) return 0;
  unsigned scan = keyCode >> 8;
  for (int i = 0; i < 26; ++i) {
    if (kLetterScan[i] == scan) return char('A' + i);
  }
  if (scan >= 0x78 && scan <= 0x80) return char('1' + (scan - 0x78));
  if (scan == 0x81) return '0';
  return 0;
}

ushort ctrlToArrow(ushort keyCode) {
  static constexpr unsigned char ctrlChars[] = {0x13, 0x04, 0x05, 0x18, 0x01, 0x06,
                                                0x07, 0x16, 0x12, 0x03, 0x08};
  // Runs parallel to ctrlChars: entry i of one belongs to entry i of the other.
  static constexpr ushort arrows[] = {kbLeft, kbRight, kbUp,  kbDown, kbHome, kbEnd,
                                      kbDel,  kbIns,   kbPgUp, kbPgDn, kbBack};
  // Only the character byte is compared, so 0x13 becomes kbLeft whatever its scan code.
  unsigned char ch = keyCode & 0xFF;
  for (unsigned i = 0; i < sizeof ctrlChars; ++i) {
    if (ch == ctrlChars[i]) return arrows[i];
  }
  return keyCode;
}

char hotKey(const char* s) {
  if (s == nullptr) return 0;
  for (; *s != '\0'; ++s) {
    if (*s == '~') {
      // A '~' that ends the text has no character after it and gives 0.
      return s[1] == '\0' ? char(0) : char(std::toupper(static_cast<unsigned char>(s[1])));
    }
  }
  return 0;
}
