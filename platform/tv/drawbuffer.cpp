/*
 * Fills one line of character and attribute cells, clipping at both ends of the buffer so that
 * callers may pass an indent that is negative or too large.
 */
#include "platform/tv/drawbuffer.h"

int cstrlen(std::string_view s) {
  int n = 0;
  for (char c : s) {
    if (c != '~') ++n;
  }
  return n;
}

TDrawBuffer::TDrawBuffer() {
  // Each cell starts as a space (0x20) with attribute 0x07.
  for (auto& c : data) c = 0x0720;
}

void TDrawBuffer::moveChar(int indent, char c, uchar attr, int count) {
  for (int i = indent; i < indent + count && i < maxViewWidth; ++i) {
    if (i < 0) continue;
    if (c != 0) data[i] = ushort((data[i] & 0xFF00) | uchar(c));
    if (attr != 0) data[i] = ushort((data[i] & 0x00FF) | (attr << 8));
  }
}

int TDrawBuffer::moveStr(int indent, std::string_view str, uchar attr) {
  return moveStr(indent, str, attr, maxViewWidth);
}

int TDrawBuffer::moveStr(int indent, std::string_view str, uchar attr, int maxWidth) {
  int n = 0;
  for (char c : str) {
    if (n >= maxWidth) break;
    int i = indent + n;
    if (i >= maxViewWidth) break;
    // Characters left of cell 0 are not stored but still count: "ABCD" at indent -2 puts C in cell
    // 0 and returns 4.
    if (i >= 0) {
      data[i] = ushort((data[i] & 0xFF00) | uchar(c));
      if (attr != 0) data[i] = ushort((data[i] & 0x00FF) | (attr << 8));
    }
    ++n;
  }
  return n;
}

int TDrawBuffer::moveCStr(int indent, std::string_view str, ushort attrs) {
  bool high = false;
  int n = 0;
  for (char c : str) {
    if (c == '~') {
      // An unpaired mark keeps the high colour to the end of the text. With attrs 0x0501, "O~K~"
      // gives O attribute 0x01 and K 0x05.
      high = !high;
      continue;
    }
    int i = indent + n;
    if (i >= maxViewWidth) break;
    uchar attr = high ? uchar(attrs >> 8) : uchar(attrs & 0xFF);
    // Here a zero attribute is stored too, unlike in moveStr.
    if (i >= 0) data[i] = ushort(uchar(c) | (attr << 8));
    ++n;
  }
  return n;
}

void TDrawBuffer::moveBuf(int indent, const char* source, uchar attr, int count) {
  for (int k = 0; k < count; ++k) {
    int i = indent + k;
    if (i >= maxViewWidth) break;
    if (i < 0) continue;
    // No terminator is looked for, so source must hold enough characters for count.
    data[i] = ushort((data[i] & 0xFF00) | uchar(source[k]));
    if (attr != 0) data[i] = ushort((data[i] & 0x00FF) | (attr << 8));
  }
}

void TDrawBuffer::putAttribute(int indent, uchar attr) {
  if (indent >= 0 && indent < maxViewWidth) data[indent] = ushort((data[indent] & 0x00FF) | (attr << 8));
}

void TDrawBuffer::putChar(int indent, char c) {
  if (indent >= 0 && indent < maxViewWidth) data[indent] = ushort((data[indent] & 0xFF00) | uchar(c));
}
