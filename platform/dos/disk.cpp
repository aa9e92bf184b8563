#include "platform/dos/disk.h"

#include <sys/statvfs.h>

#include <cerrno>

#include "platform/dos/drives.h"
#include "platform/dos/errors.h"

namespace dos {

int diskSpace(int drive, DiskSpace& out) {
  out = DiskSpace{};
  if (drive == 0) drive = currentDrive();
  if (drive < 1 || drive > kDriveCount) return kErrInvalidDrive;
  if (!driveReady(drive)) return kErrDriveNotReady;
  std::string dir;
  // A failure here leaves dir empty; hostPath then returns an empty string too, and the drive's
  // root is measured instead.
  getCurrentDirectory(drive, dir);
  std::string host = hostPath(dir);
  if (host.empty()) host = driveRoot(drive);
  struct statvfs vfs{};
  // The current directory comes first because another file system may be mounted below the root;
  // the root serves when that directory has gone.
  if (::statvfs(host.c_str(), &vfs) != 0 && ::statvfs(driveRoot(drive).c_str(), &vfs) != 0)
    return kErrDriveNotReady;
  // statvfs counts blocks in f_frsize units; f_bsize stands in when that field is zero.
  const std::uint64_t unit = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
  out.freeBytes = static_cast<std::uint64_t>(vfs.f_bavail) * unit;
  out.totalBytes = static_cast<std::uint64_t>(vfs.f_blocks) * unit;
  return 0;
}

std::uint32_t freeDiskKBytes(int drive) {
  DiskSpace s;
  if (diskSpace(drive, s) != 0) return 0;
  const std::uint64_t k = s.freeBytes / 1024;
  return k > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(k);
}

int getDiskFree(int drive, DosDiskFree& out) {
  out = DosDiskFree{};
  DiskSpace s;
  const int e = diskSpace(drive, s);
  if (e != 0) return e;
  out = toDosDiskFree(s);
  return 0;
}

DosDiskFree toDosDiskFree(const DiskSpace& s) {
  DosDiskFree out;
  constexpr std::uint64_t kSector = 512;
  // With 104,857,600 bytes free, 1 sector gives 204,800 clusters and 2 give 102,400, both above
  // 65,535; 4 give 51,200, so the loop stops at 4.
  std::uint64_t spc = 1;
  while (spc < 64 && s.freeBytes / (kSector * spc) > 0xFFFF) spc *= 2;
  const std::uint64_t freeClusters = s.freeBytes / (kSector * spc);
  const std::uint64_t totalClusters = s.totalBytes / (kSector * spc);
  out.bytesPerSector = static_cast<std::uint16_t>(kSector);
  out.sectorsPerCluster = static_cast<std::uint16_t>(spc);
  out.freeClusters = static_cast<std::uint16_t>(freeClusters > 0xFFFF ? 0xFFFF : freeClusters);
  out.totalClusters = static_cast<std::uint16_t>(totalClusters > 0xFFFF ? 0xFFFF : totalClusters);
  return out;
}

}  // namespace dos
