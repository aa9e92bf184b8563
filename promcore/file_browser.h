// The paged list browser of the file screens: up to 300 names of 18 characters in four columns,
// 72 a page (18 rows from row 4, or from row 3 for lists of 299 or 300 names), with paging,
// arrow keys that wrap within the page, a help view, Del to ask for a delete and Esc.
//
// Navigation keys are taken only as extended keys (F1, arrows, PgUp, PgDn, Del); a typed
// letter is not a key of the browser, so no letter can delete a file.
#pragma once

#include <cstdint>
#include <string>

#include "promcore/select_menu.h"

namespace promcore {

inline constexpr int kFilesPerPage = 72;
inline constexpr std::size_t kFileItemWidth = 18;

// Runs the browser on Menu from the item Choice; returns the item highlighted last in Choice.
// DeleteRequest: the operator pressed Del twice; Escape: Esc left the list. PageHeader shows
// the page and free-space line (else the current file name); HideExt shows the names without
// their extensions. A menu of mode 2 is only drawn (its first page) and the browser returns.
void BrowseFileList(std::uint16_t& Choice, const MenuRecord& Menu, bool& DeleteRequest,
                    bool& Escape, bool PageHeader, bool HideExt);

// Where item k of a list of `count` items stands: its page and its (column, row).
struct FileItemPlace {
  int Page = 1;
  int Column = 1;
  int Row = 4;
};
FileItemPlace PlaceOfFileItem(int k, int count);

// The text an item shows: cut or padded to 18, without its extension when HideExt is set.
std::string FileItemText(const std::string& item, bool HideExt);

// The chosen item as a file name: every blank, "[" and "]" removed, at most 14 characters.
std::string FileNameOfItem(const std::string& item);

}  // namespace promcore
