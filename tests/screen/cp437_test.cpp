/*
 * Checks the conversions between code page 437 bytes and Unicode in both directions. A table pins
 * chosen glyphs to exact characters, a sweep over the byte values shows that no two share a glyph
 * and that each converts back, and the last tests cover characters without a glyph and a whole
 * string.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/screen/screen.h"

namespace {

// One expected mapping, given both as a code point and as UTF-8 text; what only labels a failure.
struct Glyph {
  std::uint8_t byte;
  char32_t code;
  const char* utf8;
  const char* what;
};

// The glyphs the programs draw, and the pictures of the control codes.
const Glyph kGlyphs[] = {
    {0x00, U' ', " ", "null shows blank"},
    {0x01, U'☺', "☺", "face"},
    {0x07, U'•', "•", "bullet"},
    {0x0F, U'☼', "☼", "sun"},
    {0x10, U'►', "►", "right pointer"},
    {0x11, U'◄', "◄", "left pointer"},
    {0x12, U'↕', "↕", "up-down arrow"},
    {0x18, U'↑', "↑", "up arrow"},
    {0x19, U'↓', "↓", "down arrow"},
    {0x1A, U'→', "→", "right arrow"},
    {0x1B, U'←', "←", "left arrow"},
    {0x1E, U'▲', "▲", "up triangle (scroll bar)"},
    {0x1F, U'▼', "▼", "down triangle (scroll bar)"},
    {0x41, U'A', "A", "ASCII"},
    {0x7E, U'~', "~", "tilde"},
    {0x7F, U'⌂', "⌂", "house"},
    {0x80, U'Ç', "Ç", "C cedilla"},
    {0x9B, U'¢', "¢", "cent"},
    {0xB0, U'░', "░", "light shade (scroll bar track)"},
    {0xB1, U'▒', "▒", "medium shade (desktop)"},
    {0xB2, U'▓', "▓", "dark shade"},
    {0xB3, U'│', "│", "single vertical"},
    {0xBA, U'║', "║", "double vertical"},
    {0xBB, U'╗', "╗", "double top right"},
    {0xBC, U'╝', "╝", "double bottom right"},
    {0xBF, U'┐', "┐", "single top right"},
    {0xC0, U'└', "└", "single bottom left"},
    {0xC4, U'─', "─", "single horizontal"},
    {0xC5, U'┼', "┼", "single cross"},
    {0xC8, U'╚', "╚", "double bottom left"},
    {0xC9, U'╔', "╔", "double top left"},
    {0xCD, U'═', "═", "double horizontal"},
    {0xD9, U'┘', "┘", "single bottom right"},
    {0xDA, U'┌', "┌", "single top left"},
    {0xDB, U'█', "█", "full block (shadow, cursor)"},
    {0xDC, U'▄', "▄", "lower half block (button shadow)"},
    {0xDF, U'▀', "▀", "upper half block (button shadow)"},
    {0xDD, U'▌', "▌", "left half block"},
    {0xDE, U'▐', "▐", "right half block"},
    {0xE1, U'ß', "ß", "sharp s"},
    {0xE6, U'µ', "µ", "micro"},
    {0xF0, U'≡', "≡", "identical (system menu)"},
    {0xF8, U'°', "°", "degree"},
    {0xFA, U'·', "·", "middle dot"},
    {0xFE, U'■', "■", "black square"},
    {0xFF, U'\u00A0', "\u00A0", "no-break space"},
};

TEST(Cp437, GlyphsMapToTheirUnicodeCharacters) {
  for (const auto& g : kGlyphs) {
    SCOPED_TRACE(g.what);
    EXPECT_EQ(scr::cp437ToUnicode(g.byte), g.code);
    // Building the string with an explicit length keeps byte 0x00 as one character; from a C
    // string it would be empty and the blank would never be tested.
    EXPECT_EQ(scr::cp437ToUtf8(std::string(1, static_cast<char>(g.byte))), g.utf8);
  }
}

TEST(Cp437, EveryByteHasItsOwnGlyphAndComesBack) {
  std::set<char32_t> seen;
  // Starts at 1 because byte 0x00 shows as a space, the same character as byte 0x20, and would
  // fail both the uniqueness and the way back.
  for (int b = 1; b < 256; ++b) {
    const char32_t c = scr::cp437ToUnicode(static_cast<std::uint8_t>(b));
    // insert reports false in second when the character was already produced by a lower byte.
    EXPECT_TRUE(seen.insert(c).second) << "byte " << b << " shares its glyph";
    // Nothing maps to a terminal control character.
    EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c < 0xA0)) << "byte " << b;
    EXPECT_EQ(scr::unicodeToCp437(c), b) << "byte " << b;
  }
}

TEST(Cp437, UnicodeWithoutAGlyphBecomesAQuestionMark) {
  EXPECT_EQ(scr::unicodeToCp437(U'€'), '?');
  EXPECT_EQ(scr::unicodeToCp437(U'\U0001F600'), '?');
  EXPECT_EQ(scr::unicodeToCp437(U' '), 0x20);
  // Code point 0 gives byte 0x00, although that byte converts to a space: for this one value the
  // two directions are not inverse.
  EXPECT_EQ(scr::unicodeToCp437(0), 0x00);
}

TEST(Cp437, FrameLineAsUtf8) {
  // A hex escape runs on through every following hex digit, so each one here is ended by a
  // backslash, a space or the closing quote.
  const std::string frame = "\xC9\xCD\xCD\xBB \xDA\xC4\xBF \xB0\xB1\xB2\xDB \x1E\x1F\x10\x11";
  EXPECT_EQ(scr::cp437ToUtf8(frame), "╔══╗ ┌─┐ ░▒▓█ ▲▼►◄");
}

}  // namespace
