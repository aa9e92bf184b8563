#include "promcore/file_error.h"

#include <algorithm>

#include "platform/dos/files.h"
#include "promcore/screen_routines.h"

namespace promcore {

namespace {

std::string MessageFor(const std::string& name, std::uint16_t Code) {
  std::string m;
  switch (Code) {
    case 2: m = " No file " + name + " found, hit a key to continue.. "; break;
    case 3: m = " Path not found, hit a key to continue.. " + name; break;
    case 4:
      m = " Too many files open - add \"FILES=20\" to config.sys, hit a key to continue.. " + name;
      break;
    case 5: m = " File access denied, hit a key to continue.. "; break;
    case 100:
      m = " Read past end of file - possible incompatible file, hit a key to continue.. " + name;
      break;
    case 101: m = " Write error - disk maybe full, hit a key to continue.. " + name; break;
    case 150: m = " Disk write protected, hit a key to continue.. " + name; break;
    case 152: m = " Drive not ready, hit a key to continue.. " + name; break;
    case 154: m = " CRC error - data corrupted, hit a key to continue.. " + name; break;
    case 156: m = " Disk seek error, hit a key to continue.. " + name; break;
    case 158: m = " Sector not found, hit a key to continue.. " + name; break;
    default:
      m = " Unknown error ! Hit a key to continue.. " + name + " " + std::to_string(Code);
      break;
  }
  return m;
}

}  // namespace

std::vector<std::string> FileErrorLines(std::string_view Name, std::uint16_t Code,
                                        std::size_t width) {
  std::string rest = MessageFor(std::string(Name), Code);
  std::vector<std::string> lines;
  while (rest.size() > width) {
    // The last blank that keeps the line within the width (a word longer than the width is cut).
    std::size_t cut = rest.rfind(' ', width);
    if (cut == std::string::npos || cut == 0) cut = width;
    lines.push_back(rest.substr(0, cut));
    std::size_t from = cut;
    while (from < rest.size() && rest[from] == ' ') ++from;
    rest = " " + rest.substr(from);
    if (rest == " ") return lines;
  }
  lines.push_back(rest);
  return lines;
}

void ShowFileError(std::string_view Name, std::uint16_t Code) {
  ClearScreen();
  // From column 2 to the window's last column, from row 12 on; a name too long for the rows
  // below starts the message higher up, so that all of it is in the window.
  const auto lines = FileErrorLines(Name, Code, kWindowColumns - 1);
  const int count = static_cast<int>(lines.size());
  const int first = std::max(1, std::min(12, kWindowRows + 1 - count));
  for (int i = 0; i < count && first + i <= kWindowRows; ++i)
    WriteAt(lines[static_cast<std::size_t>(i)], 2, first + i, true);
  WaitAnyKey();
}

void ReportFileError(std::string_view Name, std::uint16_t& Code) {
  Code = static_cast<std::uint16_t>(dos::ioResult());
  if (Code != 0) ShowFileError(Name, Code);
}

}  // namespace promcore
