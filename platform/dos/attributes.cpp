#include "platform/dos/attributes.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/dos/drives_internal.h"
#include "platform/dos/errors.h"

namespace dos {

bool isReadOnlyMode(unsigned mode) { return (mode & S_IWUSR) == 0; }

std::uint8_t attributesFromMode(unsigned mode) {
  std::uint8_t attr = S_ISDIR(mode) ? faDirectory : faArchive;
  if (isReadOnlyMode(mode)) attr |= faReadOnly;
  return attr;
}

namespace {

int statPath(const std::string& dosPath, detail::Resolved& r, struct stat& st) {
  const int e = detail::resolve(dosPath, r);
  if (e != 0) return e;
  // The parent decides the code: a missing last name in an existing directory differs from a
  // missing directory.
  if (!r.path.exists) return r.path.parentExists ? kErrFileNotFound : kErrPathNotFound;
  if (::stat(r.path.host.c_str(), &st) != 0) return dosErrorFromErrno(errno);
  return 0;
}

}  // namespace

int getFileAttributes(const std::string& dosPath, std::uint8_t& attr) {
  attr = 0;
  detail::Resolved r;
  struct stat st{};
  const int e = statPath(dosPath, r, st);
  if (e != 0) return e;
  attr = attributesFromMode(st.st_mode);
  return 0;
}

int setFileAttributes(const std::string& dosPath, std::uint8_t attr) {
  detail::Resolved r;
  struct stat st{};
  const int e = statPath(dosPath, r, st);
  if (e != 0) return e;
  // The mask drops the file type for chmod. Mode 0664 becomes 0444 when read-only is set and 0644
  // when it is cleared.
  mode_t mode = st.st_mode & 07777;
  if ((attr & faReadOnly) != 0)
    mode &= static_cast<mode_t>(~(S_IWUSR | S_IWGRP | S_IWOTH));
  else
    mode |= S_IWUSR;
  if (mode == (st.st_mode & 07777)) return 0;
  if (::chmod(r.path.host.c_str(), mode) != 0) return dosErrorFromErrno(errno);
  return 0;
}

bool isReadOnly(const std::string& dosPath) {
  std::uint8_t attr = 0;
  return getFileAttributes(dosPath, attr) == 0 && (attr & faReadOnly) != 0;
}

}  // namespace dos
