#include "chanstore/configfile.h"

#include <cstdio>
#include <cstring>

#include "chanstore/configui.h"
#include "platform/dos/drives.h"
#include "platform/dos/files.h"

ConfigFile* configFile = nullptr;

namespace {

// Receives the failures of save only; the constructor prints its own through printConfigMessage.
ConfigErrorHandler errorHandler = showConfigErrorBox;

// Goes through the unsigned type so that negative values split cleanly: -1 is stored as FF FF and
// comes back from getI16 as -1.
void putU16(std::uint8_t* p, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  p[0] = static_cast<std::uint8_t>(u & 0xFF);
  p[1] = static_cast<std::uint8_t>(u >> 8);
}

std::int16_t getI16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

// N comes from the array itself, so the whole field is copied, including the bytes behind the
// terminator.
template <std::size_t N>
void putText(std::uint8_t* out, const char (&field)[N]) {
  std::memcpy(out, field, N);
}

template <std::size_t N>
void takeText(char (&field)[N], const std::uint8_t* in) {
  std::memcpy(field, in, N);
  // A field filled to its last byte gives up that byte for the terminator.
  if (std::memchr(field, 0, N) == nullptr) field[N - 1] = '\0';
}

template <std::size_t N>
void setText(char (&field)[N], const std::string& text) {
  // The zero fill supplies the terminator. Longer text is cut to N - 1 characters, so a 6-byte
  // field keeps at most 5.
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), text.size() < N ? text.size() : N - 1);
}

// Byte offsets of the record's fields in CONFIG.KVM.
enum Offset : std::size_t {
  // Each offset is the previous one plus that field's size, without gaps: 96 + 128 = 224, 224 + 80
  // = 304, and 322 + 2 gives the record size of 324. Resizing a field moves all that follow and
  // makes existing files unreadable.
  oDataDirectory = 0,
  oPrinterDevice = 80,
  oPrintChannelComments = 82,
  oPrintFileComments = 84,
  oPromptSerial = 86,
  oPromptOrder = 88,
  oPromptCallSign = 90,
  oPrintWhenProgramming = 92,
  oPrintFormat = 94,
  oPrinterInit = 96,
  oPrintFileName = 224,
  oSideband = 304,
  oEmergency = 310,
  oSelcall = 316,
  oSerialPort = 322,
};

std::string formatted(const char* format, const std::string& arg) {
  char buffer[512];
  // The format must hold exactly one %s; a result beyond 511 characters is cut.
  std::snprintf(buffer, sizeof buffer, format, arg.c_str());
  return buffer;
}

void showError(const std::string& text) { errorHandler(text); }

enum class WriteResult { written, cannotCreate, incomplete };

// Replaces the file through a temporary one in the same directory, so that a failure leaves
// the old file as it was.
WriteResult replaceFile(const std::string& dosPath, const ConfigRecord& record) {
  std::uint8_t bytes[kConfigRecordSize];
  encodeConfigRecord(record, bytes);
  dos::AtomicFile file;
  if (file.open(dosPath) != 0) return WriteResult::cannotCreate;
  // The commit is attempted only after all bytes were accepted, so a partial image never replaces
  // the old file.
  if (file.write(bytes, sizeof bytes) != 0 || file.commit() != 0) return WriteResult::incomplete;
  return WriteResult::written;
}

}  // namespace

// Fields not set here keep the initial values from the struct, such as 1 for serialPort.
ConfigRecord defaultConfigRecord(const std::string& dataDirectory) {
  ConfigRecord r;
  setText(r.dataDirectory, dataDirectory);
  setText(r.printerInit, "Sample initialisation string");
  setText(r.printFileName, "C:\\PRINT.OUT");
  setText(r.standardSideband, "U");
  return r;
}

void encodeConfigRecord(const ConfigRecord& r, std::uint8_t* out) {
  putText(out + oDataDirectory, r.dataDirectory);
  putU16(out + oPrinterDevice, r.printerDevice);
  putU16(out + oPrintChannelComments, r.printChannelComments);
  putU16(out + oPrintFileComments, r.printFileComments);
  putU16(out + oPromptSerial, r.promptSerialNumber);
  putU16(out + oPromptOrder, r.promptOrderNumber);
  putU16(out + oPromptCallSign, r.promptCallSign);
  putU16(out + oPrintWhenProgramming, r.printWhenProgramming);
  putU16(out + oPrintFormat, r.printFormat);
  putText(out + oPrinterInit, r.printerInit);
  putText(out + oPrintFileName, r.printFileName);
  putText(out + oSideband, r.standardSideband);
  putText(out + oEmergency, r.standardEmergency);
  putText(out + oSelcall, r.standardSelcall);
  putU16(out + oSerialPort, r.serialPort);
}

ConfigRecord decodeConfigRecord(const std::uint8_t* in, std::size_t length, const ConfigRecord& base) {
  std::uint8_t bytes[kConfigRecordSize];
  // Starting from the encoded base lets a short input replace just its own bytes. With 100 bytes,
  // the directory, the eight numbers up to printFormat and the first 4 bytes of printerInit come
  // from the input, the rest from base.
  encodeConfigRecord(base, bytes);
  if (length > kConfigRecordSize) length = kConfigRecordSize;
  // With length 0 the input pointer is not touched and may be null.
  if (length > 0) std::memcpy(bytes, in, length);
  ConfigRecord r;
  takeText(r.dataDirectory, bytes + oDataDirectory);
  r.printerDevice = getI16(bytes + oPrinterDevice);
  r.printChannelComments = getI16(bytes + oPrintChannelComments);
  r.printFileComments = getI16(bytes + oPrintFileComments);
  r.promptSerialNumber = getI16(bytes + oPromptSerial);
  r.promptOrderNumber = getI16(bytes + oPromptOrder);
  r.promptCallSign = getI16(bytes + oPromptCallSign);
  r.printWhenProgramming = getI16(bytes + oPrintWhenProgramming);
  r.printFormat = getI16(bytes + oPrintFormat);
  takeText(r.printerInit, bytes + oPrinterInit);
  takeText(r.printFileName, bytes + oPrintFileName);
  takeText(r.standardSideband, bytes + oSideband);
  takeText(r.standardEmergency, bytes + oEmergency);
  takeText(r.standardSelcall, bytes + oSelcall);
  r.serialPort = getI16(bytes + oSerialPort);
  return r;
}

// The sizes must agree with the fields copyItem selects. Number 8 names no item, and printerInit
// cannot be reached by number.
std::size_t configItemSize(int item) {
  switch (item) {
    case 0:
    case 10:
      return 80;
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 9: case 14:
      return 2;
    case 11:
    case 12:
    case 13:
      return 6;
    default:
      return 0;
  }
}

ConfigFile::ConfigFile(const char* programPath) {
  // The file and the default data directory sit in the program file's directory.
  std::string program = programPath != nullptr ? programPath : "";
  std::string full;
  if (dos::expandPath(program, full) == 0) program = full;
  const std::size_t cut = program.find_last_of("\\/:");
  const std::string directory = cut == std::string::npos ? std::string() : program.substr(0, cut + 1);
  path = directory + "CONFIG.KVM";
  defaultDataDirectory = directory + "KM";
  const ConfigRecord defaults = defaultConfigRecord(defaultDataDirectory);

  dos::File file;
  if (file.open(path, dos::OpenMode::Read) == 0) {
    // A short file is taken as far as it goes; the items it lacks keep their defaults.
    std::uint8_t bytes[kConfigRecordSize];
    std::size_t total = 0;
    while (total < sizeof bytes) {
      std::size_t got = 0;
      if (file.read(bytes + total, sizeof bytes - total, got) != 0 || got == 0) break;
      total += got;
    }
    file.close();
    rec = decodeConfigRecord(bytes, total, defaults);
  } else {
    rec = defaults;
    switch (replaceFile(path, rec)) {
      case WriteResult::written:
        break;
      case WriteResult::cannotCreate:
        printConfigMessage(
            formatted("The config data file '%s' did not exist and could not be created.", path));
        break;
      case WriteResult::incomplete:
        printConfigMessage(
            formatted("Could not write default data to your configuration file '%s'.", path));
        break;
    }
  }
  dirty = false;
}

std::string ConfigFile::itemText(int item) const {
  switch (item) {
    case 0: {
      const std::string field(rec.dataDirectory, ::strnlen(rec.dataDirectory, sizeof rec.dataDirectory));
      // The field as the default leaves it: the default did not fit and is meant in full.
      if (defaultDataDirectory.size() > field.size() && field.size() == sizeof rec.dataDirectory - 1 &&
          defaultDataDirectory.compare(0, field.size(), field) == 0)
        return defaultDataDirectory;
      return field;
    }
    case 10:
      return std::string(rec.printFileName, ::strnlen(rec.printFileName, sizeof rec.printFileName));
    default:
      return {};
  }
}

void ConfigFile::get(int item, void* buffer) { copyItem(item, itemOut, buffer); }

void ConfigFile::set(int item, const void* buffer) {
  // Casting away const is sound because itemIn only reads from the buffer.
  copyItem(item, itemIn, const_cast<void*>(buffer));
  dirty = true;
}

void ConfigFile::save() {
  // The saving flag stops a nested call while a failure box is open. An item set during that time
  // leaves dirty true, so a later save writes it.
  if (!dirty || saving) return;
  // Cleared before anything is shown: idle passes that run while a failure box is open must
  // not report the same failure again. A failed write waits for the next change.
  dirty = false;
  saving = true;
  switch (replaceFile(path, rec)) {
    case WriteResult::written:
      break;
    case WriteResult::cannotCreate:
      showError(formatted("Could not open your configuration file '%s'.", "CONFIG.KVM"));
      break;
    case WriteResult::incomplete:
      showError(formatted("Could not update your configuration file '%s'.", "CONFIG.KVM"));
      break;
  }
  saving = false;
}

// The switch picks either a text field or a number, and one shared copy step serves both
// directions. A null buffer or unknown item copies nothing.
void ConfigFile::copyItem(int item, Direction direction, void* buffer) {
  if (buffer == nullptr) return;
  char* text = nullptr;
  std::size_t textSize = 0;
  std::int16_t* number = nullptr;
  switch (item) {
    case 0: text = rec.dataDirectory; textSize = sizeof rec.dataDirectory; break;
    case 1: number = &rec.printerDevice; break;
    case 2: number = &rec.printChannelComments; break;
    case 3: number = &rec.printFileComments; break;
    case 4: number = &rec.promptSerialNumber; break;
    case 5: number = &rec.promptOrderNumber; break;
    case 6: number = &rec.promptCallSign; break;
    case 7: number = &rec.printWhenProgramming; break;
    case 9: number = &rec.printFormat; break;
    case 10: text = rec.printFileName; textSize = sizeof rec.printFileName; break;
    case 11: text = rec.standardSideband; textSize = sizeof rec.standardSideband; break;
    case 12: text = rec.standardEmergency; textSize = sizeof rec.standardEmergency; break;
    case 13: text = rec.standardSelcall; textSize = sizeof rec.standardSelcall; break;
    case 14: number = &rec.serialPort; break;
    default: return;
  }
  if (number != nullptr) {
    if (direction == itemOut)
      std::memcpy(buffer, number, sizeof *number);
    else
      std::memcpy(number, buffer, sizeof *number);
    return;
  }
  if (direction == itemOut) {
    std::memcpy(buffer, text, textSize);
  } else {
    // The full field size is read from the buffer, however short the text: setting item 11 to "U"
    // still needs 6 readable bytes.
    std::memcpy(text, buffer, textSize);
    if (std::memchr(text, 0, textSize) == nullptr) text[textSize - 1] = '\0';
  }
}

void setConfigErrorHandler(ConfigErrorHandler handler) {
  // Null restores the standard error box, so the pointer is always callable.
  errorHandler = handler != nullptr ? handler : showConfigErrorBox;
}
