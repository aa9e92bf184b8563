// Intel HEX of the EPROM data file: the hex helpers, the written form byte by byte, the read
// form with its faults, and both directions against srec_cat as an outside tool.
#include "promcore/intel_hex.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/ma1000/support/promser_fixture.h"

namespace promcore {
namespace {

using promser_test::Bytes;
using promser_test::Pattern;

using promser_test::HexRecord;
using promser_test::HexText;

// Gives one record without a line break, so each case below adds the line end it wants to try, or
// none at all.
std::string Record(std::uint8_t type, std::uint16_t address, const Bytes& data) {
  return HexRecord(type, address, data);
}

TEST(HexHelpers, DigitsBytesAndParsing) {
  EXPECT_EQ(HexDigit(0), '0');
  EXPECT_EQ(HexDigit(9), '9');
  EXPECT_EQ(HexDigit(10), 'A');
  EXPECT_EQ(HexDigit(15), 'F');
  EXPECT_EQ(HexByte(0x00), "00");
  EXPECT_EQ(HexByte(0x3A), "3A");
  EXPECT_EQ(HexByte(0xFF), "FF");
  // Two to four digits in either case give a value; one digit, five digits or a character that is
  // no digit give -1. The colon is tried because it follows '9' directly in ASCII, where a range
  // check that is off by one would let it in. FFE0h has to come back as 65504, not as a negative
  // 16-bit number.
  struct Case {
    const char* text;
    long value;
  } cases[] = {{"00", 0},      {"7F", 127},   {"fF", 255},   {"123", 0x123},
               {"7FE0", 0x7FE0}, {"ffe0", 0xFFE0}, {"0", -1},  {"12345", -1},
               {"G0", -1},     {" 1", -1},    {"1:", -1}};
  for (const auto& c : cases) EXPECT_EQ(ParseHex(c.text), c.value) << c.text;
}

// Both sizes give the same text, so the size of an empty image cannot be got back from its Intel
// HEX form. The read tests expect 32 KB for it.
TEST(IntelHexWrite, AllFFIsTheEndRecordAlone) {
  EXPECT_EQ(EncodeIntelHex(Bytes(32768, 0xFF)), ":00000001FF\r\n");
  EXPECT_EQ(EncodeIntelHex(Bytes(65536, 0xFF)), ":00000001FF\r\n");
}

TEST(IntelHexWrite, RecordsOf32BytesForLinesThatAreNotAllFF) {
  Bytes bin(65536, 0xFF);
  Bytes line1(32), last(32, 0xFF);
  for (int i = 0; i < 32; ++i) line1[i] = static_cast<std::uint8_t>(i);
  // A single byte other than FFh, here the last one of the line, is enough to have all 32 bytes of
  // the line written.
  last[31] = 0xFE;
  std::copy(line1.begin(), line1.end(), bin.begin() + 0x20);
  std::copy(last.begin(), last.end(), bin.begin() + 0xFFE0);
  // The checksum makes the sum of all bytes of a record zero modulo 256. First record: 20h + 00h +
  // 20h + 00h and the data 00h to 1Fh (1F0h) give 230h; the low byte is 30h, so the checksum is
  // D0h. A record of 32 bytes takes 1 + 2 + 4 + 2 + 64 + 2 = 75 characters, 77 with CR LF.
  const std::string expected =
      ":20002000000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1FD0\r\n"
      ":20FFE000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFE22\r\n"
      ":00000001FF\r\n";
  EXPECT_EQ(EncodeIntelHex(bin), expected);
  // The fixture's records agree with the hand-made ones.
  EXPECT_EQ(Record(0, 0x20, line1) + "\r\n", expected.substr(0, 77));
}

TEST(IntelHexRead, FormsThatGiveTheBinary) {
  Bytes a(32, 0x11), b(16, 0x22);
  // Values A0h to AFh replace the fill so that the record has letters among its digits; otherwise
  // the lower-case form would hardly differ.
  for (int i = 0; i < 16; ++i) b[i] = static_cast<std::uint8_t>(0xA0 + i);
  Bytes lower(32768, 0xFF);
  std::copy(a.begin(), a.end(), lower.begin() + 0x100);
  // These 16 bytes end at 7FFFh, the last address of the lower half, so the result must still be
  // 32 KB.
  std::copy(b.begin(), b.end(), lower.begin() + 0x7FF0);
  std::string lowerCase = Record(0, 0x7FF0, b);
  for (char& c : lowerCase) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  Bytes upper(65536, 0xFF);
  std::copy(a.begin(), a.end(), upper.begin() + 0x100);
  // 8000h is the first address beyond 32 KB: this one byte makes the expected binary 64 KB, with
  // FFh wherever no record writes.
  upper[0x8000] = 0x42;
  Bytes segment(65536, 0xFF);
  // The segment record carries 0900h, which counts in units of 16 bytes: 0900h * 16 + 0005h =
  // 9005h.
  segment[0x9005] = 0x77;

  // The order of the records does not matter, and reading stops at the end record: the record {1}
  // after it would otherwise put 01h at address 0, where FFh is expected. Address records with
  // base 0 and the type 5 record are accepted and change no byte.
  struct Case {
    const char* name;
    std::string text;
    Bytes binary;
  } cases[] = {
      {"CR LF", Record(0, 0x100, a) + "\r\n" + Record(0, 0x7FF0, b) + "\r\n:00000001FF\r\n", lower},
      {"LF, lower-case digits", Record(0, 0x100, a) + "\n" + lowerCase + "\n:00000001ff\n", lower},
      {"no end record", Record(0, 0x7FF0, b) + "\r\n" + Record(0, 0x100, a), lower},
      {"records after the end record", Record(0, 0x100, a) + "\n" + Record(0, 0x7FF0, b) +
                                          "\n:00000001FF\n" + Record(0, 0, {1}) + "\n", lower},
      {"lines without ':' and address records",
       "comment\r\n\r\n" + Record(4, 0, {0, 0}) + "\r\n" + Record(2, 0, {0, 0}) + "\r\n" +
           Record(0, 0x100, a) + "\r\n" + Record(0, 0x7FF0, b) + "\r\n" +
           Record(5, 0, {0, 0, 0, 0}) + "\r\n:00000001FF\r\n",
       lower},
      {"end record only", ":00000001FF\r\n", Bytes(32768, 0xFF)},
      {"DOS end-of-file mark", Record(0, 0x100, a) + "\r\n" + Record(0, 0x7FF0, b) +
                                   "\r\n:00000001FF\x1A", lower},
      {"DOS end-of-file mark on a line of its own", ":00000001FF\r\n\x1A", Bytes(32768, 0xFF)},
      {"a byte above 7FFFh makes 64 KB", Record(0, 0x8000, {0x42}) + "\n" + Record(0, 0x100, a),
       upper},
      {"segment base", Record(2, 0, {0x09, 0x00}) + "\n" + Record(0, 0x0005, {0x77}), segment},
  };
  for (const auto& c : cases) {
    const HexDecodeResult r = DecodeIntelHex(c.text);
    EXPECT_EQ(r.fault, HexFault::None) << c.name << " line " << r.line;
    EXPECT_TRUE(r.binary == c.binary) << c.name << ": " << r.binary.size() << " bytes";
  }
}

TEST(IntelHexRead, DamagedTextIsRefusedWithItsLine) {
  const Bytes data(32, 0x5A);
  // Kept without a line end, so that the cases can cut it, lengthen it or follow it with another
  // line.
  std::string good = Record(0, 0x40, data);
  std::string badSum = good;
  // Whatever the last checksum digit is, the new one differs from it and is still a hex digit, so
  // the fault must be the checksum and not the form of the record.
  badSum.back() = badSum.back() == '0' ? '1' : '0';
  std::string badDigit = good;
  // Data digits start at index 9, after the colon, length, address and type; index 20 is the
  // second digit of the sixth data byte.
  badDigit[20] = 'G';
  struct Case {
    const char* name;
    std::string text;
    HexFault fault;
    std::size_t line;
  } cases[] = {
      {"checksum", good + "\r\n" + badSum + "\r\n:00000001FF\r\n", HexFault::Checksum, 2},
      {"checksum of the end record", good + "\r\n:00000001FE\r\n", HexFault::Checksum, 2},
      {"truncated line", good + "\r\n" + good.substr(0, 40) + "\r\n", HexFault::BadRecord, 2},
      {"truncated last line", good.substr(0, good.size() - 1), HexFault::BadRecord, 1},
      {"bare colon", ":\r\n", HexFault::BadRecord, 1},
      {"longer than its length", good + "00\r\n", HexFault::BadRecord, 1},
      {"not a hex digit", badDigit, HexFault::BadRecord, 1},
      {"unknown record type", Record(6, 0, {1}), HexFault::BadRecord, 1},
      {"address record of the wrong length", Record(4, 0, {1}), HexFault::BadRecord, 1},
      {"beyond 64 KB", Record(4, 0, {0, 1}) + "\n" + Record(0, 0, {1}), HexFault::OutOfRange, 2},
      {"running past FFFFh", Record(0, 0xFFF0, Bytes(32, 1)), HexFault::OutOfRange, 1},
      {"no record at all", std::string("x:\x01\x02\nbinary\n", 12), HexFault::NoRecords, 0},
  };
  for (const auto& c : cases) {
    const HexDecodeResult r = DecodeIntelHex(c.text);
    EXPECT_EQ(r.fault, c.fault) << c.name;
    // Without any record there is no line to blame, so the line number is left unchecked here.
    if (c.fault != HexFault::NoRecords) {
      EXPECT_EQ(r.line, c.line) << c.name;
    }
    // A refused text gives no partial binary, even when the records before the damaged line were
    // good.
    EXPECT_TRUE(r.binary.empty()) << c.name;
  }
}

TEST(IntelHexWrite, TheFormOfTheLayout) {
  for (std::size_t size : {std::size_t{32768}, std::size_t{65536}}) {
    const Bytes bin = Pattern(size, 6);
    EXPECT_EQ(EncodeIntelHex(bin), HexText(bin)) << size;
  }
}

TEST(IntelHexRead, RecordsOfOtherLengths) {
  const Bytes bin = Pattern(65536, 8);
  // 255 is the largest length the two-digit field can hold. Neither 100 nor 255 divides 65536, so
  // the last stretch of the image does not fill a whole record.
  for (std::size_t n : {1, 16, 100, 255}) {
    const HexDecodeResult r = DecodeIntelHex(HexText(bin, n));
    EXPECT_TRUE(r.binary == bin) << n;
  }
}

TEST(IntelHexRoundTrip, BinaryComesBackAndAnEmptyUpperHalfGivesThirtyTwoK) {
  for (std::size_t size : {std::size_t{32768}, std::size_t{65536}}) {
    const Bytes bin = Pattern(size, 7);
    const HexDecodeResult r = DecodeIntelHex(EncodeIntelHex(bin));
    ASSERT_EQ(r.fault, HexFault::None);
    EXPECT_TRUE(r.binary == bin) << size;
  }
  Bytes lowerOnly = Pattern(65536, 9);
  std::fill(lowerOnly.begin() + 32768, lowerOnly.end(), 0xFF);
  const HexDecodeResult r = DecodeIntelHex(EncodeIntelHex(lowerOnly));
  // The size has to be asserted first: std::equal runs over the decoded bytes and would be true
  // for an empty result. The 64 KB image comes back as 32 KB because its FFh upper half leaves no
  // record behind.
  ASSERT_EQ(r.binary.size(), 32768u);
  EXPECT_TRUE(std::equal(r.binary.begin(), r.binary.end(), lowerOnly.begin()));
}

// ---- the form of a data file, told before anything is done to it --------------------------

class DataFileFormTest : public promser_test::PromserFixture {};

TEST_F(DataFileFormTest, IntelHexByAColonInTheFirstThreeBytesUnlessAnImageHasNoRecord) {
  const std::string text = HexText(Pattern(32768, 60));
  // Intel HEX made up to exactly 32 KB with empty lines after the end record.
  std::string sized = "\r\n" + text;
  // With exactly 32768 bytes the text has the size of an image, and the line break in front makes
  // ':' the third byte. Only the records in it can tell it from a binary.
  sized.resize(32768, '\n');
  Bytes colonFirst = Pattern(32768, 61);
  colonFirst[0] = ':';
  Bytes lowerHalf = Pattern(65536, 62);
  // ":10" looks like the start of a 16-byte record; the beginning alone must not make an image
  // Intel HEX.
  lowerHalf[0] = ':';
  lowerHalf[1] = '1';
  lowerHalf[2] = '0';
  Bytes fourth = Pattern(32768, 63);
  // The first three bytes are cleared so that the pattern cannot put a ':' there by chance; the
  // colon that follows lies just outside the range looked at.
  fourth[0] = fourth[1] = fourth[2] = 0x00;
  fourth[3] = ':';
  // 32896 bytes is neither 32 KB nor 64 KB, so here the colon alone decides for Intel HEX.
  Bytes odd = Pattern(32768 + 128, 64);
  odd[1] = ':';
  auto bytes = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  struct Case {
    const char* name;
    Bytes file;
    DataFileForm form;
  } cases[] = {
      {"Intel HEX, ':' first", bytes(text), DataFileForm::IntelHex},
      {"Intel HEX of 32 KB, ':' third", bytes(sized), DataFileForm::IntelHex},
      {"a lone ':'", bytes(":"), DataFileForm::IntelHex},
      {"32 KB image, ':' first, no record", colonFirst, DataFileForm::Binary},
      {"64 KB image whose lower half begins with \":10\"", lowerHalf, DataFileForm::Binary},
      {"':' as the fourth byte", fourth, DataFileForm::Binary},
      {"not the size of an image, ':' second", odd, DataFileForm::IntelHex},
      {"empty", {}, DataFileForm::Binary},
  };
  for (const auto& c : cases) {
    WriteFile("eprom.dat", c.file);
    EXPECT_EQ(DataFileFormOf("eprom.dat"), c.form) << c.name;
  }
  // A missing file is told as Binary, like an empty one, and not as an error.
  EXPECT_EQ(DataFileFormOf("missing.dat"), DataFileForm::Binary);
  // Telling the form shows nothing and leaves the file alone.
  EXPECT_EQ(WindowRow(14), std::string(77, ' '));
  // This also shows that asking for missing.dat did not create it.
  EXPECT_EQ(Files(), std::vector<std::string>{"eprom.dat"});
}

// ---- srec_cat as the outside peer ----------------------------------------------------------

class SrecCat : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, but TearDown still runs, with dir_ empty.
    if (std::system("command -v srec_cat >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "srec_cat (Debian package srecord) is not installed";
    std::string templ = (std::filesystem::temp_directory_path() / "srec-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs the string's own buffer.
    // dir_ is set only once the directory exists.
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // srec_cat is started. Binary mode keeps CR LF as given.
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  // A file that cannot be opened reads as an empty string.
  std::string Read(const std::string& name) const {
    std::ifstream f(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  int Run(const std::string& args) const {
    // Running inside the directory lets the arguments use bare file names. Each run overwrites
    // srec.err, so a failure message has to read it before the next run.
    return std::system(("cd '" + dir_ + "' && srec_cat " + args + " 2>srec.err").c_str());
  }
  std::string dir_;
};

TEST_F(SrecCat, ReadsWhatThisProgramWrites) {
  for (std::size_t size : {std::size_t{32768}, std::size_t{65536}}) {
    const Bytes bin = Pattern(size, static_cast<std::uint32_t>(size));
    Write("ours.hex", EncodeIntelHex(bin));
    // Left-out lines are holes to srec_cat: they are filled with FFh as the EPROM has them.
    ASSERT_EQ(Run("ours.hex -intel -fill 0xFF 0 " + std::to_string(size) +
                  " -o back.bin -binary"),
              0)
        << Read("srec.err");
    // The comparison covers the length too: the fill range runs up to size, so FFh lines left out
    // at the very end come back as well.
    const std::string back = Read("back.bin");
    EXPECT_EQ(back, std::string(bin.begin(), bin.end())) << size;
  }
}

TEST_F(SrecCat, WhatSrecCatWritesGivesTheSameBinary) {
  const Bytes b32 = Pattern(32768, 3);
  const Bytes b64 = Pattern(65536, 4);
  Write("b32.bin", std::string(b32.begin(), b32.end()));
  Write("b64.bin", std::string(b64.begin(), b64.end()));
  Write("ff.bin", std::string(32768, '\xFF'));
  // The lower-case form is made here from the finished output. Two address bytes reach FFFFh,
  // which is just enough for 64 KB without address records.
  struct Case {
    const char* name;
    std::string args;
    const Bytes* binary;
    bool lowerCase;
  } cases[] = {
      {"default records", "b32.bin -binary -o out.hex -intel", &b32, false},
      {"16-byte records, CR LF", "b64.bin -binary -o out.hex -intel -obs=16 -crlf", &b64, false},
      {"255-byte records", "b64.bin -binary -o out.hex -intel -obs=255", &b64, false},
      {"lower-case digits", "b32.bin -binary -o out.hex -intel -obs=32", &b32, true},
      {"no address records", "b64.bin -binary -o out.hex -intel --address-length=2", &b64, false},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Run(c.args), 0) << c.name << ": " << Read("srec.err");
    std::string text = Read("out.hex");
    if (c.lowerCase)
      for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const HexDecodeResult r = DecodeIntelHex(text);
    EXPECT_EQ(r.fault, HexFault::None) << c.name << " line " << r.line;
    EXPECT_TRUE(r.binary == *c.binary) << c.name << ": " << r.binary.size() << " bytes";
  }

  // All FFh given as data-less input: srec_cat writes no data record, only its end record.
  ASSERT_EQ(Run("ff.bin -binary -exclude 0 0x8000 -o empty.hex -intel"), 0) << Read("srec.err");
  const HexDecodeResult r = DecodeIntelHex(Read("empty.hex"));
  EXPECT_EQ(r.fault, HexFault::None);
  EXPECT_TRUE(r.binary == Bytes(32768, 0xFF));
}

TEST_F(SrecCat, DamagedSrecCatOutputIsRefused) {
  const Bytes bin = Pattern(32768, 5);
  Write("b.bin", std::string(bin.begin(), bin.end()));
  ASSERT_EQ(Run("b.bin -binary -o out.hex -intel"), 0);
  const std::string text = Read("out.hex");
  // Line 3 is a data record: change one data digit, then cut it short.
  std::size_t at = 0;
  for (int i = 0; i < 2; ++i) at = text.find('\n', at) + 1;
  std::string corrupted = text;
  // Index 12 is the second digit of the second data byte. It is replaced by another valid digit,
  // so only the checksum can reveal the change.
  corrupted[at + 12] = corrupted[at + 12] == '0' ? '1' : '0';
  const HexDecodeResult c = DecodeIntelHex(corrupted);
  EXPECT_EQ(c.fault, HexFault::Checksum);
  EXPECT_EQ(c.line, 3u);
  const std::string truncated = text.substr(0, at + 30) + "\n" + text.substr(text.find('\n', at) + 1);
  const HexDecodeResult t = DecodeIntelHex(truncated);
  EXPECT_EQ(t.fault, HexFault::BadRecord);
  EXPECT_EQ(t.line, 3u);
}

}  // namespace
}  // namespace promcore
