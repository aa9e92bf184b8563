// The report of I/O errors on the EPROM data file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace promcore {

// The message for an I/O error code on the file Name (Name cut to 14 characters, the message
// to 80).
std::string FileErrorMessage(std::string_view Name, std::uint16_t Code);
// The same message with the whole name, broken at blanks into lines of at most width
// characters; every line after the first starts with a blank.
std::vector<std::string> FileErrorLines(std::string_view Name, std::uint16_t Code,
                                        std::size_t width);
// Fetches and clears the pending I/O result into Code; when it is not 0 shows its message at
// (2,12) inverse and waits for a key.
void ReportFileError(std::string_view Name, std::uint16_t& Code);

}  // namespace promcore
