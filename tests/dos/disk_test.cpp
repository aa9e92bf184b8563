#include "platform/dos/disk.h"

#include <sys/statvfs.h>

#include "platform/dos/errors.h"
#include "tests/dos/dos_fixture.h"

namespace {

using dostest::DriveFixture;
using Disk = DriveFixture;

TEST_F(Disk, FreeSpaceOfAMappedDrive) {
  struct statvfs vfs{};
  ASSERT_EQ(::statvfs(d_.c_str(), &vfs), 0);
  const std::uint64_t expect = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  dos::DiskSpace s;
  ASSERT_EQ(dos::diskSpace(4, s), 0);
  // Other writers may change the free space a little between the two looks.
  EXPECT_NEAR(static_cast<double>(s.freeBytes), static_cast<double>(expect), 64.0 * 1024 * 1024);
  EXPECT_GE(s.totalBytes, s.freeBytes);
  ASSERT_EQ(dos::diskSpace(0, s), 0);  // the current drive, C:
  const std::uint64_t k = s.freeBytes / 1024;
  const std::uint32_t kb = dos::freeDiskKBytes(0);
  const double expectKb = k > 0xFFFFFFFFull ? 4294967295.0 : static_cast<double>(k);
  EXPECT_NEAR(static_cast<double>(kb), expectKb, 64.0 * 1024);  // other writers again

  EXPECT_EQ(dos::diskSpace(5, s), dos::kErrDriveNotReady);
  EXPECT_EQ(dos::diskSpace(27, s), dos::kErrInvalidDrive);
  EXPECT_EQ(dos::freeDiskKBytes(5), 0u);
  dos::DosDiskFree f;
  EXPECT_EQ(dos::getDiskFree(5, f), dos::kErrDriveNotReady);
  ASSERT_EQ(dos::getDiskFree(4, f), 0);
  EXPECT_EQ(f.bytesPerSector, 512);
}

TEST(DiskCounts, SixteenBitCountsNeverOverflowThirtyTwoBits) {
  constexpr std::uint64_t MB = 1024 * 1024;
  struct Case {
    std::uint64_t freeBytes, totalBytes;
    std::uint16_t spc, freeClusters, totalClusters;
  } cases[] = {
      {70 * 1024, 1440 * 1024, 1, 140, 2880},            // a floppy: to the sector
      {69 * 1024, 1440 * 1024, 1, 138, 2880},
      {70 * 1024, 4096 * MB, 1, 140, 65535},             // nearly full big disk: still exact
      {32 * MB - 512, 64 * MB, 1, 65535, 65535},         // the last size one sector a cluster holds
      {32 * MB, 64 * MB, 2, 32768, 65535},
      {100 * MB, 500 * MB, 4, 51200, 65535},
      {1024 * MB, 4096 * MB, 64, 32768, 65535},
      {1000000 * MB, 4000000 * MB, 64, 65535, 65535},    // a huge disk: just under 2 GB free
      {0, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.totalBytes);
    const dos::DosDiskFree f = dos::toDosDiskFree(dos::DiskSpace{c.freeBytes, c.totalBytes});
    EXPECT_EQ(f.bytesPerSector, 512);
    EXPECT_EQ(f.sectorsPerCluster, c.spc);
    EXPECT_EQ(f.freeClusters, c.freeClusters);
    EXPECT_EQ(f.totalClusters, c.totalClusters);
    // The product the programs compute in 32 bits.
    const std::uint64_t product = std::uint64_t{f.sectorsPerCluster} * f.freeClusters * f.bytesPerSector;
    EXPECT_LT(product, 1ull << 31);
    EXPECT_LE(product, c.freeBytes);
  }
}

}  // namespace
