#include "promcore/global_config.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/dos/errors.h"
#include "platform/dos/fatal.h"
#include "platform/dos/files.h"
#include "promcore/file_selection.h"
#include "promcore/program_eprom.h"
#include "promcore/screen_routines.h"

namespace promcore {

namespace {

constexpr std::uint8_t kSelnacId = 6;
constexpr std::uint8_t kResponseId = 7;
constexpr std::uint8_t kBuiltInResponseLength = 6;

// Ends the program on a failure of a file that opened.
void checkIo(int dosError) {
  if (dosError != 0) dos::runtimeError(dos::ioResultFromDosError(dosError));
}

// The first bytes of the file, at most kGcfReadLimit. False when it cannot be opened.
bool readHead(const std::string& path, std::vector<std::uint8_t>& bytes) {
  dos::File f;
  if (f.open(path, dos::OpenMode::Read) != 0) return false;
  bytes.assign(kGcfReadLimit, 0);
  std::size_t n = 0;
  // A read may return less than was asked for, so the loop goes on until the limit is reached or a
  // read yields nothing, which is the end of the file.
  while (n < kGcfReadLimit) {
    std::size_t got = 0;
    checkIo(f.read(bytes.data() + n, kGcfReadLimit - n, got));
    if (got == 0) break;
    n += got;
  }
  bytes.resize(n);
  checkIo(f.close());
  return true;
}

// The least length of a record with the ID: start, so that it brings at least one byte behind
// the start - 1 item bytes the program fills itself; 0 for the selnac record, whose length 0
// means "no record".
std::uint8_t leastLength(std::uint8_t id, std::uint8_t start) {
  return id == kSelnacId ? 0 : static_cast<std::uint8_t>(start);
}

// L of the record with that ID, read into a scratch item; fallback when there is none.
std::uint8_t recordLength(std::uint8_t id, std::uint8_t fallback) {
  std::array<std::uint8_t, kGcfItemLimit> scratch{};
  bool found = false;
  std::uint8_t L = fallback;
  ReadGlobalConfigRecord(scratch, found, GlobalConfigFilePath(), id, 1, L);
  return found ? L : fallback;
}

}  // namespace

void ShowGlobalConfigRecordError(std::uint8_t id, const std::string& reason) {
  ClearScreen();
  const std::string first = " Error in Global Configuration File or Record Not Found ";
  const std::string second = " Using default settings for Record ID = ";
  WriteAt(first, 10, 11, false);
  WriteAt(second, 10, 12, false);
  WriteIntAt(id, 10 + static_cast<int>(second.size()), 12, false);
  if (!reason.empty()) WriteAt(reason, 10, 13, false);
  WaitAnyKey();
}

GcfRecordSpan FindGlobalConfigRecord(std::span<const std::uint8_t> bytes, std::uint8_t id) {
  GcfRecordSpan r;
  const std::size_t n = bytes.size();
  // The bound covers the marker and the ID only, and input shorter than 5 bytes gives no pass.
  // Stepping by one byte finds a record even behind a stray 16h: in 16 16 16 16 16 07 the match
  // for ID 7 is at p = 1.
  for (std::size_t p = 0; p + 5 <= n; ++p) {
    if (bytes[p] != kGcfMarkerByte || bytes[p + 1] != kGcfMarkerByte ||
        bytes[p + 2] != kGcfMarkerByte || bytes[p + 3] != kGcfMarkerByte || bytes[p + 4] != id)
      continue;
    r.matched = true;
    // The search ends at this first match even when it is cut short; a complete record with the
    // same ID further on is not tried.
    if (p + kGcfHeaderSize > n) return r;  // the length byte or the spare byte is missing
    r.length = bytes[p + 5];
    r.dataOffset = p + kGcfHeaderSize;
    r.whole = r.dataOffset + r.length <= n;
    return r;
  }
  return r;
}

void ReadGlobalConfigRecord(std::span<std::uint8_t> item, bool& Found, const std::string& path,
                            std::uint8_t id, std::uint8_t start, std::uint8_t& L) {
  Found = false;
  if (path.empty()) return;
  std::vector<std::uint8_t> bytes;
  if (readHead(path, bytes)) {
    const GcfRecordSpan r = FindGlobalConfigRecord(bytes, id);
    if (r.matched && r.whole && r.length < leastLength(id, start)) {
      // The program fills the first start - 1 bytes of the item itself: a record this short
      // would cut them and bring nothing.
      ShowGlobalConfigRecordError(id, " The record's length " + std::to_string(r.length) +
                                          " leaves no room for its data. ");
      return;
    }
    if (r.matched && r.whole) {
      // The data from item byte start - 1 on, never past the item's last byte.
      const std::size_t from = start > 0 ? start - 1u : 0u;
      const std::size_t room = std::min(item.size(), kGcfItemLimit);
      const std::size_t n = from < room ? std::min<std::size_t>(r.length, room - from) : 0;
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(r.dataOffset), n,
                  item.begin() + static_cast<std::ptrdiff_t>(from));
      L = r.length;
      Found = true;
      return;
    }
  }
  ShowGlobalConfigRecordError(id);
}

std::uint8_t GcfSelnacLength() {
  if (GlobalConfigFile.empty()) return 0;
  return recordLength(kSelnacId, 0);
}

std::uint8_t GcfResponseLength() {
  if (GlobalConfigFile.empty()) return kBuiltInResponseLength;
  return recordLength(kResponseId, kBuiltInResponseLength);
}

bool ReadChosenGlobalConfig(std::uint8_t id, std::uint8_t start, std::span<std::uint8_t> item,
                            std::uint8_t& L) {
  bool found = false;
  ReadGlobalConfigRecord(item, found, GlobalConfigFilePath(), id, start, L);
  return found;
}

void InstallGlobalConfigReader() { ReadGlobalConfig = &ReadChosenGlobalConfig; }

}  // namespace promcore
