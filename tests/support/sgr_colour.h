// Colours in a tmux capture taken with its escape sequences.
#pragma once

#include <cstdlib>
#include <string>
#include <utility>

namespace testsupport {

// Foreground and background SGR codes in force where `text` first starts in a capture with
// colours (tmux sends only the changes, so the whole capture up to there is followed); {-1, -1}
// when the text is not there. An empty parameter counts as 0, as a terminal takes it.
inline std::pair<int, int> colourAt(const std::string& captured, const std::string& text) {
  const auto at = captured.find(text);
  if (at == std::string::npos) return {-1, -1};
  int fg = 39, bg = 49;
  std::size_t i = 0;
  while (i < at) {
    if (captured.compare(i, 2, "\x1b[") != 0) {
      ++i;
      continue;
    }
    const std::size_t end = captured.find('m', i);
    if (end == std::string::npos || end > at) break;
    const std::string body = captured.substr(i + 2, end - i - 2);
    std::size_t pos = 0;
    for (;;) {
      const std::size_t semi = body.find(';', pos);
      const std::string p =
          body.substr(pos, semi == std::string::npos ? std::string::npos : semi - pos);
      const int v = p.empty() ? 0 : std::atoi(p.c_str());
      if (v == 0) {
        fg = 39;
        bg = 49;
      } else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97) || v == 39) {
        fg = v;
      } else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107) || v == 49) {
        bg = v;
      }
      if (semi == std::string::npos) break;
      pos = semi + 1;
    }
    i = end + 1;
  }
  return {fg, bg};
}

}  // namespace testsupport
