// File attributes as DOS keeps them, on the host's mode bits.
//
// Read-only is a file without the owner's write permission; it is read from the mode bits, not
// by trying to write, so it is right also when the program runs as root. Directories carry 10h,
// other files 20h (archive). Setting read-only removes every write permission; clearing it
// gives the owner write permission back. Hidden, system and archive cannot be set on the host
// and are ignored when set.
#pragma once

#include <cstdint>
#include <string>

namespace dos {

enum FileAttr : std::uint8_t {
  faReadOnly = 0x01,
  faHidden = 0x02,
  faSysFile = 0x04,
  faVolumeID = 0x08,
  faDirectory = 0x10,
  faArchive = 0x20,
  faAnyFile = 0x3F,
};


// Returns 0, 2, 3, 15 or 21.
int getFileAttributes(const std::string& dosPath, std::uint8_t& attr);
// Returns 0, 2, 3, 5, 15 or 21.
int setFileAttributes(const std::string& dosPath, std::uint8_t attr);
// True when the file exists and is read-only.
bool isReadOnly(const std::string& dosPath);

// The attribute of a host file from its mode bits (for the search).
std::uint8_t attributesFromMode(unsigned mode);
// True when a host file's mode bits make it read-only (no write permission for its owner),
// whoever runs the program: the one test of read-only for every host file.
bool isReadOnlyMode(unsigned mode);

}  // namespace dos
