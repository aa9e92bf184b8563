// One line of cells (code page 437 character in the low byte, attribute in the high byte) that a
// view fills before it writes the line to the screen.
#pragma once

#include <cstdint>
#include <string_view>

using ushort = std::uint16_t;
using uchar = std::uint8_t;

inline constexpr int maxViewWidth = 256;

// Length of a text without the '~' characters that mark its highlighted part.
int cstrlen(std::string_view s);

class TDrawBuffer {
 public:
  TDrawBuffer();

  // count copies of c from indent on; a zero c keeps the characters, a zero attr keeps the
  // attributes.
  void moveChar(int indent, char c, uchar attr, int count);
  // The text from indent on; a zero attr keeps the attributes. Returns the cells written.
  int moveStr(int indent, std::string_view str, uchar attr);
  // As moveStr, at most maxWidth cells.
  int moveStr(int indent, std::string_view str, uchar attr, int maxWidth);
  // A text with '~' marks: the low byte of attrs colours the plain parts, the high byte the
  // parts between a pair of '~'. Returns the cells written.
  int moveCStr(int indent, std::string_view str, ushort attrs);
  // count characters from source; a zero attr keeps the attributes.
  void moveBuf(int indent, const char* source, uchar attr, int count);
  void putAttribute(int indent, uchar attr);
  void putChar(int indent, char c);

  ushort cell(int i) const { return i >= 0 && i < maxViewWidth ? data[i] : ushort(0); }
  const ushort* cells() const { return data; }

 private:
  ushort data[maxViewWidth];
};
