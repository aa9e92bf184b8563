/*
 * Turns a channel list and its comment into a fixed-size byte image and back. Saving runs encode,
 * then the file write, then the reset of the modified flag. Loading collects the bytes in read and
 * passes them to load, which asks isChannelData before it changes anything. The channels
 * themselves stay in ChannelStore, which both directions reach through its image calls.
 */
#include "app/channel_data_file.h"

#include <cstring>
#include <vector>

#include "platform/dos/errors.h"
#include "platform/dos/files.h"

namespace {
constexpr std::uint8_t kMagic[ChannelListFile::kMagicSize] = {'K', 'M'};
}  // namespace

ChannelListFile::Bytes ChannelListFile::encode(const char (&comment)[kCommentSize],
                                               std::int16_t list) {
  Bytes out{};
  std::memcpy(out.data() + kMagicOffset, kMagic, kMagicSize);
  std::memcpy(out.data() + kCommentOffset, comment, kCommentSize);
  if (std::memchr(comment, '\0', kCommentSize) == nullptr) {
    out[kCommentOffset + kCommentSize - 1] = 0;
  }
  std::uint16_t room = kListImageSize;
  ChannelStore::storeImage(out.data() + kListOffset, room, list);
  return out;
}

int ChannelListFile::write(const std::string& dosPath, std::int16_t list,
                           const char (&comment)[kCommentSize]) {
  if (list < 0 || list > 1) return dos::kErrInvalidData;
  const Bytes bytes = encode(comment, list);
  const int error = dos::writeFileAtomically(dosPath, bytes);
  if (error == 0) ChannelStore::clearModified(list);
  return error;
}

bool ChannelListFile::isChannelData(std::span<const std::uint8_t> bytes) {
  return bytes.size() == kFileSize &&
         std::memcmp(bytes.data() + kMagicOffset, kMagic, kMagicSize) == 0;
}

bool ChannelListFile::load(std::span<const std::uint8_t> bytes, char (&comment)[kCommentSize]) {
  if (!isChannelData(bytes)) return false;
  const auto* field = reinterpret_cast<const char*>(bytes.data() + kCommentOffset);
  // The search stops at 39, so the last byte of comment stays NUL even when the field has no
  // terminator.
  const std::size_t len = strnlen(field, kCommentSize - 1);
  std::memset(comment, 0, kCommentSize);
  std::memcpy(comment, field, len);
  ChannelStore::clearList(0);
  ChannelStore::loadImage(bytes.data() + kListOffset, static_cast<std::int16_t>(kListImageSize), 0);
  return true;
}

int ChannelListFile::read(dos::File& file, char (&comment)[kCommentSize], bool& accepted) {
  accepted = false;
  std::vector<std::uint8_t> buf(kReadLimit);
  std::size_t total = 0;
  // A read may return fewer bytes than asked for, so only a read of 0 ends the file. As the buffer
  // is larger than the format, a 700-byte file gives a total of 700 and is refused instead of
  // passing as its first 685 bytes.
  while (total < buf.size()) {
    std::size_t got = 0;
    const int error = file.read(buf.data() + total, buf.size() - total, got);
    if (error != 0) return error;
    if (got == 0) break;
    total += got;
  }
  accepted = load(std::span<const std::uint8_t>(buf.data(), total), comment);
  return 0;
}
