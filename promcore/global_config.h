// Global configuration files (*.gcf): settings records that a workshop programs into many
// EPROMs. PROGRAM EPROM takes the data of its general, two-tone, selcall, selnac and
// selcall-response records from the chosen file instead of the built-in bytes.
//
// Only the first 5000 bytes of the file are read. Records stand anywhere in them, each found by
// its marker; bytes between records mean nothing:
//
//   offset 0..3  marker 16h 16h 16h 16h
//   offset 4     record ID (2 general, 4 two tone, 5 selcall, 6 selnac, 7 selcall response)
//   offset 5     L, the data length (0 to 255)
//   offset 6     not interpreted
//   offset 7     L bytes of data
//
// The first record whose marker and ID match is the one used. A record whose header or data
// does not lie wholly inside the bytes read counts as missing.
//
// The file screens choose the file (file_selection.h); the program only reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace promcore {

inline constexpr std::size_t kGcfReadLimit = 5000;
inline constexpr std::uint8_t kGcfMarkerByte = 0x16;
inline constexpr std::size_t kGcfHeaderSize = 7;
// An item being built holds at most this many bytes; data beyond it never reaches an image.
inline constexpr std::size_t kGcfItemLimit = 255;

// Where a record's data lies in the bytes read.
struct GcfRecordSpan {
  bool matched = false;  // a marker with the ID was found
  bool whole = false;    // its header and L data bytes lie inside the bytes
  std::size_t dataOffset = 0;
  std::uint8_t length = 0;
};
// Searches the bytes for the first marker followed by the ID.
GcfRecordSpan FindGlobalConfigRecord(std::span<const std::uint8_t> bytes, std::uint8_t id);

// Places the data of the first record with that ID in the file `path` into item from item
// byte start - 1 on (start counts from 1: 31 for ID 2, 17 for ID 4, 1 for the others) and sets
// L; Found tells whether a record was placed, and L is left as it was when not. An empty path
// (no file chosen) reads nothing and shows nothing. A file that cannot be opened or has no
// usable record with the ID shows the error box naming the ID and waits for a key; so does a
// record whose length leaves its item nothing from the file (L of 30 or less for ID 2, 16 or
// less for ID 4, 0 for IDs 5 and 7). A read or close failure after the open ends the program
// with a run-time I/O error.
void ReadGlobalConfigRecord(std::span<std::uint8_t> item, bool& Found, const std::string& path,
                            std::uint8_t id, std::uint8_t start, std::uint8_t& L);

// The error box of a record that cannot be used: the file has none with the ID, or the one
// it has cannot be programmed (reason, shown below the box when not empty). Waits for a key.
void ShowGlobalConfigRecordError(std::uint8_t id, const std::string& reason = "");

// L of record 6 of the chosen file, 0 without one.
std::uint8_t GcfSelnacLength();
// L of record 7 of the chosen file, 6 without one.
std::uint8_t GcfResponseLength();

// ReadGlobalConfigRecord on the chosen file (GlobalConfigFile of the file screens, on its
// drive), in the form PROGRAM EPROM calls it.
bool ReadChosenGlobalConfig(std::uint8_t id, std::uint8_t start, std::span<std::uint8_t> item,
                            std::uint8_t& L);
// Makes PROGRAM EPROM read its settings records through ReadChosenGlobalConfig.
void InstallGlobalConfigReader();

}  // namespace promcore
