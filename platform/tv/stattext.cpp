#include "platform/tv/stattext.h"

TStaticText::TStaticText(const TRect& bounds, const char* aText)
    : TView(bounds), text(aText != nullptr ? aText : "") {
  growMode |= gfGrowHiX;
}

TPalette& TStaticText::getPalette() const {
  // 1 text.
  static TPalette palette("\x06");
  return palette;
}

void TStaticText::getText(std::string& s) const { s = text; }

std::vector<std::string> TStaticText::wrap(const std::string& text, int width) {
  std::vector<std::string> lines;
  if (width <= 0) return lines;
  std::size_t p = 0;
  const std::size_t n = text.size();
  while (p <= n) {
    std::size_t eol = text.find('\n', p);
    if (eol == std::string::npos) eol = n;
    // One paragraph [p, eol): cut it into lines of at most width characters.
    std::size_t q = p;
    do {
      std::size_t rest = eol - q;
      if (rest <= static_cast<std::size_t>(width)) {
        lines.push_back(text.substr(q, rest));
        q = eol;
        break;
      }
      // Break at the last blank that leaves the line within the width.
      std::size_t limit = q + static_cast<std::size_t>(width);
      std::size_t brk = limit;
      while (brk > q && text[brk] != ' ') --brk;
      if (brk == q) {
        lines.push_back(text.substr(q, static_cast<std::size_t>(width)));  // one long word
        q = limit;
      } else {
        std::size_t end = brk;
        while (end > q && text[end - 1] == ' ') --end;
        lines.push_back(text.substr(q, end - q));
        q = brk;
        while (q < eol && text[q] == ' ') ++q;  // the blanks at the break are not shown
      }
    } while (q < eol);
    if (eol == n) break;
    p = eol + 1;
    if (p == n) {
      lines.emplace_back();  // a text ending in "\n" has an empty last line
      break;
    }
  }
  return lines;
}

void TStaticText::draw() {
  uchar color = uchar(getColor(1));
  std::string s;
  getText(s);
  std::vector<std::string> lines = wrap(s, size.x);
  TDrawBuffer b;
  for (int y = 0; y < size.y; ++y) {
    b.moveChar(0, ' ', color, size.x);
    if (static_cast<std::size_t>(y) < lines.size()) {
      b.moveStr(0, lines[static_cast<std::size_t>(y)], color, size.x);
    }
    writeLine(0, y, size.x, 1, b);
  }
}
