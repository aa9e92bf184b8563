// Channel data files (*.kvm): one channel list with a file comment, 685 bytes.
//
//   offset  size  field
//        0     2  magic: the two characters "KM"
//        2    40  file comment, NUL-terminated within the field (at most 39 characters)
//       42   643  the ChannelList record: empty, modified and sorted flags, then 16 channel
//                 slots of 40 bytes, little-endian (encodeList / decodeList)
//
// A file is written through a temporary file in the same directory that replaces the old file
// only when all of it was written, so a failed save leaves the old file as it was. A file is
// read only when it has the magic and exactly the size of the format; anything else is
// refused and changes nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "chanstore/channelstore.h"

namespace dos {
class File;
}

class ChannelListFile {
 public:
  static constexpr std::size_t kMagicOffset = 0;
  static constexpr std::size_t kMagicSize = 2;
  static constexpr std::size_t kCommentOffset = 2;
  static constexpr std::size_t kCommentSize = 40;
  static constexpr std::size_t kHeaderSize = 42;
  static constexpr std::size_t kListOffset = 42;
  static constexpr std::size_t kFileSize = kListOffset + kListImageSize;  // 685
  // The most a reader takes from a file (a longer file is not one of ours).
  static constexpr std::size_t kReadLimit = 2048;

  using Bytes = std::array<std::uint8_t, kFileSize>;

  // The file image of a list (0 main, 1 alternate, by role) with a comment. The 40 bytes of the
  // comment buffer go into the header as they are; a buffer without a terminator gets one in
  // the field's last byte.
  static Bytes encode(const char (&comment)[kCommentSize], std::int16_t list);

  // Writes the list with the comment to the file (a DOS path), replacing it only when the
  // whole file was written. On success the list's modified flag is cleared. Returns 0 or the
  // DOS error number of the failure (5 for a read-only file).
  static int write(const std::string& dosPath, std::int16_t list,
                   const char (&comment)[kCommentSize]);

  // True when the bytes are a channel data file: the magic "KM" (case matters) and exactly
  // kFileSize bytes.
  static bool isChannelData(std::span<const std::uint8_t> bytes);

  // Loads the bytes of a file into the main list (list 0): when they are a channel data file,
  // the list is cleared and then restored from the record, flags included, the comment gets
  // the header's text (at most 39 characters, the rest of the buffer NULs) and the result is
  // true. Otherwise the result is false and the list and the comment are untouched.
  static bool load(std::span<const std::uint8_t> bytes, char (&comment)[kCommentSize]);

  // Reads up to kReadLimit bytes from an open file and loads them (load). Returns 0 or the
  // DOS error of the read; `accepted` tells whether the file was loaded.
  static int read(dos::File& file, char (&comment)[kCommentSize], bool& accepted);
};
