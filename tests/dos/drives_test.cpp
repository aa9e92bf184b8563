/*
 * Checks drive letters against a scratch tree: a DOS path goes in, and the host path, DOS form or
 * error code that comes out is compared with what is on disk. Drives are numbered from 1 for A:,
 * and getCurrentDirectory takes 0 as the current drive. The drive table, the current drive and the
 * working directory belong to the whole process, so the steps within a test build on each other.
 * The fixture tests map C: and D: themselves, while the last two take the mapping from DOS_DRIVE_
 * variables.
 */
#include "platform/dos/drives.h"

#include "platform/dos/errors.h"
#include "tests/dos/dos_fixture.h"

namespace {

using dostest::DriveFixture;
using Drives = DriveFixture;

TEST_F(Drives, EachDriveKeepsItsOwnCurrentDirectory) {
  dir("c/WORK");
  dir("d/Chans");
  std::string s;
  ASSERT_EQ(dos::getCurrentDirectory(0, s), 0);
  EXPECT_EQ(s, "C:\\");

  // Changing D:'s directory leaves the current drive and the process where they were.
  ASSERT_EQ(dos::changeDirectory("D:\\chans"), 0);
  EXPECT_EQ(dos::currentDrive(), 3);
  ASSERT_EQ(dos::getCurrentDirectory(4, s), 0);
  EXPECT_EQ(s, "D:\\CHANS");
  // Comparing with c_ directly works because the fixture resolves the scratch root with realpath,
  // and getcwd also gives a path without symbolic links.
  EXPECT_EQ(processCwd(), c_);

  ASSERT_EQ(dos::changeDirectory("work"), 0);
  ASSERT_EQ(dos::getCurrentDirectory(0, s), 0);
  EXPECT_EQ(s, "C:\\WORK");
  EXPECT_EQ(processCwd(), c_ + "/WORK");

  // Selecting D: goes to D:'s own current directory.
  ASSERT_EQ(dos::setCurrentDrive(4), 0);
  EXPECT_EQ(processCwd(), d_ + "/Chans");
  // Three starting points while D: is current: a bare name starts in D:'s directory, C:x.30 in the
  // directory C: remembers, and C:\x.30 at C:'s root.
  EXPECT_EQ(dos::hostPath("x.30"), d_ + "/Chans/x.30");
  EXPECT_EQ(dos::hostPath("C:x.30"), c_ + "/WORK/x.30");
  EXPECT_EQ(dos::hostPath("C:\\x.30"), c_ + "/x.30");
  EXPECT_EQ(dos::hostPath("c:/work/../x.30"), c_ + "/x.30");
  ASSERT_EQ(dos::getCurrentDirectory(3, s), 0);
  EXPECT_EQ(s, "C:\\WORK");

  // A directory that is not there changes nothing.
  EXPECT_EQ(dos::changeDirectory("D:\\NONE"), dos::kErrPathNotFound);
  ASSERT_EQ(dos::getCurrentDirectory(4, s), 0);
  EXPECT_EQ(s, "D:\\CHANS");
}

TEST_F(Drives, UnmappedDrivesAreNotReadyAndBadLettersInvalid) {
  std::string s;
  EXPECT_FALSE(dos::driveReady(5));
  EXPECT_EQ(dos::setCurrentDrive(5), dos::kErrDriveNotReady);
  EXPECT_EQ(dos::currentDrive(), 3);
  EXPECT_EQ(dos::getCurrentDirectory(5, s), dos::kErrDriveNotReady);
  EXPECT_EQ(dos::changeDirectory("E:\\"), dos::kErrDriveNotReady);
  // Valid numbers run from 1 to 26, so 0 and 27 lie just outside. Unlike getCurrentDirectory,
  // setCurrentDrive does not take 0 as the current drive.
  EXPECT_EQ(dos::setCurrentDrive(0), dos::kErrInvalidDrive);
  EXPECT_EQ(dos::setCurrentDrive(27), dos::kErrInvalidDrive);
  dos::ResolvedPath r;
  EXPECT_EQ(dos::resolvePath("E:\\X.DAT", r), dos::kErrDriveNotReady);
  EXPECT_EQ(dos::resolvePath("1:\\X.DAT", r), dos::kErrInvalidDrive);
  // A mapping to a directory that does not exist is not ready either.
  ASSERT_EQ(dos::mapDrive('F', root_ + "/missing"), 0);
  // mapDrive accepted the missing directory without complaint; the check comes when the drive is
  // used.
  EXPECT_EQ(dos::setCurrentDrive(6), dos::kErrDriveNotReady);
  EXPECT_EQ(dos::mapDrive('?', c_), dos::kErrInvalidDrive);
}

TEST_F(Drives, ResolvesExistingNamesRegardlessOfCaseAndNewNamesAsGiven) {
  dir("c/Data");
  put("c/Data/Boat.kvm");
  // Two names that differ only in case need a host file system that tells them apart. They test
  // which one is chosen.
  put("c/Data/a.txt");
  put("c/Data/A.TXT");
  put("c/plain");
  struct Case {
    const char* path;
    int error;
    const char* host;  // below C:'s directory
    bool exists;
  } cases[] = {
      {"C:\\DATA\\BOAT.KVM", 0, "/Data/Boat.kvm", true},
      {"c:/data/boat.KVM", 0, "/Data/Boat.kvm", true},
      {"\\Data\\Boat.kvm", 0, "/Data/Boat.kvm", true},
      {"data\\New.kvm", 0, "/Data/New.kvm", false},
      {"C:\\DATA\\.\\..\\data\\BOAT.KVM", 0, "/Data/Boat.kvm", true},
      {"C:\\DATA\\", 0, "/Data", true},
      {"C:", 0, "", true},
      {"\\data\\a.txt", 0, "/Data/a.txt", true},  // the exact name wins
      {"\\data\\A.TXT", 0, "/Data/A.TXT", true},
      {"\\data\\A.txt", 0, "/Data/A.TXT", true},  // else the first in name order
      {"\\NOPE\\X.KVM", dos::kErrPathNotFound, "/NOPE/X.KVM", false},
      {"\\PLAIN\\X", dos::kErrPathNotFound, "/plain/X", false},  // a file is no directory
      {"\\..\\etc\\passwd", dos::kErrPathNotFound, nullptr, false},
      {"..", dos::kErrPathNotFound, nullptr, false},
      {"", dos::kErrPathNotFound, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    dos::ResolvedPath r;
    EXPECT_EQ(dos::resolvePath(c.path, r), c.error);
    // A null host skips the comparison. Some failing rows do name one: \PLAIN\X must still give
    // /plain/X, the part that was found in its spelling on disk and the rest as typed.
    if (c.host != nullptr) {
      EXPECT_EQ(r.host, c_ + c.host);
    }
    EXPECT_EQ(r.exists, c.exists);
  }
}

TEST_F(Drives, ShowsPathsTheDosWay) {
  dir("c/Data");
  put("c/Data/Boat.kvm");
  dir("d/x");
  std::string s;
  ASSERT_EQ(dos::expandPath("data\\boat.kvm", s), 0);
  EXPECT_EQ(s, "C:\\DATA\\BOAT.KVM");
  // Parts found on disk are shown in capitals and a part that is not there keeps the caller's
  // spelling: data exists and becomes DATA, New.kvm does not and stays.
  ASSERT_EQ(dos::expandPath("data\\New.kvm", s), 0);
  EXPECT_EQ(s, "C:\\DATA\\New.kvm");
  ASSERT_EQ(dos::expandPath("D:x\\..", s), 0);
  EXPECT_EQ(s, "D:\\");

  ASSERT_EQ(dos::dosPathFromHost(c_ + "/Data/Boat.kvm", s), 0);
  EXPECT_EQ(s, "C:\\DATA\\BOAT.KVM");
  ASSERT_EQ(dos::dosPathFromHost(d_, s), 0);
  EXPECT_EQ(s, "D:\\");
  ASSERT_EQ(dos::dosPathFromHost(d_ + "/x/new", s), 0);
  EXPECT_EQ(s, "D:\\X\\new");
  ASSERT_EQ(dos::dosPathFromHost("Data", s), 0);  // relative to the process's directory
  EXPECT_EQ(s, "C:\\DATA");
  // The scratch root lies above both mapped directories, so no drive can name it.
  EXPECT_EQ(dos::dosPathFromHost(root_, s), dos::kErrPathNotFound);

  // A drive mapped inside another's directory wins for what lies below it.
  ASSERT_EQ(dos::mapDrive('E', c_ + "/Data"), 0);
  ASSERT_EQ(dos::dosPathFromHost(c_ + "/Data/Boat.kvm", s), 0);
  EXPECT_EQ(s, "E:\\BOAT.KVM");
}

TEST_F(Drives, MakesAndRemovesDirectories) {
  EXPECT_EQ(dos::makeDirectory("\\CHANS"), 0);
  EXPECT_TRUE(hostExists("c/CHANS"));
  // \chans finds the CHANS made above regardless of case, so it is refused instead of becoming a
  // second directory beside it.
  EXPECT_EQ(dos::makeDirectory("\\chans"), dos::kErrAccessDenied);  // exists already
  EXPECT_EQ(dos::makeDirectory("\\NO\\SUB"), dos::kErrPathNotFound);
  EXPECT_EQ(dos::makeDirectory("D:\\Mixed"), 0);
  EXPECT_TRUE(hostExists("d/Mixed"));

  put("c/CHANS/f.30");
  EXPECT_EQ(dos::removeDirectory("\\CHANS"), dos::kErrAccessDenied);  // not empty
  // With the file gone, being the current directory is the only reason left to refuse the removal,
  // and it has an error code of its own.
  ASSERT_EQ(::unlink((c_ + "/CHANS/f.30").c_str()), 0);
  ASSERT_EQ(dos::changeDirectory("\\CHANS"), 0);
  EXPECT_EQ(dos::removeDirectory("\\CHANS"), dos::kErrCurrentDirectory);
  ASSERT_EQ(dos::changeDirectory("\\"), 0);
  EXPECT_EQ(dos::removeDirectory("\\CHANS"), 0);
  EXPECT_FALSE(hostExists("c/CHANS"));
  EXPECT_EQ(dos::removeDirectory("\\CHANS"), dos::kErrPathNotFound);
}

TEST(DrivesFromEnvironment, DefaultIsHostRootAndProcessDirectory) {
  char cwd[PATH_MAX];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  dostest::NoDriveSettings none;
  EXPECT_EQ(dos::currentDrive(), 3);
  EXPECT_EQ(dos::driveRoot(3), "/");
  EXPECT_FALSE(dos::driveReady(4));
  std::string s;
  ASSERT_EQ(dos::getCurrentDirectory(0, s), 0);
  // The expected text is built from the resolved directory: each slash becomes a backslash and
  // only a to z are raised, so /tmp/ab gives C:\TMP\AB.
  char* real = ::realpath(cwd, nullptr);
  std::string expect = "C:";
  for (const char* p = real; *p; ++p)
    expect += *p == '/' ? '\\' : static_cast<char>((*p >= 'a' && *p <= 'z') ? *p - 32 : *p);
  std::free(real);
  EXPECT_EQ(s, expect);
}

TEST(DrivesFromEnvironment, SettingsNameTheDrivesAndTheDriveHoldingTheCwd) {
  char cwd[PATH_MAX];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  char tmpl[] = "/tmp/dosenv.XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  char* real = ::realpath(tmpl, nullptr);
  const std::string root = real;
  std::free(real);
  ASSERT_EQ(::mkdir((root + "/sub").c_str(), 0755), 0);
  // Its destructor sets again only the variables that existed before and does not unset others, so
  // the two set below have to be removed by the test itself.
  dostest::NoDriveSettings none;
  ::setenv("DOS_DRIVE_C", "/", 1);
  ::setenv("DOS_DRIVE_G", root.c_str(), 1);
  // The change of directory must come before the reset, which picks the current drive from the
  // working directory. C: at / holds that directory too, but G: lies deeper and wins, so drive 7
  // is expected.
  ASSERT_EQ(::chdir((root + "/sub").c_str()), 0);
  dos::resetDrivesFromEnvironment();
  EXPECT_EQ(dos::currentDrive(), 7);
  std::string s;
  EXPECT_EQ(dos::getCurrentDirectory(0, s), 0);
  EXPECT_EQ(s, "G:\\SUB");
  EXPECT_EQ(dos::getCurrentDirectory(3, s), 0);
  EXPECT_EQ(s, "C:\\");
  ::unsetenv("DOS_DRIVE_C");
  ::unsetenv("DOS_DRIVE_G");
  // Go back first, or the reset would set up the drives from a directory that is about to be
  // removed.
  ASSERT_EQ(::chdir(cwd), 0);
  dos::resetDrivesFromEnvironment();
  ::rmdir((root + "/sub").c_str());
  ::rmdir(root.c_str());
}

}  // namespace
