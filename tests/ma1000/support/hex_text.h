// Test data of the EPROM data file made here, independently of the program: pseudo-random
// binaries and their Intel HEX text built from the record layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace promser_test {

using Bytes = std::vector<std::uint8_t>;

// Intel HEX made here from the record layout, independently of the program's converter.
// One record: ':', length, address, type, data, checksum (upper-case digits, no line end).
std::string HexRecord(std::uint8_t type, std::uint16_t address, const Bytes& data);
// Records of `perLine` bytes for the binary, lines that are all FFh left out, CR LF line ends,
// then the end record: with 32 the form the program writes.
std::string HexText(const Bytes& binary, std::size_t perLine = 32);
// The binary of an Intel HEX text of data records and one end record, FFh where no record
// is, 64 KB long; false when a line is not such a record or its checksum is wrong.
bool ParseHexText(const std::string& text, Bytes& binary);

// A 32 KB or 64 KB binary of pseudo-random bytes with runs of FFh (left out of Intel HEX).
Bytes Pattern(std::size_t size, std::uint32_t seed);
// A 64 KB data file with a 32 KB image merged in: its lower half kept, the image in the upper.
Bytes WithUpperHalf(const Bytes& file64, const Bytes& image32);

}  // namespace promser_test
