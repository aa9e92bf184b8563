/*
 * Exercises file operations by DOS path: the calls under test mostly return a DOS error number, 0
 * for success, and hand results back through reference parameters, after which the tests look at
 * the host file to see what really happened. Existing names are matched regardless of case, so
 * paths in capitals reach files stored in mixed case. A File or AtomicFile must be open to be
 * used; after close or commit it answers with an invalid handle error. The first test stands apart
 * and checks how host error numbers become DOS and run-time numbers.
 */
#include "platform/dos/files.h"

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "platform/dos/attributes.h"
#include "platform/dos/errors.h"
#include "tests/dos/dos_fixture.h"

namespace {

using dostest::DriveFixture;
using Files = DriveFixture;

// Copies by length and not up to a terminator, so zero bytes in the text are kept.
std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(ErrorNumbers, HostErrorsMapOntoDosAndRunTimeNumbers) {
  // The two numberings agree for the low errors and part from 19 on: the critical errors are
  // shifted by 131, so EROFS is 19 and 150, EIO 31 and 162. Disk full (39 and 101) and file exists
  // (80 in both) do not follow that shift.
  struct Case {
    int err;
    int dos;
    int io;
  } cases[] = {
      {0, 0, 0},
      {ENOENT, 2, 2},
      {ENOTDIR, 3, 3},
      {ENAMETOOLONG, 3, 3},
      {EMFILE, 4, 4},
      {ENFILE, 4, 4},
      {EACCES, 5, 5},
      {EPERM, 5, 5},
      {EISDIR, 5, 5},
      {ENOTEMPTY, 5, 5},
      {EBADF, 6, 6},
      {ENOMEM, 8, 8},
      {EXDEV, 17, 17},
      {EROFS, 19, 150},
      {ENXIO, 21, 152},
      {ENOMEDIUM, 21, 152},
      {ESPIPE, 25, 156},
      {EIO, 31, 162},
      {ENOSPC, 39, 101},
      {EDQUOT, 39, 101},
      {EFBIG, 39, 101},
      {EEXIST, 80, 80},
      {EPROTO, 31, 162},  // anything else: general failure
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    EXPECT_EQ(dos::dosErrorFromErrno(c.err), c.dos);
    EXPECT_EQ(dos::ioResultFromErrno(c.err), c.io);
  }
  // The critical errors 19..31 are the run-time errors 150..162.
  EXPECT_EQ(dos::ioResultFromDosError(dos::kErrCrc), dos::kIoCrc);
  EXPECT_EQ(dos::ioResultFromDosError(dos::kErrSectorNotFound), dos::kIoSectorNotFound);
  // 18 lies just below the shifted range, so it must come through unchanged.
  EXPECT_EQ(dos::ioResultFromDosError(dos::kErrNoMoreFiles), 18);
  // errorText is asked with numbers of both kinds: 2 is the same in each, 152 is the run-time
  // number for DOS error 21.
  EXPECT_EQ(dos::errorText(2), "File not found");
  EXPECT_EQ(dos::errorText(152), "Drive not ready");
}

TEST_F(Files, OpenCreateReadWriteSeekSize) {
  dir("c/Data");
  dos::File f;
  // The same File is tried again after each refusal. A missing last part gives file not found, a
  // missing directory before it gives path not found, and a directory cannot be opened as a file.
  EXPECT_EQ(f.open("DATA\\NONE.DAT", dos::OpenMode::Read), dos::kErrFileNotFound);
  EXPECT_EQ(f.open("NODIR\\NONE.DAT", dos::OpenMode::Read), dos::kErrPathNotFound);
  EXPECT_EQ(f.open("DATA", dos::OpenMode::Read), dos::kErrAccessDenied);
  EXPECT_EQ(f.create("NODIR\\NEW.DAT"), dos::kErrPathNotFound);
  EXPECT_EQ(f.open("E:\\X", dos::OpenMode::Read), dos::kErrDriveNotReady);

  ASSERT_EQ(f.create("data\\New.Dat"), 0);
  EXPECT_TRUE(hostExists("c/Data/New.Dat"));  // the new name as given
  std::size_t n = 0;
  ASSERT_EQ(f.write("abcdef", 6, n), 0);
  EXPECT_EQ(n, 6u);
  std::uint64_t size = 0, pos = 0;
  ASSERT_EQ(f.size(size), 0);
  EXPECT_EQ(size, 6u);
  ASSERT_EQ(f.seek(2), 0);
  char buf[8] = {};
  // A short read is a success and n tells how much arrived: from position 2 of 6 only four of the
  // eight bytes asked for are there.
  ASSERT_EQ(f.read(buf, 8, n), 0);
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(std::string(buf, n), "cdef");
  ASSERT_EQ(f.position(pos), 0);
  EXPECT_EQ(pos, 6u);
  // truncate takes no size but cuts at the current position, so seeking to 3 first leaves abc.
  ASSERT_EQ(f.seek(3), 0);
  ASSERT_EQ(f.truncate(), 0);
  ASSERT_EQ(f.close(), 0);
  EXPECT_EQ(hostRead("c/Data/New.Dat"), "abc");
  EXPECT_EQ(f.close(), dos::kErrInvalidHandle);
  EXPECT_EQ(f.read(buf, 1, n), dos::kErrInvalidHandle);

  // NEW.DAT matches the New.Dat on disk, so createNew refuses a name that differs only in case.
  EXPECT_EQ(f.createNew("DATA\\NEW.DAT"), dos::kErrFileExists);
  ASSERT_EQ(f.open("DATA\\NEW.DAT", dos::OpenMode::Write), 0);  // found regardless of case
  ASSERT_EQ(f.close(), 0);
  ASSERT_EQ(f.create("DATA\\NEW.DAT"), 0);  // truncates the existing file, keeps its name
  ASSERT_EQ(f.close(), 0);
  EXPECT_EQ(hostRead("c/Data/New.Dat"), "");
  EXPECT_FALSE(hostExists("c/Data/NEW.DAT"));
}

TEST_F(Files, ReadOnlyComesFromTheModeBitsAlsoForRoot) {
  // 0444 has no write bit for anyone and counts as read-only; 0644 does not. The archive bit is
  // reported for both.
  put("c/ro.kvm", "keep", 0444);
  put("c/rw.kvm", "data", 0644);
  std::uint8_t attr = 0;
  ASSERT_EQ(dos::getFileAttributes("RO.KVM", attr), 0);
  EXPECT_EQ(attr, dos::faReadOnly | dos::faArchive);
  ASSERT_EQ(dos::getFileAttributes("RW.KVM", attr), 0);
  EXPECT_EQ(attr, dos::faArchive);
  EXPECT_TRUE(dos::isReadOnly("ro.kvm"));
  EXPECT_FALSE(dos::isReadOnly("rw.kvm"));
  // A missing file gives plain false here. Only getFileAttributes tells it apart from a writable
  // one.
  EXPECT_FALSE(dos::isReadOnly("none.kvm"));
  EXPECT_EQ(dos::getFileAttributes("none.kvm", attr), dos::kErrFileNotFound);

  // Everything that would change the file is refused, even for root, who could write it.
  dos::File f;
  EXPECT_EQ(f.open("RO.KVM", dos::OpenMode::Write), dos::kErrAccessDenied);
  EXPECT_EQ(f.open("RO.KVM", dos::OpenMode::ReadWrite), dos::kErrAccessDenied);
  EXPECT_EQ(f.create("RO.KVM"), dos::kErrAccessDenied);
  EXPECT_EQ(dos::deleteFile("RO.KVM"), dos::kErrAccessDenied);
  // The source is writable; it is the target that is read-only. Renaming over it would destroy its
  // content, so that is refused as well.
  EXPECT_EQ(dos::renameFile("RW.KVM", "RO.KVM"), dos::kErrAccessDenied);
  EXPECT_EQ(dos::writeFileAtomically("RO.KVM", bytes("new")), dos::kErrAccessDenied);
  EXPECT_EQ(hostRead("c/ro.kvm"), "keep");
  ASSERT_EQ(f.open("RO.KVM", dos::OpenMode::Read), 0);
  ASSERT_EQ(f.close(), 0);

  // Permissions both ways.
  ASSERT_EQ(dos::setFileAttributes("RO.KVM", 0), 0);
  EXPECT_FALSE(dos::isReadOnly("RO.KVM"));
  ASSERT_EQ(f.open("RO.KVM", dos::OpenMode::Write), 0);
  ASSERT_EQ(f.close(), 0);
  ASSERT_EQ(dos::setFileAttributes("RW.KVM", dos::faReadOnly | dos::faArchive), 0);
  struct stat st{};
  ASSERT_EQ(::stat((c_ + "/rw.kvm").c_str(), &st), 0);
  // The mask 0222 covers owner, group and others. The file started as 0644, so its one write bit,
  // 0200, must be gone.
  EXPECT_EQ(st.st_mode & 0222, 0u);
  EXPECT_TRUE(dos::isReadOnly("RW.KVM"));
}

TEST_F(Files, DeleteRenameExists) {
  dir("c/Data");
  put("c/Data/boat.kvm", "boat");
  put("c/Data/sail.kvm", "sail");
  put("d/other.kvm");
  EXPECT_TRUE(dos::fileExists("DATA\\BOAT.KVM"));
  EXPECT_FALSE(dos::fileExists("DATA"));
  EXPECT_FALSE(dos::fileExists("DATA\\NONE.KVM"));

  // Both drives lie in the same scratch tree, where the host could do the move. The refusal comes
  // from the drives being different.
  EXPECT_EQ(dos::renameFile("DATA\\BOAT.KVM", "D:\\BOAT.KVM"), dos::kErrNotSameDevice);
  EXPECT_EQ(dos::renameFile("DATA\\NONE.KVM", "DATA\\X.KVM"), dos::kErrFileNotFound);
  EXPECT_EQ(dos::renameFile("DATA\\BOAT.KVM", "NODIR\\X.KVM"), dos::kErrPathNotFound);
  EXPECT_EQ(dos::renameFile("DATA\\BOAT.KVM", "DATA"), dos::kErrAccessDenied);

  // Only the letter case changes.
  ASSERT_EQ(dos::renameFile("data\\boat.kvm", "DATA\\BOAT.KVM"), 0);
  // Looked up regardless of case, the target is the source file itself. The new spelling must win
  // here, whereas a rename over a different file keeps that file's spelling, as the next step
  // shows.
  EXPECT_TRUE(hostExists("c/Data/BOAT.KVM"));
  EXPECT_FALSE(hostExists("c/Data/boat.kvm"));
  // Over an existing writable file, which keeps its name on disk.
  ASSERT_EQ(dos::renameFile("DATA\\BOAT.KVM", "DATA\\SAIL.KVM"), 0);
  EXPECT_EQ(hostRead("c/Data/sail.kvm"), "boat");
  EXPECT_FALSE(hostExists("c/Data/BOAT.KVM"));

  EXPECT_EQ(dos::deleteFile("DATA\\SAIL.KVM"), 0);
  EXPECT_FALSE(hostExists("c/Data/sail.kvm"));
  EXPECT_EQ(dos::deleteFile("DATA\\SAIL.KVM"), dos::kErrFileNotFound);
  EXPECT_EQ(dos::deleteFile("NODIR\\SAIL.KVM"), dos::kErrPathNotFound);
  EXPECT_EQ(dos::deleteFile("DATA"), dos::kErrAccessDenied);
}

TEST_F(Files, DateAndTimeStampsInDosForm) {
  put("c/f.dat", "x");
  // The year counts from 1980 in the bits above 9, the month starts at bit 5 and the day at bit 0:
  // 13312 + 384 + 24 = 13720.
  const std::uint16_t date = (26 << 9) | (12 << 5) | 24;  // 24 December 2006
  // Seconds are stored in units of two, so 29 stands for 58 and an odd second cannot be held.
  const std::uint16_t time = (23 << 11) | (59 << 5) | 29;  // 23:59:58
  ASSERT_EQ(dos::setFileTime("F.DAT", date, time), 0);
  std::uint16_t d = 0, t = 0;
  ASSERT_EQ(dos::getFileTime("f.dat", d, t), 0);
  EXPECT_EQ(d, date);
  EXPECT_EQ(t, time);
  dos::DateTime dt;
  ASSERT_EQ(dos::getFileDateTime("F.DAT", dt), 0);
  EXPECT_EQ(dt.year, 2006);
  EXPECT_EQ(dt.second, 58);
  dos::File f;
  ASSERT_EQ(f.open("F.DAT", dos::OpenMode::ReadWrite), 0);
  ASSERT_EQ(f.getTime(d, t), 0);
  EXPECT_EQ(d, date);
  // The stamp set through the open file must survive the close. A time of 0 is midnight, a valid
  // value and no sign of failure.
  ASSERT_EQ(f.setTime(date, 0), 0);
  ASSERT_EQ(f.close(), 0);
  ASSERT_EQ(dos::getFileTime("F.DAT", d, t), 0);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(dos::getFileTime("NONE.DAT", d, t), dos::kErrFileNotFound);
}

// Counts hidden names too, so a temporary file is noticed whatever it is called. The directory
// must exist.
int entriesIn(const std::string& host) {
  int n = 0;
  DIR* d = ::opendir(host.c_str());
  while (const dirent* e = ::readdir(d))
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++n;
  ::closedir(d);
  return n;
}

TEST_F(Files, AtomicRewriteReplacesOnlyOnCommit) {
  // 0640 differs from the 0644 that put uses by default, so the check at the end can tell that the
  // old permissions were carried over.
  put("c/Config.kvm", "old content", 0640);
  {
    dos::AtomicFile f;
    ASSERT_EQ(f.open("CONFIG.KVM"), 0);
    ASSERT_EQ(f.write("new", 3), 0);
    // A host rename replaces a file in one step only within one file system, so a temporary in the
    // same directory can take the file's place.
    EXPECT_EQ(entriesIn(c_), 2);  // the temporary lies beside the file
    EXPECT_EQ(hostRead("c/Config.kvm"), "old content");
    // Not committed: the temporary goes, the old file stays.
  }
  EXPECT_EQ(entriesIn(c_), 1);
  EXPECT_EQ(hostRead("c/Config.kvm"), "old content");

  ASSERT_EQ(dos::writeFileAtomically("config.kvm", bytes("new content")), 0);
  EXPECT_EQ(hostRead("c/Config.kvm"), "new content");
  EXPECT_EQ(entriesIn(c_), 1);
  struct stat st{};
  ASSERT_EQ(::stat((c_ + "/Config.kvm").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the old file's permissions

  ASSERT_EQ(dos::writeFileAtomically("Fresh.kvm", bytes("x")), 0);
  EXPECT_EQ(hostRead("c/Fresh.kvm"), "x");
  EXPECT_EQ(dos::writeFileAtomically("NODIR\\X.KVM", bytes("x")), dos::kErrPathNotFound);
}

TEST_F(Files, AtomicRewriteThatCannotBeWrittenKeepsTheOldFile) {
  // A file size limit makes the write fail as a full disk would.
  put("c/keep.dat", "old");
  struct sigaction ignore{}, old{};
  // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
  // write fail with EFBIG, which maps onto disk full.
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old), 0);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit is lowered, so the old value can be set again without privileges. The 100
  // bytes written below cannot fit into 10.
  small.rlim_cur = 10;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked only after the limit is back, because the limit applies to
  // every regular file the process writes, a redirected test log included.
  const int e = dos::writeFileAtomically("KEEP.DAT", bytes(std::string(100, 'n')));
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
  ::sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_EQ(e, dos::kErrDiskFull);
  EXPECT_EQ(hostRead("c/keep.dat"), "old");
  EXPECT_EQ(entriesIn(c_), 1);  // no temporary left behind

  dos::AtomicFile f;
  ASSERT_EQ(f.open("KEEP.DAT"), 0);
  ASSERT_EQ(f.write("0123", 4), 0);
  EXPECT_EQ(f.commit(), 0);
  EXPECT_EQ(hostRead("c/keep.dat"), "0123");
  EXPECT_EQ(f.commit(), dos::kErrInvalidHandle);  // nothing is open any more
  EXPECT_EQ(f.write("x", 1), dos::kErrInvalidHandle);
}

TEST_F(Files, ReadWholeFileIsBounded) {
  put("c/f.bin", std::string(100, 'x'));
  std::vector<std::uint8_t> data;
  ASSERT_EQ(dos::readWholeFile("F.BIN", data), 0);
  EXPECT_EQ(data.size(), 100u);
  // One byte too many refuses the whole file. data still held the 100 bytes of the call before,
  // and must come back empty so that old or partial content is not taken for the file.
  EXPECT_EQ(dos::readWholeFile("F.BIN", data, 99), dos::kErrNotEnoughMemory);
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(dos::readWholeFile("NONE", data), dos::kErrFileNotFound);
}

}  // namespace
