#include "promcore/channel_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "platform/crt/crt.h"
#include "platform/dos/errors.h"
#include "platform/dos/files.h"
#include "promcore/file_error.h"
#include "promcore/file_search.h"
#include "promcore/globals.h"
#include "promcore/paged_sort.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"

namespace promcore {

namespace {

constexpr std::size_t kRecordsPerRead = 1024;
constexpr std::uint16_t kSortItemSize = 21;  // a string of at most 20 characters
constexpr std::size_t kListItemWidth = 18;

// The index is the radio type and also the digit of the settings extension: "30S" at 1 pairs with
// GL1. SettingsFileName compares with upper-cased text, so entries that have a companion must stay
// in capitals.
const char* const kChannelExtensions[] = {"30", "30S", "30B", "33", "33S", "hf4"};

std::string upper(std::string s) {
  // toupper is undefined for negative values, so a character above 7Fh has to pass through
  // unsigned char first.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void WaitForReturnKey() {
  std::uint8_t code = 0;
  bool extended = false;
  do {
    GetKey(code, extended);
  } while (code != kKeyReturn);
}

ChannelNode* HeadOf(ChannelNode* node) {
  while (node != nullptr && node->Prev != nullptr) node = node->Prev;
  return node;
}

// Reads up to n bytes from the start of a file; false when it cannot be opened or read.
bool ReadFileStart(const std::string& path, std::uint8_t* buf, std::size_t n, std::size_t& got) {
  got = 0;
  dos::File f;
  if (f.open(path, dos::OpenMode::Read) != 0) return false;
  // A read may deliver less than asked, so it repeats until the buffer is full. The end of the
  // file still counts as success, which leaves the caller to compare got with n.
  while (got < n) {
    std::size_t k = 0;
    if (f.read(buf + got, n - got, k) != 0) return false;
    if (k == 0) break;
    got += k;
  }
  return true;
}

// Takes just the first 17 bytes; the globals behind the rest of a 22-byte file stay as they are. A
// name without a companion, a failed read and a short file all end in the same message, with no
// global changed.
void LoadSettingsFile(const std::string& channelFileName) {
  const std::string name = SettingsFileName(channelFileName);
  std::array<std::uint8_t, kSettingsLoadedSize> b{};
  std::size_t got = 0;
  const bool ok = !name.empty() && ReadFileStart(ChannelFilePath(name), b.data(), b.size(), got) &&
                  got == b.size();
  if (!ok) {
    crt::writeLn();
    crt::write("IO error reading configuration file ! Hit return to continue..");
    crt::writeLn();
    WaitForReturnKey();
    return;
  }
  std::array<std::uint16_t, 8> pairs{};
  for (std::size_t i = 0; i < pairs.size(); ++i)
    pairs[i] = static_cast<std::uint16_t>((b[2 * i] << 8) | b[2 * i + 1]);
  const bool sn = b[16] != 0;
  // The next PROGRAM EPROM writes what the file brought in.
  if (pairs != TwoTonePairs) TwoToneChanged = true;
  // The comparisons have to come before the assignments below, or nothing would ever differ. The
  // flags are only raised here, so a change marked earlier is kept.
  if (sn != OptionSN) ConfigChanged = true;
  TwoTonePairs = pairs;
  OptionSN = sn;
}

std::string SelectorExtension(std::uint8_t selector) {
  switch (selector) {
    case kGlobalConfigFiles: return "gcf";
    case kRadioTypeFiles: {
      std::string ext = ChannelFileExtension(RadioType);
      ext.resize(3, ' ');
      return ext;
    }
    default: return "3??";
  }
}

int SelectorDrive(std::uint8_t selector) {
  return selector == kGlobalConfigFiles ? DriveFromParameter(false) : WorkDriveNumber();
}

// Sorts the items in place through PagedSort's callbacks. An item travels as a length byte and up
// to 20 characters. The menu counts its items from 1, and feed has to hand over all of them before
// collect writes into the same slots.
void SortListItems(MenuRecord& Menu) {
  const int count = Menu.ItemCount;
  int place = 1;
  auto feed = [&] {
    for (int k = 1; k <= count; ++k) {
      std::array<std::uint8_t, kSortItemSize> item{};
      const std::string& text = Menu.Items[static_cast<std::size_t>(k)];
      const std::size_t n = std::min<std::size_t>(text.size(), kSortItemSize - 1);
      item[0] = static_cast<std::uint8_t>(n);
      std::memcpy(item.data() + 1, text.data(), n);
      SortPutItem(item.data());
    }
  };
  // Byte order over the shared length, then the shorter text first: "AB" comes before "ABC".
  auto less = [](const std::uint8_t* a, const std::uint8_t* b) {
    const std::size_t n = std::min(a[0], b[0]);
    const int c = std::memcmp(a + 1, b + 1, n);
    return c != 0 ? c < 0 : a[0] < b[0];
  };
  auto collect = [&] {
    while (!SortFinished() && place <= count) {
      std::array<std::uint8_t, kSortItemSize> item{};
      SortGetItem(item.data());
      // 18 is the width of a full item: three characters in front, eight of name, a dot, three of
      // extension and three behind.
      const std::size_t n = std::min<std::size_t>(item[0], kListItemWidth);
      Menu.Items[static_cast<std::size_t>(place++)] =
          std::string(reinterpret_cast<const char*>(item.data() + 1), n);
    }
  };
  PagedSort(kSortItemSize, feed, less, collect);
}

}  // namespace

ChannelSettingsBytes EncodeChannelSettings(const ChannelSettingsRecord& r) {
  ChannelSettingsBytes b{};
  // These words are high byte first, unlike those of a channel record: 04D8h becomes 04h, D8h.
  // DecodeChannelSettings must keep the same offsets, including the flag order B, C, A, D.
  for (std::size_t i = 0; i < r.TwoTonePairs.size(); ++i) {
    b[2 * i] = static_cast<std::uint8_t>(r.TwoTonePairs[i] >> 8);
    b[2 * i + 1] = static_cast<std::uint8_t>(r.TwoTonePairs[i] & 0xFF);
  }
  b[16] = r.OptionSN;
  b[17] = r.OptionH;
  b[18] = r.OrderCodeFlagB;
  b[19] = r.OrderCodeFlagC;
  b[20] = r.OrderCodeFlagA;
  b[21] = r.OrderCodeFlagD;
  return b;
}

ChannelSettingsRecord DecodeChannelSettings(std::span<const std::uint8_t, kChannelSettingsSize> b) {
  ChannelSettingsRecord r;
  for (std::size_t i = 0; i < r.TwoTonePairs.size(); ++i)
    r.TwoTonePairs[i] = static_cast<std::uint16_t>((b[2 * i] << 8) | b[2 * i + 1]);
  r.OptionSN = b[16];
  r.OptionH = b[17];
  r.OrderCodeFlagB = b[18];
  r.OrderCodeFlagC = b[19];
  r.OrderCodeFlagA = b[20];
  r.OrderCodeFlagD = b[21];
  return r;
}

ChannelSettingsRecord CurrentChannelSettings() {
  ChannelSettingsRecord r;
  r.TwoTonePairs = TwoTonePairs;
  r.OptionSN = OptionSN ? 1 : 0;
  r.OptionH = OptionH ? 1 : 0;
  r.OrderCodeFlagB = OrderCodeFlagB ? 1 : 0;
  r.OrderCodeFlagC = OrderCodeFlagC ? 1 : 0;
  r.OrderCodeFlagA = OrderCodeFlagA ? 1 : 0;
  r.OrderCodeFlagD = OrderCodeFlagD ? 1 : 0;
  return r;
}

std::string ChannelFileExtension(std::uint8_t type) {
  return type <= 5 ? kChannelExtensions[type] : "";
}

std::string SettingsFileExtension(std::uint8_t type) {
  return type < kRadioTypeCount ? "GL" + std::to_string(type) : "";
}

std::string SettingsFileName(const std::string& channelFileName) {
  // The first dot splits the name, and the base keeps its case: "Test.30s" matches entry 1 and
  // becomes "Test.GL1".
  const std::size_t dot = channelFileName.find('.');
  if (dot == std::string::npos) return "";
  const std::string ext = upper(channelFileName.substr(dot + 1));
  for (std::uint8_t t = 0; t < kRadioTypeCount; ++t)
    if (ext == kChannelExtensions[t]) return channelFileName.substr(0, dot + 1) + SettingsFileExtension(t);
  return "";
}

std::string ChannelFilePath(const std::string& name) { return WorkDrivePrefix() + name; }

void ReportChannelFileFailure(const std::string& name, int dosError) {
  ShowFileError(name, static_cast<std::uint16_t>(dos::ioResultFromDosError(dosError)));
}

void ChannelsLeftOutMessage(const std::string& name, std::uint32_t count, std::uint16_t highest) {
  const bool one = count == 1;
  std::string lines[3] = {
      " The file " + name + " holds " + std::to_string(count) + (one ? " channel" : " channels") +
          " numbered outside 1 to " + std::to_string(highest) + ",",
      std::string(" which this transceiver type does not have. ") +
          (one ? "It was not loaded." : "They were not loaded."),
      "                     Hit a Key to Continue...",
  };
  std::size_t width = 0;
  for (const auto& l : lines) width = std::max(width, l.size() + 1);
  ClearScreen();
  AlertBeep();
  for (int i = 0; i < 3; ++i) {
    lines[i].resize(width, ' ');
    WriteAt(lines[i], 4, 10 + i, true);
  }
  WaitAnyKey();
}

void SaveChannelFile(ChannelNode* List, const std::string& Name, bool& Stopped) {
  Stopped = false;
  if (Name == " ") return;
  std::vector<std::uint8_t> bytes;
  // List may be any node of the list. The head carries no channel, so writing starts behind it:
  // three channels make 81 bytes, and an empty or null list makes an empty file.
  const ChannelNode* head = HeadOf(List);
  for (const ChannelNode* n = head != nullptr ? head->Next : nullptr; n != nullptr; n = n->Next) {
    const ChannelRecordBytes rec = EncodeChannelRecord(n->Record);
    bytes.insert(bytes.end(), rec.begin(), rec.end());
  }
  int e = dos::writeFileAtomically(ChannelFilePath(Name), bytes);
  if (e != 0) {
    Stopped = true;
    ReportChannelFileFailure(Name, e);
    return;
  }
  const std::string settings = SettingsFileName(Name);
  if (settings.empty()) return;
  const ChannelSettingsBytes s = EncodeChannelSettings(CurrentChannelSettings());
  // By now the new channel file is in place; a failure here concerns the settings file alone and
  // is reported under its name.
  e = dos::writeFileAtomically(ChannelFilePath(settings), s);
  if (e != 0) {
    Stopped = true;
    ReportChannelFileFailure(settings, e);
  }
}

bool LoadChannelFile(ChannelNode* List, const std::string& Name) {
  if (Name == " ") return false;
  dos::File file;
  int e = file.open(ChannelFilePath(Name), dos::OpenMode::Read);
  if (e != 0) {
    ReportChannelFileFailure(Name, e);
    return false;
  }
  ChannelNode* head = HeadOf(List);
  const int max = RadioLimits.MaxChannels;
  const auto highest = static_cast<std::uint16_t>(RadioLimits.MaxChannelNumber);
  int n = CountChannelNodes(head);
  bool full = n > max - 2;
  if (full) TooManyChannelsMessage(0);

  // The file is read to its end (or until the list would be full) before the list changes, so
  // that a read error leaves the list as it was. The last record of each number is the one
  // that counts, as the records replace one another in the list.
  std::set<std::uint16_t> inList;
  for (const ChannelNode* p = head->Next; p != nullptr; p = p->Next)
    inList.insert(p->Record.ChannelNumber);
  std::map<std::uint16_t, ChannelRecord> taken;
  std::uint32_t leftOut = 0;
  bool tooMany = false;
  std::vector<std::uint8_t> buffer(kChannelRecordSize * kRecordsPerRead);
  std::size_t held = 0;  // bytes in the buffer not yet taken as a record
  bool atEnd = false;
  while (!full && !atEnd) {
    std::size_t got = 0;
    e = file.read(buffer.data() + held, buffer.size() - held, got);
    if (e != 0) {
      ReportChannelFileFailure(Name, e);
      return false;
    }
    atEnd = got == 0;
    held += got;
    std::size_t at = 0;
    for (; held - at >= kChannelRecordSize; at += kChannelRecordSize) {
      if (++n > max) {
        full = tooMany = true;
        break;
      }
      const ChannelRecord rec = DecodeChannelRecord(
          std::span<const std::uint8_t, kChannelRecordSize>(buffer.data() + at, kChannelRecordSize));
      const std::uint16_t number = rec.ChannelNumber;
      if (number < 1 || number > highest) {
        // No channel of this transceiver type (channel 0 would even sort before the list head).
        --n;
        ++leftOut;
        continue;
      }
      if (inList.count(number) != 0 || taken.count(number) != 0) --n;
      taken[number] = rec;
    }
    std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(at),
              buffer.begin() + static_cast<std::ptrdiff_t>(held), buffer.begin());
    held -= at;
  }
  file.close();
  if (tooMany) TooManyChannelsMessage(1);

  ChannelNode* position = head;
  for (const auto& [number, rec] : taken) {
    bool found = false;
    FindChannelPosition(static_cast<std::int16_t>(number), position, found);
    if (!found) InsertChannelNode(position, 1);
    SetChannelDefaults(position->Record);
    position->Record = rec;
  }
  if (leftOut != 0) ChannelsLeftOutMessage(Name, leftOut, highest);
  // Bytes behind the last whole record: a torn record, which is not loaded.
  if (atEnd && held != 0) ReportChannelFileFailure(Name, dos::kIoDiskRead);
  LoadSettingsFile(Name);
  return true;
}

void ChannelFileExists(const std::string& Name, std::uint8_t Selector, bool& Exists) {
  // Name's own extension is dropped and the selector's used instead. The base is padded or cut to
  // eight characters, so "TEST.33" searches for TEST and four blanks.
  std::string base = Name.substr(0, Name.find('.'));
  base.resize(8, ' ');
  FcbDirectorySearch search;
  bool usable = false;
  bool found = false;
  std::string name;
  std::string ext;
  FcbFindFirst(SelectorDrive(Selector), base, SelectorExtension(Selector), search, usable, name,
               ext, found);
  Exists = found && usable;
}

void BuildFileList(std::uint8_t Selector, MenuRecord& Menu, bool& Found) {
  Menu = MenuRecord{};
  FcbDirectorySearch search;
  bool usable = false;
  bool found = false;
  std::string name;
  std::string ext;
  int count = 0;
  FcbFindFirst(SelectorDrive(Selector), "????????", SelectorExtension(Selector), search, usable,
               name, ext, found);
  while (found && count < kMaxListedFiles) {
    // Items start at 1, hence the increment first. An unusable entry takes no slot, but the search
    // goes on past it.
    if (usable) Menu.Items[static_cast<std::size_t>(++count)] = " [ " + name + "." + ext + " ] ";
    if (count < kMaxListedFiles) FcbFindNext(search, usable, name, ext, found);
  }
  Found = count > 0;
  Menu.ItemCount = static_cast<std::int16_t>(count);
  Menu.Mode = kMenuSelect;
  Menu.Title = "SELECT FILE";
  for (int k = 1; k <= kMaxHelpItems; ++k) {
    Menu.HelpCount[static_cast<std::size_t>(k)] = 1;
    Menu.HelpLines[static_cast<std::size_t>(k)][1] = " ";
  }
  if (Found && Selector != kGlobalConfigFiles) SortListItems(Menu);
}

void TooManyChannelsMessage(std::uint8_t Kind) {
  static const char* const kFileTooLong[] = {
      " There are too many channels in this file to add them all too the     ",
      " channels already loaded. Note that channels near the end of the file ",
      " will not be loaded.                                                  ",
      "                     Hit a Key to Continue...                         "};
  static const char* const kListFull[] = {
      " There are too many channels entered to add any more from a file,  ",
      " please delete some channels or restart to clear channels already  ",
      " loaded to make space for those in the file.                       ",
      "                     Hit a Key to Continue...                      "};
  const char* const* lines = Kind == 1 ? kFileTooLong : kListFull;
  ClearScreen();
  AlertBeep();
  for (int i = 0; i < 4; ++i) WriteAt(lines[i], 4, 10 + i, true);
  WaitAnyKey();
}

}  // namespace promcore
