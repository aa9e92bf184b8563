// Which cells of the terminal a stretch of output writes, and how often: a small model of the
// terminal that tmux emulates (TERM tmux-256color), enough to follow what ncurses sends it.
// Text, erasing (EL, ECH, ED), inserted and deleted characters and repeats write cells; cursor
// moves, the scroll region, index and reverse index, scrolling and inserted or deleted lines
// move the cursor or the cells already written. Colours and modes write nothing.
//
//   testsupport::TerminalWrites w(cursorRow, cursorColumn);
//   w.feed(bytesOfOneUpdate);
//   EXPECT_TRUE(w.twiceWritten().empty());
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

class TerminalWrites {
 public:
  static constexpr int kWidth = 80;
  static constexpr int kHeight = 25;

  // Starts afresh with the cursor at (row, column) (counted from 0), no cell written yet and
  // no scroll region.
  explicit TerminalWrites(int row = 0, int column = 0) { place(row, column); }

  // Follows the output.
  void feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) i = step(bytes, i);
  }

  // The cells (row, column from 0) written more than once, top to bottom.
  std::vector<std::pair<int, int>> twiceWritten() const {
    std::vector<std::pair<int, int>> cells;
    for (int r = 0; r < kHeight; ++r)
      for (int c = 0; c < kWidth; ++c)
        if (count_[r][c] > 1) cells.emplace_back(r, c);
    return cells;
  }
  // How many cells were written at all.
  int cellsWritten() const {
    int n = 0;
    for (const auto& row : count_)
      for (int c : row) n += c > 0;
    return n;
  }
  // Whether the output scrolled lines of the terminal.
  bool scrolled() const { return scrolled_; }

 private:
  using Row = std::array<int, kWidth>;

  std::size_t step(std::string_view b, std::size_t i) {
    const auto ch = static_cast<unsigned char>(b[i]);
    if (ch == 0x1B) return escape(b, i + 1);
    switch (ch) {
      case '\r': place(row_, 0); return i + 1;
      case '\n': lineFeed(); return i + 1;
      case '\b': place(row_, col_ - 1); return i + 1;
      case '\t': place(row_, std::min(kWidth - 1, (col_ / 8 + 1) * 8)); return i + 1;
      default: break;
    }
    if (ch < 0x20 || ch == 0x7F) return i + 1;      // bell, shift in and out
    if (ch >= 0x80 && ch < 0xC0) return i + 1;      // the rest of a UTF-8 character
    putCell();
    return i + 1;
  }

  // A cell of text at the cursor; the cursor goes on (and wraps at the right edge later).
  void putCell() {
    if (wrapPending_) {
      wrapPending_ = false;
      col_ = 0;
      lineFeed();
    }
    write(row_, col_);
    lastWasText_ = true;
    if (col_ == kWidth - 1) {
      wrapPending_ = true;
    } else {
      ++col_;
    }
  }

  std::size_t escape(std::string_view b, std::size_t i) {
    if (i >= b.size()) return i;
    const char c = b[i];
    switch (c) {
      case '[': return control(b, i + 1);
      case ']': {  // an operating system command, to BEL or ST
        while (i < b.size() && b[i] != '\a' && !(b[i] == '\\' && b[i - 1] == 0x1B)) ++i;
        return i + 1;
      }
      case '(': case ')': case '*': case '+': return i + 2;  // character set
      case '7': savedRow_ = row_; savedCol_ = col_; return i + 1;
      case '8': place(savedRow_, savedCol_); return i + 1;
      case 'M': reverseIndex(); return i + 1;
      case 'D': lineFeed(); return i + 1;
      case 'E': place(row_, 0); lineFeed(); return i + 1;
      default: return i + 1;  // keypad modes and the like
    }
  }

  std::size_t control(std::string_view b, std::size_t i) {
    std::vector<int> params;
    int value = -1;
    bool isPrivate = false;
    while (i < b.size()) {
      const char c = b[i];
      if (c >= '0' && c <= '9') {
        value = (value < 0 ? 0 : value * 10) + (c - '0');
      } else if (c == ';') {
        params.push_back(value);
        value = -1;
      } else if (c == '?' || c == '>' || c == '=' || c == '<') {
        isPrivate = true;
      } else if (c >= 0x20 && c <= 0x2F) {
        // an intermediate byte
      } else {
        break;
      }
      ++i;
    }
    params.push_back(value);
    if (i >= b.size()) return i;
    const char final = b[i];
    if (!isPrivate) apply(final, params);
    if (final != 'b') lastWasText_ = false;
    return i + 1;
  }

  static int param(const std::vector<int>& p, std::size_t k, int otherwise) {
    return k < p.size() && p[k] > 0 ? p[k] : otherwise;
  }

  void apply(char final, const std::vector<int>& p) {
    const int n = param(p, 0, 1);
    switch (final) {
      case 'H': case 'f': place(param(p, 0, 1) - 1, param(p, 1, 1) - 1); break;
      case 'G': case '`': place(row_, n - 1); break;
      case 'd': place(n - 1, col_); break;
      case 'A': place(std::max(row_ - n, top_ <= row_ ? top_ : 0), col_); break;
      case 'B': place(std::min(row_ + n, row_ <= bottom_ ? bottom_ : kHeight - 1), col_); break;
      case 'C': place(row_, col_ + n); break;
      case 'D': place(row_, col_ - n); break;
      case 'K': {
        const int mode = p.empty() || p[0] < 0 ? 0 : p[0];
        const int from = mode == 0 ? col_ : 0;
        const int to = mode == 1 ? col_ : kWidth - 1;
        for (int c = from; c <= to; ++c) write(row_, c);
        break;
      }
      case 'X':
        for (int c = col_; c < std::min(kWidth, col_ + n); ++c) write(row_, c);
        break;
      case 'J': {
        const int mode = p.empty() || p[0] < 0 ? 0 : p[0];
        for (int r = 0; r < kHeight; ++r)
          for (int c = 0; c < kWidth; ++c) {
            const bool after = r > row_ || (r == row_ && c >= col_);
            if (mode == 2 || (mode == 0 && after) || (mode == 1 && !after)) write(r, c);
          }
        break;
      }
      case 'r':
        top_ = param(p, 0, 1) - 1;
        bottom_ = param(p, 1, kHeight) - 1;
        place(0, 0);
        break;
      case 'S': scrollUp(top_, bottom_, n); break;
      case 'T': scrollDown(top_, bottom_, n); break;
      case 'L':
        if (row_ >= top_ && row_ <= bottom_) scrollDown(row_, bottom_, n);
        place(row_, 0);
        break;
      case 'M':
        if (row_ >= top_ && row_ <= bottom_) scrollUp(row_, bottom_, n);
        place(row_, 0);
        break;
      case '@': {  // blanks inserted at the cursor; the cells to the right move on
        Row& r = count_[row_];
        for (int c = kWidth - 1; c >= col_; --c) r[c] = c - n >= col_ ? r[c - n] : 0;
        for (int c = col_; c < std::min(kWidth, col_ + n); ++c) write(row_, c);
        break;
      }
      case 'P': {  // characters deleted at the cursor; blanks come in at the right
        Row& r = count_[row_];
        for (int c = col_; c < kWidth; ++c) r[c] = c + n < kWidth ? r[c + n] : 0;
        for (int c = std::max(col_, kWidth - n); c < kWidth; ++c) write(row_, c);
        break;
      }
      case 'b':  // the last character again, n times
        if (lastWasText_)
          for (int k = 0; k < n; ++k) putCell();
        break;
      default: break;  // colours, modes
    }
  }

  void place(int row, int column) {
    row_ = std::clamp(row, 0, kHeight - 1);
    col_ = std::clamp(column, 0, kWidth - 1);
    wrapPending_ = false;
  }

  void lineFeed() {
    wrapPending_ = false;
    if (row_ == bottom_) {
      scrollUp(top_, bottom_, 1);
    } else if (row_ < kHeight - 1) {
      ++row_;
    }
  }

  void reverseIndex() {
    wrapPending_ = false;
    if (row_ == top_) {
      scrollDown(top_, bottom_, 1);
    } else if (row_ > 0) {
      --row_;
    }
  }

  // Lines first..last move up by n; blank lines nobody wrote come in at the bottom.
  void scrollUp(int first, int last, int n) {
    scrolled_ = true;
    for (int r = first; r <= last; ++r) count_[r] = r + n <= last ? count_[r + n] : Row{};
  }
  void scrollDown(int first, int last, int n) {
    scrolled_ = true;
    for (int r = last; r >= first; --r) count_[r] = r - n >= first ? count_[r - n] : Row{};
  }

  void write(int row, int column) {
    if (row >= 0 && row < kHeight && column >= 0 && column < kWidth) ++count_[row][column];
  }

  std::array<Row, kHeight> count_{};
  int row_ = 0, col_ = 0;
  int savedRow_ = 0, savedCol_ = 0;
  int top_ = 0, bottom_ = kHeight - 1;
  bool wrapPending_ = false;
  bool lastWasText_ = false;
  bool scrolled_ = false;
};

}  // namespace testsupport
