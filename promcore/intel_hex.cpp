/*
 * Converts an EPROM image between raw bytes and Intel HEX text, and tells which of the two a data
 * file holds. Reading goes line by line: a line is trimmed, checked as a record, and only then
 * applied to a 64 KB buffer preset to FFh, the value that writing leaves out. Encoding and
 * decoding work in memory alone; the two file converters wrap them with screen messages and error
 * reports. These take their file names from shared variables, so HexSourceName must be set before
 * either is called, and BinaryTargetName before ConvertIntelHexToBinary.
 */
#include "promcore/intel_hex.h"

#include <algorithm>
#include <array>

#include "platform/crt/crt.h"
#include "platform/dos/errors.h"
#include "platform/dos/fatal.h"
#include "platform/dos/files.h"
#include "promcore/eprom_data_file.h"
#include "promcore/screen_routines.h"

namespace promcore {

std::string HexSourceName;
std::string BinaryTargetName;
dos::TemporaryFileMark BinaryTargetMark;

namespace {

constexpr std::size_t kHalf = 32768;
constexpr std::size_t kWhole = 65536;
constexpr std::size_t kLineBytes = 32;
constexpr const char* kEndRecord = ":00000001FF";
// A 64 KB EPROM in Intel HEX is about 180 KB of text; anything far beyond is no EPROM file.
constexpr std::size_t kMaxHexFile = 4u * 1024 * 1024;

// The -1 for a character outside the three ranges lets ParseHex refuse the whole text instead of
// counting the character as zero.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Writes the binary as the new work file BinaryTargetName, marked by BinaryTargetMark; 0 or a
// run-time I/O error number, with nothing left behind on an error.
int writeWorkFile(std::span<const std::uint8_t> binary) {
  dos::File out;
  int e = dos::ioResultFromDosError(out.createTemporary(BinaryTargetName, BinaryTargetMark));
  if (e != 0) return e;
  e = DataFileWriter(out, binary);
  // The file is closed even after a failed write, but the close result counts only when the write
  // gave no error, so the first error is the one returned.
  const int c = dos::ioResultFromDosError(out.close());
  if (e == 0) e = c;
  if (e != 0) {
    // The partly written file is deleted before its mark is cleared, so it stays marked for as
    // long as it exists.
    dos::deleteFile(BinaryTargetName);
    BinaryTargetMark.clear();
  }
  return e;
}

// The view borrows the vector's bytes, so the vector must outlive it and must not be resized
// meanwhile.
std::string_view textOf(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

// Only the low four bits count, so a whole byte may be passed to get its second digit: 3Ch gives
// 'C'.
char HexDigit(std::uint8_t value) { return "0123456789ABCDEF"[value & 0x0F]; }

std::string HexByte(std::uint8_t value) {
  return {HexDigit(static_cast<std::uint8_t>(value >> 4)), HexDigit(value)};
}

long ParseHex(std::string_view text) {
  if (text.size() < 2 || text.size() > 4) return -1;
  long v = 0;
  for (char c : text) {
    const int d = digitValue(c);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

// Characters go straight to out through put, which stops storing at the end of the span while the
// loops run on; the cleared fits flag then turns the result into 0. Only whole groups of 32 bytes
// are encoded.
std::size_t EncodeIntelHexInto(std::span<const std::uint8_t> binary, std::span<char> out) {
  std::size_t n = 0;
  bool fits = true;
  auto put = [&](char c) {
    if (n < out.size())
      out[n++] = c;
    else
      fits = false;
  };
  auto putByte = [&](std::uint8_t b) {
    put(HexDigit(static_cast<std::uint8_t>(b >> 4)));
    put(HexDigit(b));
  };
  const std::size_t lines = binary.size() / kLineBytes;
  for (std::size_t i = 0; i < lines; ++i) {
    const auto data = binary.subspan(i * kLineBytes, kLineBytes);
    // A line of nothing but FFh can be left out because DecodeIntelHex starts from FFh, and the
    // address in each record keeps the lines after the gap in place.
    if (std::all_of(data.begin(), data.end(), [](std::uint8_t b) { return b == 0xFF; })) continue;
    // Fits 16 bits for up to 64 KB: the last line, number 2047, starts at 65504 (FFE0h). A longer
    // binary would wrap round to 0000h.
    const auto address = static_cast<std::uint16_t>(i * kLineBytes);
    const auto hi = static_cast<std::uint8_t>(address >> 8);
    const auto lo = static_cast<std::uint8_t>(address & 0xFF);
    unsigned sum = kLineBytes + hi + lo;
    put(':');
    putByte(kLineBytes);
    putByte(hi);
    putByte(lo);
    putByte(0x00);
    for (std::uint8_t b : data) {
      putByte(b);
      sum += b;
    }
    // The two's complement makes the record's bytes add up to 0 modulo 256, as parseRecord
    // requires. For address 0020h and 32 zero bytes the sum is 20h + 00h + 20h = 40h, so the
    // checksum is C0h; the type 00 adds nothing.
    putByte(static_cast<std::uint8_t>(-sum & 0xFF));
    put('\r');
    put('\n');
  }
  for (const char* p = kEndRecord; *p != '\0'; ++p) put(*p);
  put('\r');
  put('\n');
  return fits ? n : 0;
}

std::string EncodeIntelHex(std::span<const std::uint8_t> binary) {
  // Room for the longest text: 2048 lines of 77 characters (colon, 74 digits, CR, LF) and 13 for
  // the end record. The resize below cuts it to the length used.
  std::string text(kMaxIntelHexText, '\0');
  text.resize(EncodeIntelHexInto(binary.first(std::min(binary.size(), kWhole)), text));
  return text;
}

namespace {

// The next line of the text from pos on, without its line end, trailing blanks and a DOS
// end-of-file mark, none of which is part of a record.
std::string_view nextLine(std::string_view text, std::size_t& pos) {
  // A last line without a line feed runs to the end of the text; pos then lands one past the end,
  // which stops the callers' loops.
  std::size_t end = text.find('\n', pos);
  if (end == std::string_view::npos) end = text.size();
  std::string_view line = text.substr(pos, end - pos);
  pos = end + 1;
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t' ||
                           line.back() == '\x1A'))
    line.remove_suffix(1);
  return line;
}

// The bytes of a record line (':' LL AAAA TT, LL data bytes, checksum): its length and
// checksum are checked, its type is not.
HexFault parseRecord(std::string_view line, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  // Eleven characters are the colon and the five bytes present even without data: length, two for
  // the address, type and checksum. The digits must pair up so that each substr below gives two of
  // them.
  if (line.size() < 11 || (line.size() - 1) % 2 != 0) return HexFault::BadRecord;
  for (std::size_t i = 1; i < line.size(); i += 2) {
    const long b = ParseHex(line.substr(i, 2));
    if (b < 0) return HexFault::BadRecord;
    bytes.push_back(static_cast<std::uint8_t>(b));
  }
  // The length byte counts the data alone, hence the 5. The end record ":00000001FF" has 5 bytes
  // for a length of 0, and they add up to 100h, whose low byte is 0.
  if (bytes.size() != std::size_t{bytes[0]} + 5) return HexFault::BadRecord;
  unsigned sum = 0;
  for (std::uint8_t b : bytes) sum += b;
  return (sum & 0xFF) != 0 ? HexFault::Checksum : HexFault::None;
}

}  // namespace

bool HoldsIntelHexRecord(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::string_view line = nextLine(text, pos);
    if (!line.empty() && line.front() == ':' && parseRecord(line, bytes) == HexFault::None)
      return true;
  }
  return false;
}

HexDecodeResult DecodeIntelHex(std::string_view text) {
  HexDecodeResult r;
  std::vector<std::uint8_t> image(kWhole, 0xFF);
  std::vector<std::uint8_t> bytes;
  bool upper = false;
  std::uint32_t base = 0;
  std::size_t lineNo = 0;
  std::size_t pos = 0;
  bool records = false;
  auto fail = [&](HexFault f) {
    r.fault = f;
    r.line = lineNo;
    return r;
  };
  while (pos < text.size()) {
    const std::string_view line = nextLine(text, pos);
    ++lineNo;
    if (line.empty() || line.front() != ':') continue;
    records = true;

    const HexFault fault = parseRecord(line, bytes);
    // The first fault ends the decoding, and r.binary is still empty then because the image is
    // moved into it only at the end.
    if (fault != HexFault::None) return fail(fault);
    const std::size_t length = bytes[0];
    const std::uint32_t address = (std::uint32_t{bytes[1]} << 8) | bytes[2];
    const std::uint8_t type = bytes[3];
    const std::uint8_t* data = bytes.data() + 4;
    if (type == 0x01) break;
    switch (type) {
      case 0x00:
        for (std::size_t j = 0; j < length; ++j) {
          // Bytes are checked in rising order, so a record crossing the 64 KB limit is refused at
          // its first byte beyond it. Even the largest start, FFFF0000h + FFFFh = FFFFFFFFh, is
          // refused at j = 0, before adding j could wrap round 32 bits.
          const std::uint32_t at = base + address + static_cast<std::uint32_t>(j);
          if (at >= kWhole) return fail(HexFault::OutOfRange);
          image[at] = data[j];
          if (at >= kHalf) upper = true;
        }
        break;
      case 0x02:
        if (length != 2) return fail(HexFault::BadRecord);
        // The base holds for the following data records until another address record replaces it.
        // Segment 0800h gives 8000h, so a byte at address 0010h lands at 8010h and makes the
        // binary 64 KB.
        base = ((std::uint32_t{data[0]} << 8) | data[1]) << 4;
        break;
      case 0x04:
        if (length != 2) return fail(HexFault::BadRecord);
        // Only 0000h leaves data records in range, since 0001h already gives a base of 10000h.
        base = ((std::uint32_t{data[0]} << 8) | data[1]) << 16;
        break;
      case 0x03:
      case 0x05:
        if (length != 4) return fail(HexFault::BadRecord);
        break;
      default:
        return fail(HexFault::BadRecord);
    }
  }
  if (!records) return fail(HexFault::NoRecords);
  image.resize(upper ? kWhole : kHalf);
  r.binary = std::move(image);
  return r;
}

DataFileForm DataFileFormOf(const std::string& name) {
  dos::File f;
  if (f.open(name, dos::OpenMode::Read) != 0) return DataFileForm::Binary;
  std::array<std::uint8_t, 3> head{};
  std::size_t got = 0;
  std::uint64_t size = 0;
  const bool read = f.read(head.data(), head.size(), got) == 0 && f.size(size) == 0;
  f.close();
  // The search covers just the bytes that were read, so an empty file finds no colon and counts as
  // binary.
  if (!read || std::find(head.begin(), head.begin() + got, ':') == head.begin() + got)
    return DataFileForm::Binary;
  if (size != kHalf && size != kWhole) return DataFileForm::IntelHex;
  // The size of an EPROM: a binary image whose first bytes hold ':' has not one line that is
  // a record.
  std::vector<std::uint8_t> bytes;
  if (dos::readWholeFile(name, bytes, kWhole) != 0) return DataFileForm::IntelHex;
  return HoldsIntelHexRecord(textOf(bytes)) ? DataFileForm::IntelHex : DataFileForm::Binary;
}

HexConversion ConvertIntelHexToBinary() {
  crt::writeLn();
  crt::writeLn();
  crt::writeLn("Converting IntelHex File To Binary.");
  crt::writeLn("Please Wait....");

  std::vector<std::uint8_t> bytes;
  const int e = dos::readWholeFile(HexSourceName, bytes, kMaxHexFile);
  // This error is taken to mean a file longer than kMaxHexFile and is shown on the screen; other
  // read errors go to runtimeError.
  if (e == dos::kErrNotEnoughMemory) {
    crt::writeLn();
    crt::writeLn("File Too Large For An EPROM, IntelHex File Not Converted ! ");
    ReadLine();
    return HexConversion::Refused;
  }
  if (e != 0) dos::runtimeError(dos::ioResultFromDosError(e));
  HexDecodeResult r = DecodeIntelHex(textOf(bytes));
  if (r.fault != HexFault::None) {
    crt::writeLn();
    const std::string where = " (line " + std::to_string(r.line) + ")";
    switch (r.fault) {
      case HexFault::Checksum: crt::writeLn("Checksum Error, IntelHex File Corrupted ! "); break;
      case HexFault::BadRecord:
        crt::writeLn("Invalid Record" + where + ", IntelHex File Corrupted ! ");
        break;
      case HexFault::OutOfRange:
        crt::writeLn("Address Beyond 64K" + where + ", IntelHex File Not Converted ! ");
        break;
      default: crt::writeLn("No IntelHex Records Found, File Not Converted ! "); break;
    }
    ReadLine();
    return HexConversion::Refused;
  }
  // The Intel HEX file is not touched: the binary goes to the work file.
  if (!CheckIoResult(HexSourceName, writeWorkFile(r.binary))) return HexConversion::Refused;
  return HexConversion::Converted;
}

bool WriteIntelHexFile(std::span<const std::uint8_t> binary) {
  crt::writeLn();
  crt::writeLn(" Converting Binary File to Intelhex ! ");
  // Held in a named string because the write below gets only a span of its characters.
  const std::string text = EncodeIntelHex(binary);
  const std::string target = ReplaceTarget(HexSourceName);
  if (target.empty()) return CheckIoResult(HexSourceName, dos::kErrPathNotFound);
  // A complete new file in the target's directory, renamed over it when all of it is written.
  const int e = dos::writeFileAtomically(
      target, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size()));
  return CheckIoResult(HexSourceName, e);
}

}  // namespace promcore
