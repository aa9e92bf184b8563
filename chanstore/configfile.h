// CONFIG.KVM: KM's settings, one 324-byte record beside the program file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct TEvent;

// Written by the application's idle pass: save the configuration when it changed.
inline constexpr std::uint16_t cmSaveConfig = 230;

inline constexpr std::size_t kConfigRecordSize = 324;

// The record in memory; the file holds it field by field, numbers little-endian, texts
// NUL-terminated within their fields.
struct ConfigRecord {
  char dataDirectory[80] = {};      // item 0: channel data directory, no trailing backslash
  std::int16_t printerDevice = 0;   // item 1: 0 LPT1, 1 LPT2, 2 File, 3 None
  std::int16_t printChannelComments = 0;  // item 2: 0 Yes, 1 No, 2 Ask me
  std::int16_t printFileComments = 1;     // item 3: 0 Yes, 1 No, 2 Ask me
  std::int16_t promptSerialNumber = 0;    // item 4: 0 Yes, 1 No
  std::int16_t promptOrderNumber = 0;     // item 5: 0 Yes, 1 No
  std::int16_t promptCallSign = 0;        // item 6: 0 Yes, 1 No
  std::int16_t printWhenProgramming = 2;  // item 7: 0 Yes, 1 No, 2 Ask me
  std::int16_t printFormat = 0;           // item 9: 0 Standard, 1 Card
  char printerInit[128] = {};       // no item; kept as it is in the file
  char printFileName[80] = {};      // item 10
  char standardSideband[6] = {};    // item 11: "U", "L", "LU"
  char standardEmergency[6] = {};   // item 12: "E" or empty
  char standardSelcall[6] = {};     // item 13: "S" or empty
  std::int16_t serialPort = 1;      // item 14: 1 COM1, 2 COM2
};

// The defaults of a new file; dataDirectory is the program's directory followed by "KM".
ConfigRecord defaultConfigRecord(const std::string& dataDirectory);
void encodeConfigRecord(const ConfigRecord& record, std::uint8_t* out);
// Decodes the first `length` bytes of a file (at most 324) over `base`; every text field
// comes back terminated within its field.
ConfigRecord decodeConfigRecord(const std::uint8_t* in, std::size_t length, const ConfigRecord& base);

// The size of an item's field in get/set buffers (0 for a number that names no item).
std::size_t configItemSize(int item);

class ConfigFile {
 public:
  enum Direction { itemOut, itemIn };

  // programPath: the program file as DOS names it (argument zero of main).
  explicit ConfigFile(const char* programPath);
  virtual ~ConfigFile() = default;

  // cmSaveConfig: save when an item was set since the last write.
  virtual void handleEvent(TEvent& event);

  // Copies the whole field of an item out of / into the record; callers give a buffer of at
  // least configItemSize(item) bytes (a number item is an int16_t). set marks the record
  // for the next save, also for a number that names no item.
  void get(int item, void* buffer);
  void set(int item, const void* buffer);
  void save();
  void copyItem(int item, Direction direction, void* buffer);

  // The text of item 0 or 10 in full. The data directory field holds 80 bytes; when the
  // default data directory (beside a program at a long path) does not fit, the field keeps what
  // fits and this gives the whole directory, as long as the field holds the default.
  std::string itemText(int item) const;

  bool isDirty() const { return dirty; }
  const std::string& filePath() const { return path; }
  const ConfigRecord& record() const { return rec; }

 private:
  ConfigRecord rec;
  bool dirty = false;
  bool saving = false;
  std::string path;  // DOS path of CONFIG.KVM
  std::string defaultDataDirectory;  // in full
};

// The configuration object, created by main before anything that reads it.
extern ConfigFile* configFile;

// Where the configuration's failure boxes go (error box with an OK button). Replaceable so
// that the program's message boxes, or a test, receive them.
using ConfigErrorHandler = void (*)(const std::string& text);
void setConfigErrorHandler(ConfigErrorHandler handler);
