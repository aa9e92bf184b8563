// Free and total space of a drive.
#pragma once

#include <cstdint>

namespace dos {

struct DiskSpace {
  std::uint64_t freeBytes = 0;   // available to the program
  std::uint64_t totalBytes = 0;
};

// The space of a drive (0 = current, 1 = A). Returns 0, 15 or 21.
int diskSpace(int drive, DiskSpace& out);

// Free space in 1,024-byte units, clamped to 32 bits; 0 when the drive is not ready.
std::uint32_t freeDiskKBytes(int drive);

// DOS function 36h: the free space as 16-bit counts. The cluster size grows by powers of two
// (512-byte sectors, 1 to 64 sectors per cluster) until the free clusters fit in 16 bits, so
// a small free space is told to the sector; beyond 64 sectors the free count stays at its
// maximum (just under 2 GB), as DOS reports big disks. The total count is clamped alike.
// So sectorsPerCluster * freeClusters * bytesPerSector never overflows 32 bits.
struct DosDiskFree {
  std::uint16_t sectorsPerCluster = 0;
  std::uint16_t freeClusters = 0;
  std::uint16_t bytesPerSector = 0;
  std::uint16_t totalClusters = 0;
};
// Returns 0, 15 or 21.
int getDiskFree(int drive, DosDiskFree& out);
// The 16-bit counts for a given space (what getDiskFree reports).
DosDiskFree toDosDiskFree(const DiskSpace& space);

}  // namespace dos
