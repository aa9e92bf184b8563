/*
 * Reads drive choices from the command line and walks a directory through DOS file control blocks.
 * A search starts with FcbFindFirst and goes on with FcbFindNext on the same FcbDirectorySearch,
 * which holds the state between calls. Both pass their result through takeEntry, which yields a
 * name, an extension and two flags: Found false ends the search, while Found without Usable means
 * that the entry is to be skipped and the search continued.
 */
#include "promcore/file_search.h"

#include <algorithm>
#include <cctype>

#include "promcore/globals.h"

namespace promcore {

namespace {

int driveOfLetter(char c) {
  const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u >= 'A' && u <= 'E' ? u - 'A' + 1 : 0;
}

// Fills the control block and asks DOS for the first (or next) entry; copies the entry out.
void takeEntry(std::uint8_t al, FcbDirectorySearch& S, bool& Usable, std::string& Name,
               std::string& Ext, bool& Found) {
  Found = al == 0;
  Usable = false;
  // Blanked first, so the caller gets blanks, not an old name, when there is no usable entry.
  Name.assign(8, ' ');
  Ext.assign(3, ' ');
  if (!Found) return;
  dos::Fcb& r = S.TransferArea;
  const std::uint8_t first = r[1];
  Usable = first != 0x00 && first != 0xE5 && first != '.';
  if (!Usable) return;
  // In a FAT directory 05h stands for a name that begins with E5h, as E5h itself marks a deleted
  // entry.
  if (first == 0x05) r[1] = 0xE5;
  for (int i = 0; i < 8; ++i) Name[static_cast<std::size_t>(i)] = static_cast<char>(r[1 + i]);
  for (int i = 0; i < 3; ++i) Ext[static_cast<std::size_t>(i)] = static_cast<char>(r[9 + i]);
}

// Short patterns are filled with blanks, not wildcards: "AB" matches "AB" but not "ABC".
void putPattern(dos::Fcb& fcb, std::size_t at, std::string_view pattern, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    const char c = i < pattern.size() ? pattern[i] : ' ';
    fcb[at + i] = static_cast<std::uint8_t>(std::toupper(static_cast<unsigned char>(c)));
  }
}

}  // namespace

int DriveFromParameter(bool UseFirst) {
  const int number = UseFirst ? 1 : 3;
  if (ParamCount() < number) return 0;
  const std::string p = ParamStr(number);
  // The first character decides alone: "c:" and "cfg" both give 3.
  return p.empty() ? 0 : driveOfLetter(p[0]);
}

bool WorkDriveGiven() {
  if (ParamCount() < 1) return false;
  const std::string p = ParamStr(1);
  return p.size() == 2 && p[1] == ':' && driveOfLetter(p[0]) != 0;
}

std::string WorkDrivePrefix() { return WorkDriveGiven() ? ParamStr(1) : std::string(); }

// WorkDriveGiven has proved that there are two characters, so index 0 exists.
int WorkDriveNumber() { return WorkDriveGiven() ? driveOfLetter(ParamStr(1)[0]) : 0; }

void FcbFindFirst(int Drive, std::string_view NamePattern, std::string_view ExtPattern,
                  FcbDirectorySearch& S, bool& Usable, std::string& Name, std::string& Ext,
                  bool& Found) {
  S.ControlBlock.fill(0);
  S.TransferArea.fill(0);
  S.ControlBlock[0] = static_cast<std::uint8_t>(std::clamp(Drive, 0, 26));
  putPattern(S.ControlBlock, 1, NamePattern, 8);
  putPattern(S.ControlBlock, 9, ExtPattern, 3);
  takeEntry(S.Search.findFirst(S.ControlBlock, S.TransferArea), S, Usable, Name, Ext, Found);
}

void FcbFindNext(FcbDirectorySearch& S, bool& Usable, std::string& Name, std::string& Ext,
                 bool& Found) {
  takeEntry(S.Search.findNext(S.TransferArea), S, Usable, Name, Ext, Found);
}

}  // namespace promcore
