// Channel data files for tests, built byte by byte from the file layout (never by the program's own
// codec): the 2-byte magic, the 40-byte comment field, the three list flags and 16 slots of 40
// bytes, all numbers little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

// One channel slot of a list image.
struct SlotBytes {
  std::int16_t number = 0;
  std::uint16_t txKHz = 0xFFFF;
  std::uint8_t txHundredths = 0xFF;
  std::uint16_t rxKHz = 0xFFFF;
  std::uint8_t rxHundredths = 0xFF;
  std::string sideband, emergency, selcall, comment;  // raw field bytes (padded with NULs)
};

inline void putField(Bytes& out, const std::string& raw, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) out.push_back(i < raw.size() ? std::uint8_t(raw[i]) : 0);
}

inline void putSlot(Bytes& out, const SlotBytes& s) {
  const auto n = static_cast<std::uint16_t>(s.number);
  out.push_back(std::uint8_t(n & 0xFF));
  out.push_back(std::uint8_t(n >> 8));
  out.push_back(std::uint8_t(s.txKHz & 0xFF));
  out.push_back(std::uint8_t(s.txKHz >> 8));
  out.push_back(s.txHundredths);
  out.push_back(std::uint8_t(s.rxKHz & 0xFF));
  out.push_back(std::uint8_t(s.rxKHz >> 8));
  out.push_back(s.rxHundredths);
  putField(out, s.sideband, 4);
  putField(out, s.emergency, 4);
  putField(out, s.selcall, 4);
  putField(out, s.comment, 20);
}

// A whole channel data file: the comment field as given (padded with NULs), then the slots given
// followed by empty slots as a cleared list has them.
inline Bytes dataFile(const std::string& commentField, std::vector<SlotBytes> slots = {},
                      std::uint8_t empty = 0, std::uint8_t modified = 0, std::uint8_t sorted = 0,
                      const std::string& magic = "KM") {
  Bytes out;
  putField(out, magic, 2);
  putField(out, commentField, 40);
  out.push_back(empty);
  out.push_back(modified);
  out.push_back(sorted);
  slots.resize(16);
  for (const SlotBytes& s : slots) putSlot(out, s);
  return out;
}

}  // namespace testsupport
