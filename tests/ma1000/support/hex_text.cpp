/*
 * Makes test binaries and turns them into Intel HEX text and back. HexText cuts a binary into
 * lines and has HexRecord encode them, while ParseHexText rebuilds the 64 KB image from such text.
 * Pattern supplies repeatable data whose FFh runs make HexText leave lines out.
 */
#include "tests/ma1000/support/hex_text.h"

#include <algorithm>
#include <sstream>

namespace promser_test {

std::string HexRecord(std::uint8_t type, std::uint16_t address, const Bytes& data) {
  static const char* digits = "0123456789ABCDEF";
  auto hex = [](unsigned b) { return std::string{digits[(b >> 4) & 15], digits[b & 15]}; };
  // The sum takes in length, both address bytes, type and data. For an empty record of type 1 at
  // address 0 it is 1, so the checksum is 100h - 1 = FFh and the record reads ":00000001FF".
  unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFFu) + type;
  std::string s = ":" + hex(static_cast<unsigned>(data.size())) + hex(address >> 8u) +
                  hex(address & 0xFFu) + hex(type);
  for (auto b : data) {
    s += hex(b);
    sum += b;
  }
  // The outer mask matters when the low byte of the sum is 0: 100h - 0 would need three digits,
  // and the mask makes it 00.
  return s + hex((0x100u - (sum & 0xFFu)) & 0xFFu);
}

std::string HexText(const Bytes& binary, std::size_t perLine) {
  std::string text;
  for (std::size_t at = 0; at < binary.size(); at += perLine) {
    const Bytes line(binary.begin() + static_cast<std::ptrdiff_t>(at),
                     binary.begin() + static_cast<std::ptrdiff_t>(std::min(at + perLine, binary.size())));
    // Skipping a line leaves a gap in the addresses; "at" still moves on, so the next record
    // carries its true place.
    if (std::all_of(line.begin(), line.end(), [](std::uint8_t b) { return b == 0xFF; })) continue;
    text += HexRecord(0, static_cast<std::uint16_t>(at), line) + "\r\n";
  }
  return text + ":00000001FF\r\n";
}

bool ParseHexText(const std::string& text, Bytes& binary) {
  binary.assign(65536, 0xFF);
  std::istringstream in(text);
  std::string line;
  bool ended = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Eleven characters are the shortest record: the colon and five bytes of two digits. Once the
    // end record has come, even a blank line fails the text.
    if (ended || line.size() < 11 || line[0] != ':') return false;
    Bytes rec;
    for (std::size_t i = 1; i + 1 < line.size(); i += 2)
      rec.push_back(static_cast<std::uint8_t>(std::stoul(line.substr(i, 2), nullptr, 16)));
    unsigned sum = 0;
    for (auto b : rec) sum += b;
    // Adding the checksum byte makes a good record sum to 0 modulo 256. The 5 counts length, two
    // address bytes, type and checksum.
    if ((sum & 0xFF) != 0 || rec.size() != rec[0] + 5u) return false;
    const unsigned address = (rec[1] << 8) | rec[2];
    if (rec[3] == 1) {
      ended = true;
      continue;
    }
    // A record may end exactly at 65536, so 32 bytes at FFE0h still fit.
    if (rec[3] != 0 || address + rec[0] > 65536) return false;
    std::copy(rec.begin() + 4, rec.end() - 1, binary.begin() + address);
  }
  return ended;
}

Bytes Pattern(std::size_t size, std::uint32_t seed) {
  Bytes b(size);
  // Unsigned arithmetic wraps modulo 2^32, so the same size and seed give the same bytes on every
  // platform.
  std::uint32_t x = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    b[i] = static_cast<std::uint8_t>(x >> 16);
  }
  // Whole 32-byte lines and odd stretches of FFh.
  for (std::size_t i = 0x100; i < 0x200 && i < size; ++i) b[i] = 0xFF;
  // These 18 bytes straddle the line border at 340h, 13 before it and 5 after, so this stretch
  // alone fills neither 32-byte line.
  for (std::size_t i = 0x333; i < 0x345 && i < size; ++i) b[i] = 0xFF;
  return b;
}

Bytes WithUpperHalf(const Bytes& file64, const Bytes& image32) {
  Bytes merged = file64;
  // Needs file64 to reach at least 32768 bytes plus the length of image32, because std::copy does
  // not grow the target.
  std::copy(image32.begin(), image32.end(), merged.begin() + 32768);
  return merged;
}

}  // namespace promser_test
