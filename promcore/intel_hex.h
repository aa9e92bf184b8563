// The EPROM data file in Intel HEX form, and the conversions between it and the binary form.
//
// Written form: one data record of 32 bytes (":20", address, "00", 64 digits, checksum) for
// each 32 bytes of the binary that are not all FFh, upper-case digits, CR LF line ends, and the
// end record ":00000001FF". A 32 KB binary gives addresses 0000h-7FE0h, a 64 KB one up to FFE0h.
//
// Read form: records of any length with upper- or lower-case digits, LF or CR LF line ends;
// data records (00), the end record (01), extended segment (02) and extended linear (04)
// address records; start address records (03, 05) carry nothing for an EPROM and are passed
// over. Every record's length and checksum are checked. Lines that do not begin with ':' are
// passed over, and so are trailing blanks and a DOS end-of-file mark (1Ah). Bytes not given
// by any record are FFh; the binary is 64 KB when a data byte lies above 7FFFh, else 32 KB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/temporary_files.h"

namespace promcore {

// The two names the converters work on. The data-file build sets HexSourceName to the EPROM
// data file, which stays Intel HEX, and BinaryTargetName to the work file that holds its
// binary form while the program runs.
extern std::string HexSourceName;
extern std::string BinaryTargetName;
// The mark of the work file BinaryTargetName from its conversion on until whoever deletes it
// clears the mark: a signal that ends the program removes the work file.
extern dos::TemporaryFileMark BinaryTargetMark;

// "0"-"9", "A"-"F" for 0-15.
char HexDigit(std::uint8_t value);
// Two upper-case digits.
std::string HexByte(std::uint8_t value);
// The value of 2 to 4 hex digits (either case); -1 for any other text.
long ParseHex(std::string_view text);

// The Intel HEX text of a binary image of 32 KB or 64 KB.
std::string EncodeIntelHex(std::span<const std::uint8_t> binary);
// The same text into out, without allocating (also usable from a signal handler). Returns its
// length, or 0 when out is too small; kMaxIntelHexText is always enough for 64 KB.
inline constexpr std::size_t kMaxIntelHexText = 2048 * 77 + 13;
std::size_t EncodeIntelHexInto(std::span<const std::uint8_t> binary, std::span<char> out);

enum class HexFault : std::uint8_t {
  None,
  Checksum,     // the record's checksum does not match its bytes
  BadRecord,    // too short, too long, a character that is no hex digit, an unknown type
  OutOfRange,   // a data byte beyond 64 KB
  NoRecords,    // not one line begins with ':' (a binary file taken for Intel HEX)
};
struct HexDecodeResult {
  HexFault fault = HexFault::None;
  std::size_t line = 0;  // the line (from 1) of the fault
  std::vector<std::uint8_t> binary;  // 32768 or 65536 bytes when there is no fault
};
HexDecodeResult DecodeIntelHex(std::string_view text);
// True when some line of the text is a record whose length and checksum are right.
bool HoldsIntelHexRecord(std::string_view text);

// What an EPROM data file holds.
enum class DataFileForm : std::uint8_t { Binary, IntelHex };
// Tells the form of the data file from its bytes, before anything is shown or done to it:
// Intel HEX when one of its first three bytes is ':', except a binary image whose first bytes
// happen to hold ':' (a file of the size of an EPROM, 32 KB or 64 KB, in which no line is a
// record). A file that cannot be read, or is too short to tell, is left to the image read as
// a binary one, which reports it.
DataFileForm DataFileFormOf(const std::string& name);

enum class HexConversion : std::uint8_t {
  Converted,  // the binary form is in BinaryTargetName
  Refused,    // damaged, too large, or no work file: shown, the file as it was
};
// Writes the binary form of the Intel HEX file HexSourceName as the new file BinaryTargetName;
// the Intel HEX file is only read. For a file that DataFileFormOf found to be Intel HEX. A
// fault in the text, or a file far too large for an EPROM, is shown and waits for Return. A
// failure to write the work file is shown by ReportFileError under the data file's name and
// leaves no work file. An error reading the Intel HEX file ends the program with a run-time
// I/O error.
HexConversion ConvertIntelHexToBinary();
// Replaces the Intel HEX file HexSourceName (the file it names when it is a symbolic link) by
// a complete new file holding the binary of 32 KB or 64 KB in Intel HEX. A file error is shown
// by ReportFileError and gives false, with the file as it was.
bool WriteIntelHexFile(std::span<const std::uint8_t> binary);

}  // namespace promcore
