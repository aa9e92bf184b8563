// PRINT CHANNELS: the pieces of a channel line, "isoprint.prn" byte for byte (header, tone
// lines, one and two columns, pages of long lists), the entry of order and serial numbers,
// the printer check with its SELECT ACTION menu, and the copy to a DOS_LPT1 file.
#include "promcore/print_channels.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos/files.h"
#include "platform/printer/printer.h"
#include "platform/screen/keys.h"
#include "promcore/channel_list.h"
#include "promcore/globals.h"
#include "promcore/image_decode.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"
#include "tests/promcore/support/drives_fixture.h"

namespace promcore {
namespace {

using promcore_test::DrivesFixture;

// Used for both the expected text and the searches; it is two bytes long, which is why the tone
// line test steps over it with + 2.
const std::string kCrLf = "\r\n";
// Each half is 40 characters, a 39-character entry and the blank after it, so the whole line is
// exactly 80 wide and CopyPrintFile, which cuts at 80, leaves it whole.
const std::string kHeadings = "Chan TxRxFreq  RxFreq  Options Enabled  Chan TxRxFreq  RxFreq  Options Enabled  ";

// Binary mode keeps each CR and LF as written. A missing file reads as an empty string, so an
// empty result does not tell a missing file from an empty one.
std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A channel with every option off (options text of 16 blanks), receiving on rxKHz.00 and
// transmitting on the same frequency.
ChannelRecord Plain(std::uint16_t number, std::uint16_t rxKHz) {
  ChannelRecord r;
  r.ChannelNumber = number;
  r.RxKHz = rxKHz;
  r.RxHundredths = 0;
  // 0xFFFF and 0xFF stand for no transmit frequency of its own: the entry then prints the receive
  // frequency in the TxRx column and leaves the RxFreq column blank. Real values such as 4130 and
  // 5 put 4130.05 in the TxRx column and move the receive frequency to the second one.
  r.TxKHz = 0xFFFF;
  r.TxHundredths = 0xFF;
  r.TxEnabled = 1;
  // The flags are inverted: 1 turns an option off. Sideband 2 is needed as well for the options
  // text to come out blank.
  r.EmergencyOff = r.WhistleOff = r.ClarifierOff = r.TwoToneOff = r.SelcallOff = r.OptionAOff = 1;
  r.Sideband = 2;
  return r;
}

// The 39-character entry of Plain(number, rxKHz), written out from the layout.
std::string PlainEntry(int number, int rxKHz) {
  // The widths add up to 4 + 1 + 7 + 1 + 9 + 1 + 16 = 39. The fixed ".0" holds because Plain sets
  // the hundredths to 0.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%4d %5d.0 %9s %16s", number, rxKHz, "", "");
  return buffer;
}

// Sends LPT1 to a file under dirD_ and gives known values to the globals that the header prints. A
// test either calls Write and compares isoprint.prn, or queues keys, runs PrintChannels and
// compares the LPT1 file.
class PrintChannelsTest : public DrivesFixture {
 protected:
  void SetUp() override {
    DrivesFixture::SetUp();
    RadioType = 3;
    EpromIdText = "PC384ABCDEF";
    EpromVersion = "V3.01A";
    OptionSN = false;
    // With all of these false the order code suffix is "-2XX", which Header() has built in
    // together with the 4633 of type 3.
    OptionH = OrderCodeFlagA = OrderCodeFlagB = OrderCodeFlagC = OrderCodeFlagD = false;
    TwoTonePairs = {1344, 1894, 1262, 1894, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    ConfigChanged = false;
    OrderNumber.clear();
    SerialNumber.clear();
    lpt1Path_ = dirD_ + "/lpt1.out";
    const char* old = std::getenv("DOS_LPT1");
    hadLpt1_ = old != nullptr;
    // Copied before the setenv below, which may invalidate the pointer from getenv. hadLpt1_ is
    // kept apart so that TearDown can unset a variable that was not there instead of leaving it
    // empty.
    if (hadLpt1_) oldLpt1_ = old;
    ::setenv("DOS_LPT1", lpt1Path_.c_str(), 1);
    // Follows each change of DOS_LPT1, so that a port set up under the earlier value does not stay
    // in use.
    lpt::resetPrinterPorts();
  }
  void TearDown() override {
    // A test may have put a local printer object on port 0. That object is gone by now, so the
    // port must drop its pointer before the reset below.
    lpt::setPrinterDevice(0, nullptr);
    if (hadLpt1_) ::setenv("DOS_LPT1", oldLpt1_.c_str(), 1); else ::unsetenv("DOS_LPT1");
    lpt::resetPrinterPorts();
    DrivesFixture::TearDown();
  }
  void Add(const ChannelRecord& r) {
    ChannelNode* last = WorkingList;
    while (last->Next != nullptr) last = last->Next;
    // InsertChannelNode moves last on to the new node, so the next line fills the new channel and
    // not the one before it. On an empty list last is the head node, which does not count as a
    // channel.
    InsertChannelNode(last, 1);
    last->Record = r;
  }
  void AddPlain(int count) {
    // Channel n receives on 2000 + n kHz, so its expected text is PlainEntry(n, 2000 + n).
    // Numbering starts at 1 on each call, whatever the list already holds.
    for (int n = 1; n <= count; ++n) Add(Plain(std::uint16_t(n), std::uint16_t(2000 + n)));
  }
  std::string Written() { return Slurp(HostC("isoprint.prn")); }
  // Writes the file without the key entry and the printer check. The numbers must come padded to
  // 20 and 10 characters, as PrintChannels stores them.
  void Write(const std::string& order = std::string(20, ' '), const std::string& serial = std::string(10, ' ')) {
    WritePrintFile(WorkingList, CountChannelNodes(WorkingList), order, serial);
  }

  // The header of a 4633 (suffix "-2XX") with blank order and serial numbers, down to and
  // with the headings; the two tone lines as given.
  std::string Header(const std::string& tone1, const std::string& tone2, const std::string& order = std::string(20, ' '),
                     const std::string& serial = std::string(10, ' ')) {
    // The id is cut to its first 8 characters before the suffix, PC384ABCDEF to PC384ABC, and
    // "V3.01A" gives the issue text "3.01  ".
    return kCrLf + "HALVO 4633 - OPTION 384PC EPROM PROGRAMMER     Selective call option" + kCrLf +
           std::string(13, ' ') + "PC384ABC-2XX Iss 3.01  " + "           Self ident:" + kCrLf +
           "Tcvr Serial No : " + serial + "                    Called Address:" + kCrLf +
           "Order Number   : " + order + kCrLf + tone1 + kCrLf + tone2 + kCrLf + kHeadings + kCrLf;
  }
  // A tone line with nothing to show is still written, as 61 blanks.
  const std::string kNoTones1 = std::string(61, ' ');
  const std::string kNoTones2 = std::string(61, ' ');
  // Also follows the form feed that ends the last page of a long list, so such a file ends in two
  // form feeds.
  const std::string kEnd = "\f" + kCrLf;

  std::string lpt1Path_;
  bool hadLpt1_ = false;
  std::string oldLpt1_;
};

// The result is 8 characters: kHz right-aligned in 5, the point, and two places for the
// hundredths. A zero in the last place becomes a blank, so 50 prints "5 " and 0 prints "0 ", while
// 5 prints "05".
TEST(PrintPieces, FrequencyColumn) {
  const struct { std::uint16_t kHz; std::uint8_t h; const char* text; } cases[] = {
      {12345, 50, "12345.5 "}, {2182, 0, " 2182.0 "}, {2182, 5, " 2182.05"},
      {4125, 10, " 4125.1 "},  {8291, 37, " 8291.37"}, {100, 99, "  100.99"},
  };
  for (const auto& c : cases) EXPECT_EQ(PrintFrequency(c.kHz, c.h), c.text);
}

// In these cases the first "0" decides: in place 4 or later it ends the text, in place 2 or 3 the
// text stays whole, later zeros included. "V12 3405X" gives "12 3405", without the blank "123405",
// and the 0 in place 5 leaves "1234". "10000" has its first 0 in place 2 and is kept. The result
// is padded to 6.
TEST(PrintPieces, IssueText) {
  const struct { const char* version; const char* issue; } cases[] = {
      {"V3.01A", "3.01  "},   // between the V and the last character; a "0" in place 3 stays
      {"V3.10 X", "3.1   "},  // a "0" in place 4 cuts the text there
      {"ISS 2", "ISS2  "},    // no V: all of it, without blanks
      {"V", "      "},
      {"AV10000Z", "10000 "},
      {"V12 3405X", "1234  "},
      {"", "      "},
  };
  for (const auto& c : cases) EXPECT_EQ(IssueText(c.version), c.issue) << c.version;
}

TEST(PrintPieces, ChannelEntry) {
  ChannelRecord r = Plain(7, 4125);
  r.RxHundredths = 50;
  EXPECT_EQ(PrintChannelEntry(r), "   7  4125.5           " + std::string(16, ' '));
  r.TxKHz = 4130;
  r.TxHundredths = 5;
  EXPECT_EQ(PrintChannelEntry(r), "   7  4130.05  4125.5  " + std::string(16, ' '));
  // INHIBIT replaces the transmit frequency although 4130.05 is still in the record.
  r.TxEnabled = 0;
  EXPECT_EQ(PrintChannelEntry(r), "   7  INHIBIT  4125.5  " + std::string(16, ' '));
  r = Plain(501, 29999);
  r.OptionAOff = r.EmergencyOff = r.SelcallOff = r.ClarifierOff = r.WhistleOff = r.TwoToneOff = 0;
  r.Sideband = 0;
  // Tone pairs count backwards: pair 3 prints as T1 and pair 0 as T4.
  r.TonePair = 3;
  EXPECT_EQ(PrintChannelEntry(r), " 501 29999.0           AE LU S O W T1  ");
  EXPECT_EQ(PrintChannelEntry(r).size(), 39u);
}

// The notice is 40 characters, the width of one column with its blank, and takes the place of the
// channel lines; the headings above it are still printed.
TEST_F(PrintChannelsTest, EmptyListHeaderByteForByte) {
  Write();
  EXPECT_EQ(Written(), Header(kNoTones1, kNoTones2) + "****     NO CHANNELS ENTERED      ****  " + kCrLf + kEnd);
}

// Here the id prints without an order code suffix, and "4630S-" uses the place that the blank has
// in "4633 -". OptionSN adds its text to the order number line.
TEST_F(PrintChannelsTest, HeaderOfA32KModelWithOptionSnAndNumbers) {
  RadioType = 1;
  OptionSN = true;
  EpromIdText = "ID42";
  EpromVersion = "V2.5 B";
  Write("ORDER-1             ", "SER99     ");
  const std::string expected =
      kCrLf + "HALVO 4630S- OPTION 384PC EPROM PROGRAMMER     Selective call option" + kCrLf +
      std::string(13, ' ') + "ID42 Iss 2.5   " + "               Self ident:" + kCrLf +
      "Tcvr Serial No : SER99                         Called Address:" + kCrLf +
      "Order Number   : ORDER-1                       SN: Enabled" + kCrLf + kNoTones1 + kCrLf + kNoTones2 + kCrLf +
      kHeadings + kCrLf + "****     NO CHANNELS ENTERED      ****  " + kCrLf + kEnd;
  EXPECT_EQ(Written(), expected);
}

TEST_F(PrintChannelsTest, ToneLinesShowThePairsInUse) {
  ChannelRecord t1 = Plain(1, 2001);
  t1.TwoToneOff = 0;
  t1.TonePair = 3;
  std::string t1Options(16, ' ');
  t1Options[12] = 'T';
  t1Options[13] = '1';
  // Only T1 in use: its text without the two trailing blanks, from column 48; the second line
  // holds only blanks.
  Add(t1);
  Write();
  // A left-hand entry keeps its separating blank even when nothing stands to its right.
  const std::string entry1 = "   1  2001.0           " + t1Options;
  EXPECT_EQ(Written(), Header(std::string(47, ' ') + "T1: 880/1240 Hz", kNoTones2) + entry1 + " " + kCrLf + kEnd);

  // T1 to T4 in use, T4 without tones: T1 keeps its blanks before T3, T2 loses them.
  TwoTonePairs = {1344, 1894, 1262, 1894, 1000, 2000, 0xFFFF, 0xFFFF};
  // Channels 3, 4 and 5 get pairs 2, 1 and 0, which are T2, T3 and T4. The tone words run inverse
  // to the frequency and the second one prints first: 1000 and 2000 come out as 833/1666. T4 holds
  // 0xFFFF twice and is left out although a channel uses it.
  for (std::uint8_t pair : {2, 1, 0}) {
    ChannelRecord r = Plain(std::uint16_t(5 - pair), 2000);
    r.TwoToneOff = 0;
    r.TonePair = pair;
    Add(r);
  }
  Write();
  const std::string text = Written();
  // The tone lines have no fixed text to search for, so they are found as the two lines after the
  // order number.
  const std::size_t line6 = text.find(kCrLf, text.find("Order Number")) + 2;
  const std::size_t line7 = text.find(kCrLf, line6) + 2;
  EXPECT_EQ(text.substr(line6, text.find(kCrLf, line6) - line6),
            std::string(47, ' ') + "T1: 880/1240  T3: 833/1666 Hz");
  EXPECT_EQ(text.substr(line7, text.find(kCrLf, line7) - line7), std::string(47, ' ') + "T2: 880/1320 Hz");
}

// Up to row 20 the list runs down the left column, and channel n + 20 then goes beside channel n.
// A line with a single blank follows each tenth row.
TEST_F(PrintChannelsTest, TwentyChannelsInOneColumnAndTheTwentyFirstBesideTheFirst) {
  AddPlain(20);
  Write();
  std::string body;
  for (int n = 1; n <= 20; ++n) {
    body += PlainEntry(n, 2000 + n) + " " + kCrLf;
    if (n % 10 == 0) body += " " + kCrLf;
  }
  EXPECT_EQ(Written(), Header(kNoTones1, kNoTones2) + body + kEnd);

  Add(Plain(21, 2021));
  Write();
  body.clear();
  for (int n = 1; n <= 20; ++n) {
    body += PlainEntry(n, 2000 + n) + " " + (n == 1 ? PlainEntry(21, 2021) : "") + kCrLf;
    if (n % 10 == 0) body += " " + kCrLf;
  }
  EXPECT_EQ(Written(), Header(kNoTones1, kNoTones2) + body + kEnd);
}

TEST_F(PrintChannelsTest, FortyFiveChannels) {
  AddPlain(45);
  Write();
  std::string body;
  for (int n = 1; n <= 20; ++n) {
    body += PlainEntry(n, 2000 + n) + " " + PlainEntry(n + 20, 2020 + n);
    // Two more line feeds, the first with a CR, follow row 20 when it has a right-hand entry, here
    // channel 40. With 21 channels that place is empty and they are absent.
    if (n == 20) body += "\r\n\n";
    body += kCrLf;
    if (n % 10 == 0) body += " " + kCrLf;
  }
  for (int n = 41; n <= 45; ++n) body += PlainEntry(n, 2000 + n) + " " + kCrLf;
  EXPECT_EQ(Written(), Header(kNoTones1, kNoTones2) + body + kEnd);
}

TEST_F(PrintChannelsTest, SeventyFiveChannelsUseBothColumnsTwice) {
  AddPlain(75);
  Write();
  std::string body;
  for (int n = 1; n <= 20; ++n) {
    body += PlainEntry(n, 2000 + n) + " " + PlainEntry(n + 20, 2020 + n);
    if (n == 20) body += "\r\n\n";
    body += kCrLf;
    if (n % 10 == 0) body += " " + kCrLf;
  }
  // The second block has 30 rows, so the right-hand partner is now n + 30: 41 stands beside 71,
  // and 45 beside 75, the last.
  for (int n = 41; n <= 70; ++n) {
    body += PlainEntry(n, 2000 + n) + " ";
    if (n + 30 <= 75) body += PlainEntry(n + 30, 2030 + n);
    body += kCrLf;
    if ((n - 20) % 10 == 0) body += " " + kCrLf;
  }
  EXPECT_EQ(Written(), Header(kNoTones1, kNoTones2) + body + kEnd);
}

TEST_F(PrintChannelsTest, LongListsPrintInPages) {
  AddPlain(100);
  Write();
  // One page has 40 rows, with channel first + 40 + i beside first + i for the first rightCount
  // rows. The line after each tenth row is empty here, without the blank of the shorter layouts.
  auto page = [](int first, int rightCount) {
    std::string s;
    for (int i = 0; i < 40; ++i) {
      s += PlainEntry(first + i, 2000 + first + i) + " ";
      if (i < rightCount) s += PlainEntry(first + 40 + i, 2040 + first + i);
      s += kCrLf;
      if ((i + 1) % 10 == 0) s += kCrLf;
    }
    return s;
  };
  std::string body = page(1, 40) + "\r\f" + kHeadings + kCrLf + kCrLf;
  // The last page holds 20 channels in the left column alone: no blank after an entry, no empty
  // line after ten, and no line end after channel 100, because the page's own CR and form feed
  // follow.
  for (int n = 81; n <= 100; ++n) body += PlainEntry(n, 2000 + n) + (n < 100 ? kCrLf : "");
  body += "\r\f";
  EXPECT_EQ(Written(), Header(kNoTones1, kNoTones2) + body + kEnd);

  // 150: a full page, then a last page of 70 with 30 in its right column.
  AddPlain(0);
  // The list still holds channels 1 to 100, and AddPlain would number from 1 again.
  for (int n = 101; n <= 150; ++n) Add(Plain(std::uint16_t(n), std::uint16_t(2000 + n)));
  Write();
  body = page(1, 40) + "\r\f" + kHeadings + kCrLf + kCrLf + page(81, 30) + "\r\f";
  EXPECT_EQ(Written(), Header(kNoTones1, kNoTones2) + body + kEnd);
}

// A line ends at its CR, and an LF right after the CR goes with it. Any other LF is text, so
// "\n\r\n" stays an extra line feed and "a\nb" is one line. Each line is sent with CR and LF, even
// "b", which had a CR alone, and "tail", which had neither.
TEST_F(PrintChannelsTest, CopyTakesLinesAtTheirCrAndCutsThemAt80) {
  {
    // The inner block closes the stream, so the bytes are in the file before CopyPrintFile reads
    // it.
    std::ofstream f(HostC("isoprint.prn"), std::ios::binary);
    f << "one\r\n" << std::string(85, 'x') << "\r\n" << "\n\r\n" << "a\nb\r" << "\f\r\n" << "tail";
  }
  CopyPrintFile();
  EXPECT_EQ(Slurp(lpt1Path_), "one\r\n" + std::string(80, 'x') + "\r\n\n\r\na\nb\r\n\f\r\ntail\r\n");
}

TEST_F(PrintChannelsTest, APrinterThatFailsDuringTheCopyEndsTheProgram) {
  // The child dies at the fork; the test's own TearDown then removes the scratch drives (a
  // re-run of the whole test in the child would leave its own behind).
  GTEST_FLAG_SET(death_test_style, "fast");
  {
    std::ofstream f(HostC("isoprint.prn"), std::ios::binary);
    f << "line\r\n";
  }
  ::setenv("DOS_LPT1", "/dev/full", 1);
  lpt::resetPrinterPorts();
  EXPECT_EXIT(CopyPrintFile(), [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; },
              "160");
}

// ---- The whole operation by keys ----------------------------------------------------------

class NotReadyPrinter final : public lpt::PrinterDevice {
 public:
  std::uint8_t initialize() override { return status(); }
  std::uint8_t printChar(std::uint8_t) override { return status(); }
  std::uint8_t status() override {
    // initialize and printChar come through here too, so each of them counts as a look. With
    // readyAfter at 2, looks 1 and 2 report state and the third is ready.
    ++looks;
    return looks > readyAfter ? lpt::kReady : state;
  }
  std::uint8_t state = lpt::kSelected;  // on line but busy
  int looks = 0;
  int readyAfter = 1000000;
};

// The keys and checks are queued first, and PrintChannels then meets them in this order. The entry
// goes from "ab1" to "ab", to 19 characters with the z's, to 20 with "q", and "r" then replaces
// "q". The screen shows the letters as typed; the stored numbers are in capitals and padded.
TEST_F(PrintChannelsTest, OrderAndSerialThenThePrintoutOnLpt1) {
  AddPlain(2);
  At([&] {
    EXPECT_EQ(WindowText(1, 1, 15), " PRINT CHANNELS");
    EXPECT_EQ(WindowText(1, 2, 43), " Enter Numbers or Letters, ESCape to EXIT. ");
    EXPECT_EQ(WindowText(1, 4, 18), "Enter Order No.:  ");
  });
  Type(scr::kbBack);  // nothing to take back
  TypeText("ab-1/");  // "-" and "/" are not taken
  Type(scr::kbBack);   // takes the "1" back
  TypeText(std::string(17, 'z'));
  TypeText("qr");  // the 20th character, then a 21st that replaces it
  TypeText(" #");  // not taken
  At([&] { EXPECT_EQ(WindowText(19, 4, 21), "ab" + std::string(17, 'z') + "r "); });
  Type(scr::kbEnter);
  At([&] { EXPECT_EQ(WindowText(1, 4, 18), "Enter Serial No.: "); });
  TypeText("s12");
  Type(scr::kbEnter);
  PrintChannels(WorkingList);
  const std::string order = "AB" + std::string(17, 'Z') + "R";
  EXPECT_EQ(OrderNumber, order);
  EXPECT_EQ(SerialNumber, "S12       ");
  EXPECT_TRUE(ConfigChanged);
  // The print file is only a step on the way to the printer and is gone once it has been copied.
  EXPECT_FALSE(dos::fileExists("ISOPRINT.PRN"));
  std::string body = PlainEntry(1, 2001) + " " + kCrLf + PlainEntry(2, 2002) + " " + kCrLf;
  EXPECT_EQ(Slurp(lpt1Path_), Header(kNoTones1, kNoTones2, order, "S12       ") + body + kEnd);
}

TEST_F(PrintChannelsTest, EmptyEntriesBlankTheNumbersWithoutMarkingAChange) {
  OrderNumber = "OLD";
  SerialNumber = "OLD";
  Type(scr::kbEnter);
  Type(scr::kbEnter);
  PrintChannels(WorkingList);
  EXPECT_EQ(OrderNumber, std::string(20, ' '));
  EXPECT_EQ(SerialNumber, std::string(10, ' '));
  // The old numbers are replaced by blanks, yet the change mark stays off because no character was
  // typed.
  EXPECT_FALSE(ConfigChanged);
  EXPECT_FALSE(Slurp(lpt1Path_).empty());
}

TEST_F(PrintChannelsTest, EscapeInEitherEntryPrintsNothing) {
  TypeText("12");
  Type(scr::kbEsc);
  PrintChannels(WorkingList);
  // Typing sets the change mark at once, so it stays on after Esc although the number itself is
  // not stored.
  EXPECT_TRUE(ConfigChanged);
  EXPECT_EQ(OrderNumber, "");
  ConfigChanged = false;
  Type(scr::kbEnter);
  Type(scr::kbEsc);
  PrintChannels(WorkingList);
  EXPECT_FALSE(ConfigChanged);
  // The order number is stored as soon as its own entry ends, so Esc in the serial number does not
  // undo it.
  EXPECT_EQ(OrderNumber, std::string(20, ' '));
  EXPECT_EQ(SerialNumber, "");
  EXPECT_EQ(Slurp(lpt1Path_), "");
  EXPECT_FALSE(dos::fileExists("ISOPRINT.PRN"));
}

TEST_F(PrintChannelsTest, PrinterNotReadyOffersToTryAgainOrAbort) {
  // The port is set back before the lambda returns, because busy ends with it.
  EXPECT_FALSE([] { NotReadyPrinter busy; lpt::setPrinterDevice(0, &busy); const bool r = PrinterReady(); lpt::setPrinterDevice(0, nullptr); return r; }());
  NotReadyPrinter printer;
  lpt::setPrinterDevice(0, &printer);
  At([&] {
    EXPECT_EQ(WindowText(1, 4, 37), "The printer is either disconnected or");
    EXPECT_EQ(WindowText(1, 5, 24), "offline or out of paper.");
    EXPECT_EQ(WindowText(1, 6, 34), "Rectify the situation if possible.");
  });
  TypeText("x");  // only Return goes on
  Type(scr::kbEnter);
  At([&] {
    EXPECT_EQ(WindowText(1, 1, 16), "SELECT ACTION   ");
    EXPECT_EQ(WindowText(1, 4, 18), " [ PRINT AGAIN   ]");
    EXPECT_EQ(WindowText(21, 4, 18), " [ ABORT PRINT   ]");
  });
  Type(scr::kbEnter);  // PRINT AGAIN: still not ready, the menu again
  // A failed PRINT AGAIN returns straight to the menu, without the message and its Return, so the
  // next keys already belong to the menu.
  Type(scr::kbRight);
  Type(scr::kbEnter);  // ABORT PRINT
  bool abort = false;
  SelectPrintAction(abort);
  EXPECT_TRUE(abort);

  // Esc also aborts, and PRINT CHANNELS then asks nothing.
  Type(scr::kbEnter);
  Type(scr::kbEsc);
  PrintChannels(WorkingList);
  EXPECT_EQ(OrderNumber, "");
  EXPECT_FALSE(std::ifstream(lpt1Path_).good());

  // The printer comes ready while the menu is up: PRINT AGAIN, the good news, then printing.
  printer.looks = 0;
  printer.readyAfter = 2;  // the look after the first PRINT AGAIN
  Type(scr::kbEnter);
  Type(scr::kbEnter);  // PRINT AGAIN
  At([&] {
    EXPECT_EQ(WindowText(1, 4, 19), "The printer Ok now.");
    EXPECT_EQ(WindowText(1, 5, 25), "Printing will occur next.");
  });
  Type(scr::kbEnter);
  // Starts as true, so that false at the end shows the call has cleared it.
  abort = true;
  SelectPrintAction(abort);
  EXPECT_FALSE(abort);
}

}  // namespace
}  // namespace promcore
