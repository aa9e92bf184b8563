/*
 * Turns I/O error codes into one-line messages and shows them. ReportFileError fetches the pending
 * result, has FileErrorMessage word it, and holds the screen until a key is pressed.
 */
#include "promcore/file_error.h"

#include "platform/dos/files.h"
#include "promcore/screen_routines.h"

namespace promcore {

std::string FileErrorMessage(std::string_view Name, std::uint16_t Code) {
  const std::string name(Name.substr(0, 14));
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
      // Codes without a text of their own are shown as numbers after the name.
      m = " Unknown error ! Hit a key to continue.. " + name + " " + std::to_string(Code);
      break;
  }
  // The cut takes the end of the message, where the longer texts carry the file name. The text for
  // code 100 is 77 characters long before the name, so 3 characters of the name remain.
  if (m.size() > 80) m.resize(80);
  return m;
}

void ReportFileError(std::string_view Name, std::uint16_t& Code) {
  Code = static_cast<std::uint16_t>(dos::ioResult());
  // Success leaves the screen untouched, with Code 0 for the caller to test.
  if (Code == 0) return;
  const std::string message = FileErrorMessage(Name, Code);
  ClearScreen();
  WriteAt(message, 2, 12, true);
  WaitAnyKey();
}

}  // namespace promcore
