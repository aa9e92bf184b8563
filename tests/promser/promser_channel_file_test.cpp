// promser from its command line to its end on the headless screen with a channel file on drive
// C: whose companion turns option SN on, once whole and once with a channel numbered 0, one
// numbered past the 4630's channels and a torn last record: SELECT FILE, PROGRAM EPROM, READ
// EPROM, EXIT PROGRAM, and the data file afterwards byte for byte.
#include "ma1000/promser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos/clock.h"
#include "platform/dos/fatal.h"
#include "platform/dos/files.h"
#include "platform/screen/keys.h"
#include "promcore/globals.h"
#include "tests/ma1000/support/promser_fixture.h"
#include "sim/samples/golden_image.h"

namespace ma1000 {
namespace {

using promser_test::Bytes;

// A channel record of a channel file: 27 bytes, 16-bit fields low byte first. The fields from
// offset 11 on are those of a fresh record: E, W and O off, transmit on, no tone pair, upper
// sideband, S and A off.
Bytes ChannelFileRecord(std::uint16_t number, std::uint16_t rxKHz, std::uint8_t rxHund) {
  return {0x00, 0xFF, 0x00,  // lead byte, fill word
          static_cast<std::uint8_t>(number & 0xFF), static_cast<std::uint8_t>(number >> 8),
          static_cast<std::uint8_t>(rxKHz & 0xFF), static_cast<std::uint8_t>(rxKHz >> 8), rxHund,
          0xFF, 0xFF, 0xFF,  // no transmit frequency of its own
          0x00, 0x01, 0x01, 0x03, 0x01, 0x01, 0x01, 0x00, 0x03, 0x02, 0x01, 0x01, 0x01, 0x01,
          0x17, 0x01};
}

int SecondsOfDay(const dos::DateTime& t) { return t.hour * 3600 + t.minute * 60 + t.second; }

class PromserChannelFileTest : public promser_test::PromserFixture {
 protected:
  void SetUp() override {
    PromserFixture::SetUp();
    WriteFile("PROMSER.EXE", {0x4D, 0x5A});
  }
  void TearDown() override {
    dos::runProgramEndHooks();
    PromserFixture::TearDown();
  }
  int Run() {
    const std::string self = Host("PROMSER.EXE");
    const char* argv[] = {self.c_str()};
    return PromserMain(1, argv);
  }
  // Main menu: from item `from` to item `to` with Right, then Return.
  void Pick(int from, int to) {
    for (int k = from; k != to; k = k % 10 + 1) Type(scr::kbRight);
    Type(scr::kbEnter);
  }
};

TEST_F(PromserChannelFileTest, SelectFileThenProgramKeepsTheEpromsNumbersAndOnlyRealChannels) {
  const struct {
    const char* what;
    bool damaged;  // channels 0 and 100 (the 4630 has 1 to 99) and 10 bytes of a record
  } cases[] = {{"a whole file of one channel", false},
               {"channels 0 and 100 and a torn record besides", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const golden::Golden g = golden::GoldenFor(golden::k4630);
    WriteFile("eprom.dat", g.image);
    Bytes file;
    std::vector<Bytes> records = {ChannelFileRecord(42, 4000, 25)};
    if (c.damaged) records = {ChannelFileRecord(0, 3000, 0), records[0], ChannelFileRecord(100, 5000, 0)};
    for (const Bytes& r : records) file.insert(file.end(), r.begin(), r.end());
    if (c.damaged) {
      const Bytes torn = ChannelFileRecord(43, 6000, 0);
      file.insert(file.end(), torn.begin(), torn.begin() + 10);
    }
    WriteFile("SITE.30", file);
    // The EPROM's own tone pairs, option SN on.
    WriteFile("SITE.GL0", {0x05, 0x40, 0x07, 0x66, 0x04, 0xEE, 0x07, 0x66, 0xFF, 0xFF, 0xFF,
                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00});

    Type(scr::kbEnter);  // banner
    Type(scr::kbRight);  // 4630
    Type(scr::kbEnter);
    Type(scr::kbEnter);  // SELECT FILE
    At([this] {
      EXPECT_EQ(WindowText(15, 12, 36), " Display 4630 files only (Y/N) ? (Y)") << ScreenDump();
    });
    TypeText("y");
    Type(scr::kbEnter);  // past the load warning
    Type(scr::kbEnter);  // SITE, the only file
    if (c.damaged) {
      At([this] {
        EXPECT_EQ(WindowText(4, 10, 60),
                  " The file SITE.30 holds 2 channels numbered outside 1 to 99,")
            << ScreenDump();
      });
      Type(scr::kbEnter);
      At([this] {
        EXPECT_EQ(WindowText(2, 12, 22), " Read past end of file") << ScreenDump();
        EXPECT_EQ(WindowText(2, 13, 9), " SITE.30 ");
      });
      Type(scr::kbEnter);
    }
    dos::DateTime before, after;
    At([&] {
      EXPECT_EQ(WindowText(1, 1, 16), "SELECT FUNCTION ") << ScreenDump();
      before = dos::clock().now();
    });
    Pick(3, 4);  // PROGRAM EPROM (the load leaves the highlight on READ EPROM)
    At([&] {
      EXPECT_EQ(WindowText(10, 11, 36), "Programming Completed Successfully !") << ScreenDump();
      after = dos::clock().now();
    });
    TypeText("\r");
    Pick(4, 3);  // READ EPROM: the EPROM Information shows the EPROM's own numbers
    At([this] {
      EXPECT_EQ(WindowText(10, 11, 39), std::string("Order Number     : ") + golden::kGoldenOrder)
          << ScreenDump();
      EXPECT_EQ(WindowText(10, 12, 29), std::string("Serial Number    : ") + golden::kGoldenSerial);
      EXPECT_EQ(WindowText(10, 13, 22), "No. of Channels  :   7");  // six and channel 42
    });
    TypeText("k");
    Pick(3, 10);  // EXIT PROGRAM
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(keys_->pending(), 0u);

    // The data file: the golden image, then channel 42 alone, a general record with the
    // EPROM's order and serial number and option SN on, the stamp, the end record and the
    // filler.
    const Bytes now = ReadFile("eprom.dat");
    ASSERT_EQ(now.size(), g.image.size());
    golden::AppendedRecords want{g.image, g.endOfChain, g.lastHeader};
    golden::Channel c42{.number = 42,
                        .rxKHz = 4000,
                        .rxHund = 25,
                        .flagF = golden::FlagF(golden::k4630, true, true),
                        .optA = golden::OptionA(3, true, 3, true, false, true),
                        .optB = golden::OptionB(true, true, true, true)};
    const auto item = golden::ChannelItem(golden::k4630, c42);
    want.Record(1, golden::kChannelSizeAt, 1, Bytes(item.begin(), item.end()));
    want.Record(2, golden::kGeneralSizeAt, 1,
                golden::GeneralItem(golden::k4630, golden::kGoldenOrder, golden::kGoldenSerial, 0x7A));
    // The third slot of the history record: the stamp of this run, taken between the two
    // looks at the clock.
    const std::size_t slot = g.historyAt + 6u + 2u * golden::kHistorySlotSize;
    want.img[g.historyAt + 5u] = static_cast<std::uint8_t>(want.img[g.historyAt + 5u] << 1);
    const Bytes stamp(now.begin() + static_cast<long>(slot),
                      now.begin() + static_cast<long>(slot + 5));
    bool stampInWindow = false;
    for (int t = SecondsOfDay(before); t <= SecondsOfDay(after); ++t) {
      const auto p = golden::PackStamp(
          {before.year, before.month, before.day, t / 3600, t / 60 % 60, t % 60});
      stampInWindow = stampInWindow || Bytes(p.begin(), p.end()) == stamp;
    }
    EXPECT_TRUE(stampInWindow);
    std::copy(stamp.begin(), stamp.end(), want.img.begin() + static_cast<long>(slot));
    want.End();
    golden::SealAt(want.img, static_cast<std::uint16_t>(slot + 5), golden::ModelId(golden::k4630));
    for (std::size_t i = 0; i < want.img.size(); ++i) ASSERT_EQ(now[i], want.img[i]) << "byte " << i;
  }
}

}  // namespace
}  // namespace ma1000
