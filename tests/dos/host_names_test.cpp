// Names between the programs' code page 437 and the host's UTF-8: the conversion both ways, and
// the drive layer creating, finding, listing and showing names through it.
#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos/drives.h"
#include "platform/dos/errors.h"
#include "platform/dos/files.h"
#include "platform/dos/search.h"
#include "tests/dos/dos_fixture.h"

namespace {

using dostest::DriveFixture;

// Every byte is spelled out: code page 437 on the left, UTF-8 on the right.
struct NamePair {
  const char* dos;
  const char* host;
  const char* what;
};

const NamePair kBothWays[] = {
    {"BOAT.KVM", "BOAT.KVM", "ASCII as it is"},
    {"dir \x81", "dir \xC3\xBC", "u umlaut (81h, U+00FC)"},
    {"\x9A" "BER", "\xC3\x9C" "BER", "capital U umlaut (9Ah, U+00DC)"},
    {"STRA\xE1" "E", "STRA\xC3\x9F" "E", "sharp s (E1h, U+00DF)"},
    {"CAF\x82", "CAF\xC3\xA9", "e acute (82h, U+00E9)"},
    {"\xB0\xC9\xCD", "\xE2\x96\x91\xE2\x95\x94\xE2\x95\x90", "shade and frame characters"},
    {"\xFF", "\xC2\xA0", "FFh, the no-break space"},
    {"\xFE", "\xE2\x96\xA0", "FEh, the black square (the stand-in itself)"},
    {"A\x01" "B\x7F", "A\x01" "B\x7F", "control bytes stay bytes, not the PC's pictures"},
};

const NamePair kHostOnly[] = {
    {"\xFE.kvm", "\xE2\x82\xAC.kvm", "euro sign, not in code page 437"},
    {"\xFE\xFE", "\xE6\x97\xA5\xE6\x9C\xAC", "two CJK characters"},
    {"\xFE", "\xF0\x9F\x98\x80", "a character beyond the basic plane"},
    {"\xFE", "\xE2\x98\xBA", "the face that 01h shows: a picture, no letter"},
    {"dir \xFE", "dir \x81", "a byte that is not UTF-8 (a name made in code page 437)"},
    {"\xFE" "A", "\xC3" "A", "a cut sequence"},
    {"\xFE\xFE", "\xC0\xAF", "an overlong slash"},
    {"\xFE\xFE\xFE", "\xED\xA0\x80", "a surrogate"},
};

TEST(HostNames, ConvertBetweenCodePage437AndUtf8) {
  for (const NamePair& p : kBothWays) {
    SCOPED_TRACE(p.what);
    EXPECT_EQ(dos::hostName(p.dos), p.host);
    EXPECT_EQ(dos::dosName(p.host), p.dos);
  }
  for (const NamePair& p : kHostOnly) {
    SCOPED_TRACE(p.what);
    EXPECT_EQ(dos::dosName(p.host), p.dos);
  }
  EXPECT_EQ(dos::kNameStandIn, '\xFE');
}

TEST(HostNames, CharactersDosRefusesInANameAreOneRule) {
  for (char c : std::string("*?\"+,:;<=>[]|\x01\x1F\x7F")) EXPECT_TRUE(dos::refusedInName(c)) << int(c);
  EXPECT_TRUE(dos::refusedInName('\0'));
  for (char c : std::string("AZaz09!#$%&'()-@^_`{}~ .\x80\x81\xE1\xFE\xFF")) EXPECT_FALSE(dos::refusedInName(c)) << int(c);

  // A file name of 8.3 is held to the same rule, with no blank and no separator.
  for (const char* name : {"A B.KVM", "A\\B", "A/B", "K*.KVM", "A+B.KVM", "A;B", "A[1]", "A|B", "A<B", "A\x01" "B"})
    EXPECT_FALSE(dos::fitsEightDotThree(name)) << name;
  for (const char* name : {"B\x81RO.KVM", "\xFE.KVM", "STRA\xE1" "E.DAT"}) EXPECT_TRUE(dos::fitsEightDotThree(name)) << name;
}

using HostNameDrives = DriveFixture;

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

TEST_F(HostNameDrives, TypedNamesCreateTheirUtf8Names) {
  EXPECT_EQ(dos::makeDirectory("\\dir \x81"), 0);
  EXPECT_TRUE(hostExists("c/dir \xC3\xBC"));
  EXPECT_FALSE(hostExists("c/dir \x81"));
  dos::File f;
  ASSERT_EQ(f.create("C:\\DIR \x81\\B\x81RO.kvm"), 0);
  ASSERT_EQ(f.close(), 0);
  EXPECT_TRUE(hostExists("c/dir \xC3\xBC/B\xC3\xBCRO.kvm"));
  ASSERT_EQ(dos::writeFileAtomically("\\dir \x81\\STRA\xE1" "E.kvm", bytesOf("abc")), 0);
  EXPECT_EQ(hostRead("c/dir \xC3\xBC/STRA\xC3\x9F" "E.kvm"), "abc");

  // Renamed to another letter case of the same name: the name as typed, on the host in UTF-8.
  ASSERT_EQ(dos::renameFile("\\DIR \x81\\B\x81RO.KVM", "\\dir \x81\\b\x81ro.kvm"), 0);
  EXPECT_TRUE(hostExists("c/dir \xC3\xBC/b\xC3\xBCro.kvm"));
  EXPECT_FALSE(hostExists("c/dir \xC3\xBC/B\xC3\xBCRO.kvm"));

  // Nothing of the host ever got a code page 437 name.
  for (const std::string& d : {c_, c_ + "/dir \xC3\xBC"}) {
    DIR* dir = ::opendir(d.c_str());
    ASSERT_NE(dir, nullptr);
    while (const dirent* e = ::readdir(dir)) EXPECT_EQ(dos::hostName(dos::dosName(e->d_name)), e->d_name);
    ::closedir(dir);
  }
}

TEST_F(HostNameDrives, ExistingUtf8NamesAreFoundAndShownInCodePage437) {
  dir("c/x-\xC3\xBC");
  put("c/x-\xC3\xBC/b\xC3\xBCro.kvm", "data");
  dos::ResolvedPath r;
  ASSERT_EQ(dos::resolvePath("\\X-\x81", r), 0);
  EXPECT_TRUE(r.exists);
  EXPECT_EQ(r.host, c_ + "/x-\xC3\xBC");
  EXPECT_TRUE(dos::fileExists("C:\\x-\x81\\B\x81RO.KVM"));
  EXPECT_EQ(dos::makeDirectory("\\X-\x81"), dos::kErrAccessDenied);  // there already

  ASSERT_EQ(dos::changeDirectory("\\x-\x81"), 0);
  EXPECT_EQ(processCwd(), c_ + "/x-\xC3\xBC");
  std::string shown;
  ASSERT_EQ(dos::getCurrentDirectory(0, shown), 0);
  EXPECT_EQ(shown, "C:\\X-\x81");
  ASSERT_EQ(dos::expandPath("b\x81ro.kvm", shown), 0);
  EXPECT_EQ(shown, "C:\\X-\x81\\B\x81RO.KVM");
  ASSERT_EQ(dos::expandPath("neu\x81.kvm", shown), 0);
  EXPECT_EQ(shown, "C:\\X-\x81\\neu\x81.kvm");
  ASSERT_EQ(dos::dosPathFromHost(c_ + "/x-\xC3\xBC/b\xC3\xBCro.kvm", shown), 0);
  EXPECT_EQ(shown, "C:\\X-\x81\\B\x81RO.KVM");

  dos::SearchRec rec;
  ASSERT_EQ(dos::findFirst("C:\\X-\x81\\*.KVM", 0, rec), 0);
  EXPECT_EQ(rec.name, "B\x81RO.KVM");
  EXPECT_EQ(rec.size, 4u);
  EXPECT_EQ(dos::findNext(rec), dos::kErrNoMoreFiles);
}

TEST_F(HostNameDrives, NamesCodePage437CannotShowAreListedWithTheStandInAndStillOpened) {
  put("c/\xE2\x82\xAC.kvm", "euro");
  put("c/dir \x81.kvm", "old");  // made by a program that wrote code page 437 to the host
  put("c/plain.kvm", "plain");

  std::vector<std::string> listed;
  dos::SearchRec rec;
  for (int e = dos::findFirst("\\*.KVM", 0, rec); e == 0; e = dos::findNext(rec)) listed.push_back(rec.name);
  EXPECT_EQ(listed, (std::vector<std::string>{"PLAIN.KVM", "\xFE.KVM"}));  // "dir " has a blank: no 8.3 name

  std::vector<std::uint8_t> bytes;
  ASSERT_EQ(dos::readWholeFile("\\\xFE.KVM", bytes, 100), 0);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "euro");
  ASSERT_EQ(dos::readWholeFile("\\DIR \xFE.KVM", bytes, 100), 0);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");
  // Rewritten in place: the file it stands for is replaced, no second file appears.
  ASSERT_EQ(dos::writeFileAtomically("\\\xFE.kvm", bytesOf("new")), 0);
  EXPECT_EQ(hostRead("c/\xE2\x82\xAC.kvm"), "new");
  EXPECT_FALSE(hostExists("c/\xE2\x96\xA0.kvm"));

  // A host name that really is the stand-in character is found before the names it stands for.
  put("c/\xE2\x96\xA0.kvm", "square");
  ASSERT_EQ(dos::readWholeFile("\\\xFE.kvm", bytes, 100), 0);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "square");
}

TEST_F(HostNameDrives, DirectoryNamesWithCharactersDosRefusesAreNotCreated) {
  const char* refused[] = {"KC*D", "K?", "A|B", "A<B", "A>B", "A\"B", "A+B", "A;B", "A,B", "A=B",
                           "A[B", "A]B", "A:B", "A\x01" "B", "A\x1F"};
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    EXPECT_EQ(dos::makeDirectory(std::string("\\TMP\\") + name), dos::kErrPathNotFound);  // parent missing
    dir("c/TMP");
    EXPECT_EQ(dos::makeDirectory(std::string("C:\\TMP\\") + name), dos::kErrPathNotFound);
    EXPECT_FALSE(hostExists(std::string("c/TMP/") + name));
    EXPECT_EQ(::rmdir((c_ + "/TMP").c_str()), 0) << "something was made in TMP";
  }
  // A blank, a dot and code page 437's letters are allowed.
  for (const char* name : {"my dir", "KM.DIR", "B\x81RO"}) EXPECT_EQ(dos::makeDirectory(std::string("\\") + name), 0) << name;
  EXPECT_TRUE(hostExists("c/B\xC3\xBCRO"));
}

}  // namespace
