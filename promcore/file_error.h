// The report of I/O errors on a file: the EPROM data file and its work files, the channel
// files and their settings companions. Every report shows the file's whole name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace promcore {

// The message for an I/O error code on the file Name, with the whole name, broken at blanks
// into lines of at most width characters (a word longer than that is broken where the line
// ends); every line after the first starts with a blank.
std::vector<std::string> FileErrorLines(std::string_view Name, std::uint16_t Code,
                                        std::size_t width);
// The report: clears the screen, shows the message for Code on the file Name from (2,12)
// inverse, on as many lines as the whole name needs within the window, and waits for a key.
void ShowFileError(std::string_view Name, std::uint16_t Code);
// Fetches and clears the pending I/O result into Code; when it is not 0 shows it with
// ShowFileError.
void ReportFileError(std::string_view Name, std::uint16_t& Code);

}  // namespace promcore
