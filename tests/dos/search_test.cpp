#include "platform/dos/search.h"

#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <vector>

#include "platform/dos/clock.h"
#include "platform/dos/errors.h"
#include "tests/dos/dos_fixture.h"

namespace {

using dostest::DriveFixture;

class Search : public DriveFixture {
 protected:
  void SetUp() override {
    DriveFixture::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // files would be put on a fixture that is not ready.
    if (HasFatalFailure()) return;
    dir("c/Data");
    put("c/Data/boat.kvm", "hello");
    put("c/Data/Sail.KVM");
    put("c/Data/ro.kvm", "", 0444);
    // This name, two.dots, x.kvmx, .hidden and the one with a space break the eight-plus-three
    // form, so no listing below may show them.
    put("c/Data/longfilename.kvm");
    put("c/Data/two.dots.kvm");
    put("c/Data/x.kvmx");
    put("c/Data/.hidden");
    put("c/Data/with space.kvm");
    put("c/Data/noext");
    put("c/Data/PROMFILE.30");
    put("c/Data/promfile.gl0");
    // Both names become DUP.TXT in upper case, and the listings expect that name once.
    put("c/Data/dup.txt");
    put("c/Data/DUP.TXT");
    put("c/Data/SOWRK.$$$");
    dir("c/Data/sub.kvm");
  }

  // Every name found, in order, as "NAME:attr".
  std::vector<std::string> list(const std::string& pattern, std::uint8_t mask, int* first = nullptr) {
    std::vector<std::string> out;
    dos::SearchRec rec;
    int e = dos::findFirst(pattern, mask, rec);
    // An error and an empty result both give an empty list, so the first code is handed out to
    // tell them apart.
    if (first) *first = e;
    if (e != 0) return out;
    while (e == 0) {
      char attr[8];
      std::snprintf(attr, sizeof attr, "%02X", rec.attr);
      out.push_back(rec.name + ":" + attr);
      e = dos::findNext(rec);
    }
    EXPECT_EQ(e, dos::kErrNoMoreFiles);
    return out;
  }
};

TEST_F(Search, ListsEightDotThreeNamesUpperCasedByPatternAndMask) {
  using V = std::vector<std::string>;
  // The mask adds directories but does not hide read-only files: RO.KVM shows with mask 0 although
  // its attribute is 21, while SUB.KVM needs faDirectory. A pattern without a dot has a blank
  // extension, so * alone finds only NOEXT.
  struct Case {
    const char* pattern;
    std::uint8_t mask;
    V names;
  } cases[] = {
      {"C:\\DATA\\*.KVM", 0x21, V{"BOAT.KVM:20", "RO.KVM:21", "SAIL.KVM:20"}},
      {"\\data\\*.kvm", dos::faDirectory, V{"BOAT.KVM:20", "RO.KVM:21", "SAIL.KVM:20", "SUB.KVM:10"}},
      {"DATA\\*.*", 0, V{"BOAT.KVM:20", "DUP.TXT:20", "NOEXT:20", "PROMFILE.30:20", "PROMFILE.GL0:20", "RO.KVM:21",
                         "SAIL.KVM:20", "SOWRK.$$$:20"}},
      {"DATA\\*", 0, V{"NOEXT:20"}},
      {"DATA\\PROMFILE.*", 0, V{"PROMFILE.30:20", "PROMFILE.GL0:20"}},
      {"DATA\\promfile.3?", 0, V{"PROMFILE.30:20"}},
      {"DATA\\????.KVM", 0, V{"BOAT.KVM:20", "RO.KVM:21", "SAIL.KVM:20"}},  // ? also matches the padding
      {"DATA\\?.KVM", 0, V{}},
      {"DATA\\B*.*", 0, V{"BOAT.KVM:20"}},
      {"DATA\\BOAT.KVM", 0, V{"BOAT.KVM:20"}},
      {"DATA\\*.*", dos::faVolumeID, V{}},
      {"DATA\\*.*", dos::faDirectory, V{".:10", "..:10", "BOAT.KVM:20", "DUP.TXT:20", "NOEXT:20", "PROMFILE.30:20",
                                        "PROMFILE.GL0:20", "RO.KVM:21", "SAIL.KVM:20", "SOWRK.$$$:20", "SUB.KVM:10"}},
      {"C:\\*.*", dos::faDirectory, V{"DATA:10"}},  // the root has no "." and ".."
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " mask " + std::to_string(c.mask));
    EXPECT_EQ(list(c.pattern, c.mask), c.names);
  }
}

TEST_F(Search, ReportsMissingDirectoriesAndEmptyResults) {
  int first = -1;
  list("C:\\NOPE\\*.*", 0, &first);
  EXPECT_EQ(first, dos::kErrPathNotFound);
  list("DATA\\*.XYZ", 0, &first);
  EXPECT_EQ(first, dos::kErrNoMoreFiles);
  list("E:\\*.*", 0, &first);
  EXPECT_EQ(first, dos::kErrDriveNotReady);
  // No findFirst has filled this record, so going on from it must report the end.
  dos::SearchRec never;
  EXPECT_EQ(dos::findNext(never), dos::kErrNoMoreFiles);
}

TEST_F(Search, EntriesCarrySizeAndPackedDateAndTime) {
  std::tm tm{};
  tm.tm_year = 2003 - 1900;
  tm.tm_mon = 4;
  tm.tm_mday = 17;
  tm.tm_hour = 13;
  tm.tm_min = 45;
  tm.tm_sec = 31;
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  utimbuf times{t, t};
  ASSERT_EQ(::utime((c_ + "/Data/boat.kvm").c_str(), &times), 0);
  dos::SearchRec rec;
  ASSERT_EQ(dos::findFirst("DATA\\BOAT.KVM", 0, rec), 0);
  EXPECT_EQ(rec.size, 5u);
  // Years count from 1980, so 2003 gives 23, and tm_mon 4 is May, month 5: 11776 + 160 + 17 =
  // 11953. Below, 31 seconds become 15 units and the odd second is lost.
  EXPECT_EQ(rec.date, (23 << 9) | (5 << 5) | 17);
  EXPECT_EQ(rec.time, (13 << 11) | (45 << 5) | 15);  // two-second units
}

TEST(SearchNames, EightDotThreeAndPatterns) {
  struct Case {
    const char* name;
    bool fits;
  } names[] = {{"BOAT.KVM", true}, {"a", true}, {"ABCDEFGH.IJK", true}, {"SOWRK.$$$", true},
               {"SERIAL.K-m", true}, {"ABCDEFGHI", false}, {"A.KVMX", false}, {"A.B.C", false},
               {".profile", false}, {"A.", false}, {"", false}, {"a b", false}, {"ihexxtemp.tmp", false},
               {"CAF\x82.KVM", true}};  // code page 437 letters are letters of a name
  for (const auto& c : names) EXPECT_EQ(dos::fitsEightDotThree(c.name), c.fits) << c.name;

  EXPECT_EQ(dos::toFcbName("ab.c"), "AB      C  ");
  EXPECT_EQ(dos::toFcbName("*.*"), "???????????");
  EXPECT_EQ(dos::toFcbName("PROM*.3*"), "PROM????3??");
  EXPECT_TRUE(dos::matchesPattern("*.kvm", "boat.KVM"));
  EXPECT_FALSE(dos::matchesPattern("*.kvm", "boat"));
  EXPECT_TRUE(dos::matchesPattern("*", "NOEXT"));
  EXPECT_FALSE(dos::matchesPattern("*", "A.B"));
}

TEST_F(Search, FcbSearchOnADrivesCurrentDirectory) {
  dir("d/CHANS");
  put("d/CHANS/first.30", std::string(27, 'x'));
  put("d/CHANS/SECOND.30S");
  put("d/CHANS/third.33");
  put("d/CHANS/first.gl0");
  put("d/CHANS/conf.gcf");
  dir("d/CHANS/dir.30");
  // The control block carries a drive but no path, so the search runs in that drive's current
  // directory, which must be set first.
  ASSERT_EQ(dos::changeDirectory("D:\\CHANS"), 0);

  auto run = [](std::uint8_t drive, const char* name8, const char* ext3, std::vector<std::string>* raw = nullptr) {
    dos::Fcb fcb{};
    fcb[0] = drive;
    for (int i = 0; i < 8; ++i) fcb[1 + i] = static_cast<std::uint8_t>(name8[i]);
    for (int i = 0; i < 3; ++i) fcb[9 + i] = static_cast<std::uint8_t>(ext3[i]);
    dos::FcbSearch s;
    dos::Fcb dta{};
    std::vector<std::string> out;
    for (std::uint8_t al = s.findFirst(fcb, dta); al == 0; al = s.findNext(dta)) {
      out.emplace_back(reinterpret_cast<const char*>(&dta[1]), 11);
      if (raw) raw->emplace_back(reinterpret_cast<const char*>(dta.data()), dta.size());
    }
    return out;
  };
  using V = std::vector<std::string>;
  // The blank in the third place must match a blank, so SECOND.30S is left out. The directory
  // dir.30 does not show either.
  EXPECT_EQ(run(4, "????????", "30 "), (V{"FIRST   30 "}));
  EXPECT_EQ(run(4, "????????", "3??"), (V{"FIRST   30 ", "SECOND  30S", "THIRD   33 "}));
  EXPECT_EQ(run(4, "????????", "gcf"), (V{"CONF    GCF"}));  // letters match regardless of case
  EXPECT_EQ(run(4, "FIRST   ", "???"), (V{"FIRST   30 ", "FIRST   GL0"}));
  EXPECT_EQ(run(4, "????????", "XYZ"), V{});
  EXPECT_EQ(run(5, "????????", "???"), V{});  // E: is not ready
  ASSERT_EQ(dos::setCurrentDrive(4), 0);
  EXPECT_EQ(run(0, "????????", "30 "), (V{"FIRST   30 "}));  // 0 = the current drive

  std::vector<std::string> raw;
  run(4, "FIRST   ", "30 ", &raw);
  ASSERT_EQ(raw.size(), 1u);
  const auto* b = reinterpret_cast<const std::uint8_t*>(raw[0].data());
  EXPECT_EQ(b[0], 4);     // the drive, 1 = A
  EXPECT_EQ(b[12], 0x20);  // archive
  // The size is stored low byte first in bytes 29 to 32; first.30 was written with 27 bytes.
  EXPECT_EQ(b[29] | b[30] << 8 | b[31] << 16 | b[32] << 24, 27);
}

}  // namespace
