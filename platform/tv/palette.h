// Palettes: a view's colour numbers (counted from 1) map onto its owner's palette, and so on up to
// the application palette, whose entries are the screen attributes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

using uchar = std::uint8_t;

class TPalette {
 public:
  TPalette() = default;
  TPalette(const char* d, std::size_t len) : data_(d, d + len) {}
  // From a literal: the entries are its characters (an explicit "\x00" entry counts).
  template <std::size_t N>
  TPalette(const char (&d)[N]) : TPalette(d, N - 1) {}

  int size() const { return int(data_.size()); }
  // Entry index, counted from 1.
  uchar& operator[](int index) { return data_.at(std::size_t(index - 1)); }
  uchar operator[](int index) const { return data_.at(std::size_t(index - 1)); }

 private:
  std::vector<uchar> data_;
};

// The application palettes (63 entries): 1 desktop, 2-7 menus and status line, 8-15 blue windows,
// 16-23 cyan windows, 24-31 grey windows, 32-63 dialogs.
inline constexpr char cpAppColor[] =
    "\x71\x70\x78\x74\x20\x28\x24\x17\x1F\x1A\x31\x31\x1E\x71\x1F"
    "\x37\x3F\x3A\x13\x13\x3E\x21\x3F\x70\x7F\x7A\x13\x13\x70\x7F\x7E"
    "\x70\x7F\x7A\x13\x13\x70\x70\x7F\x7E\x20\x2B\x2F\x78\x2E\x70\x30"
    "\x3F\x3E\x1F\x2F\x1A\x20\x72\x31\x31\x30\x2F\x3E\x31\x13\x38\x00";
inline constexpr char cpAppBlackWhite[] =
    "\x70\x70\x78\x7F\x07\x07\x0F\x07\x0F\x07\x70\x70\x07\x70\x0F"
    "\x07\x0F\x07\x70\x70\x07\x70\x0F\x70\x7F\x7F\x70\x07\x70\x07\x0F"
    "\x70\x7F\x7F\x70\x07\x70\x70\x7F\x7F\x07\x0F\x0F\x78\x0F\x78\x07"
    "\x0F\x0F\x0F\x70\x0F\x07\x70\x70\x70\x07\x70\x0F\x07\x07\x08\x00";
inline constexpr char cpAppMonochrome[] =
    "\x70\x07\x07\x0F\x70\x70\x70\x07\x0F\x07\x70\x70\x07\x70\x00"
    "\x07\x0F\x07\x70\x70\x07\x70\x00\x70\x70\x70\x07\x07\x70\x07\x00"
    "\x70\x70\x70\x07\x07\x70\x70\x70\x0F\x07\x07\x0F\x70\x0F\x70\x07"
    "\x0F\x0F\x07\x70\x07\x07\x70\x07\x07\x07\x70\x0F\x07\x07\x70\x00";

// The dialog palette (32 entries onto application entries 32-63): 1 frame passive, 2 frame
// active, 3 frame icons, 4 scroll bar page, 5 scroll bar controls, 6 static text, 7 label normal,
// 8 label selected, 9 label shortcut, 10 button normal, 11 button default, 12 button selected,
// 13 button disabled, 14 button shortcut, 15 button shadow, 16 cluster normal, 17 cluster
// selected, 18 cluster shortcut, 19 input line normal, 20 input line selected, 21 input line
// arrows, 22 history arrow, 23 history sides, 24 history bar page, 25 history bar icons,
// 26 list normal, 27 list focused, 28 list selected, 29 list divider, 30 information pane,
// 31 cluster disabled, 32 reserved.
inline constexpr char cpDialog[] =
    "\x20\x21\x22\x23\x24\x25\x26\x27\x28\x29\x2A\x2B\x2C\x2D\x2E\x2F"
    "\x30\x31\x32\x33\x34\x35\x36\x37\x38\x39\x3A\x3B\x3C\x3D\x3E\x3F";

// Window palettes (8 entries): 1 frame passive, 2 frame active, 3 frame icons, 4 scroll bar page,
// 5 scroll bar controls, 6 scroller normal text, 7 scroller selected text, 8 reserved.
inline constexpr char cpBlueWindow[] = "\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F";
inline constexpr char cpCyanWindow[] = "\x10\x11\x12\x13\x14\x15\x16\x17";
inline constexpr char cpGrayWindow[] = "\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F";

// Frame (onto its window): 1 passive frame, 2 passive title, 3 active frame, 4 active title,
// 5 icons.
inline constexpr char cpFrame[] = "\x01\x01\x02\x02\x03";
// Menus and the status line (onto the application): 1 normal, 2 disabled, 3 shortcut,
// 4 selected, 5 selected disabled, 6 selected shortcut.
inline constexpr char cpMenuView[] = "\x02\x03\x04\x05\x06\x07";
inline constexpr char cpStatusLine[] = "\x02\x03\x04\x05\x06\x07";
// Desktop background.
inline constexpr char cpBackground[] = "\x01";
