#include "promcore/file_error.h"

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

std::string FileErrorMessage(std::string_view Name, std::uint16_t Code) {
  std::string m = MessageFor(std::string(Name.substr(0, 14)), Code);
  if (m.size() > 80) m.resize(80);
  return m;
}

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

void ReportFileError(std::string_view Name, std::uint16_t& Code) {
  Code = static_cast<std::uint16_t>(dos::ioResult());
  if (Code == 0) return;
  const std::string message = FileErrorMessage(Name, Code);
  ClearScreen();
  WriteAt(message, 2, 12, true);
  WaitAnyKey();
}

}  // namespace promcore
