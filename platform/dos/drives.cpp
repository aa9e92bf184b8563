#include "platform/dos/drives.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/dos/codepage.h"

#include "platform/dos/drives_internal.h"
#include "platform/dos/errors.h"

namespace dos {
namespace {

// Both arrays are indexed by drive number minus one, while current is the 1-based number itself.
// Each cwd entry lists components below the root, so an empty list means the root.
struct DriveTable {
  bool initialised = false;
  std::array<std::string, kDriveCount> roots;  // host directories, "" = no mapping
  std::array<std::vector<std::string>, kDriveCount> cwd;
  int current = 3;
};

DriveTable& table() {
  static DriveTable t;
  return t;
}

// Entry points that may be called first come through here. resetDrivesFromEnvironment uses table()
// directly, since calling ready() from there before the flag is set would recurse.
DriveTable& ready() {
  DriveTable& t = table();
  if (!t.initialised) resetDrivesFromEnvironment();
  return t;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// An absolute host path with "." and ".." worked out, no trailing slash (except "/").
std::string normaliseHost(const std::string& path) {
  std::string abs = path;
  if (abs.empty() || abs[0] != '/') {
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf) == nullptr) return {};
    abs = std::string(buf) + "/" + abs;
  }
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < abs.size()) {
    while (i < abs.size() && abs[i] == '/') ++i;
    std::size_t j = i;
    while (j < abs.size() && abs[j] != '/') ++j;
    std::string part = abs.substr(i, j - i);
    i = j;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." at the root is dropped, so "/a/../../b" becomes "/b".
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

// The canonical form of a host directory (symbolic links resolved when it exists).
std::string canonicalHost(const std::string& path) {
  const std::string norm = normaliseHost(path);
  if (norm.empty()) return norm;
  char* real = ::realpath(norm.c_str(), nullptr);
  // realpath fails for a directory that does not exist; the normalised text is kept, so the
  // mapping is still recorded and the drive simply counts as not ready.
  if (real == nullptr) return norm;
  std::string out(real);
  // realpath allocated this buffer because it was given a null one, so it must go back through
  // free.
  std::free(real);
  return out;
}

bool isDirectory(const std::string& host) {
  struct stat st{};
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Folds only ASCII letters, independent of the locale; other bytes must match exactly.
bool equalsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Finds a DOS name in a host directory: its host form when that exists, else the first host
// name whose DOS form differs from it at most in letter case (in sorted order, so the choice
// does not depend on the disk).
bool findName(const std::string& dir, const std::string& name, std::string& found) {
  struct stat st{};
  const std::string host = hostName(name);
  const std::string exact = (dir == "/" ? "" : dir) + "/" + host;
  if (::lstat(exact.c_str(), &st) == 0) {
    found = host;
    return true;
  }
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return false;
  bool have = false;
  while (const dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    if (equalsNoCase(dosName(n), name) && (!have || n < found)) {
      found = n;
      have = true;
    }
  }
  ::closedir(d);
  return have;
}

// Call this after changing the current drive or its directory list. It can also clear that list,
// so the table may differ afterwards from what the caller stored.
void syncProcessDirectory(DriveTable& t) {
  const int d = t.current;
  if (t.roots[d - 1].empty()) return;
  const std::string host = detail::hostOf(d, t.cwd[d - 1]);
  if (::chdir(host.c_str()) != 0) {
    // The directory went away under us: fall back to the drive's root, as DOS would on a
    // changed disk.
    t.cwd[d - 1].clear();
    if (::chdir(t.roots[d - 1].c_str()) != 0) return;
  }
}

// Splits "X:rest" into the drive number and the rest; 0 when there is no prefix.
int splitDrive(const std::string& path, std::string& rest) {
  if (path.size() >= 2 && path[1] == ':') {
    rest = path.substr(2);
    const int d = driveNumber(path[0]);
    return d == 0 ? -1 : d;
  }
  rest = path;
  return 0;
}

}  // namespace

namespace detail {

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

std::string hostOf(int drive, const std::vector<std::string>& components) {
  std::string out = table().roots[drive - 1];
  for (const auto& c : components) {
    if (out != "/") out += "/";
    out += c;
  }
  return out;
}

int resolve(const std::string& dosPath, Resolved& out) {
  DriveTable& t = ready();
  out = Resolved{};
  if (dosPath.empty() || dosPath.find('\0') != std::string::npos) return kErrPathNotFound;
  std::string rest;
  int d = splitDrive(dosPath, rest);
  if (d < 0) return kErrInvalidDrive;
  if (d == 0) d = t.current;
  out.path.drive = d;
  if (!driveReady(d)) return kErrDriveNotReady;

  const bool absolute = !rest.empty() && isSeparator(rest[0]);
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && isSeparator(rest[i])) ++i;
    std::size_t j = i;
    while (j < rest.size() && !isSeparator(rest[j])) ++j;
    if (j > i) parts.push_back(rest.substr(i, j - i));
    i = j;
  }

  std::vector<std::string> comps = absolute ? std::vector<std::string>{} : t.cwd[d - 1];
  int error = 0;
  bool lastExisting = true;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const std::string& p = parts[k];
    const bool last = k + 1 == parts.size();
    if (p == ".") continue;
    if (p == "..") {
      if (comps.empty()) {
        error = kErrPathNotFound;
        break;
      }
      comps.pop_back();
      continue;
    }
    const std::string dir = hostOf(d, comps);
    std::string found;
    if (error == 0 && findName(dir, p, found)) {
      comps.push_back(found);
      if (!last && !isDirectory(hostOf(d, comps))) error = kErrPathNotFound;
      lastExisting = true;
    } else {
      comps.push_back(hostName(p));
      lastExisting = false;
      if (!last) error = kErrPathNotFound;
    }
  }
  out.components = comps;
  out.lastExisting = lastExisting;
  out.path.host = hostOf(d, comps);
  if (error != 0) return error;
  struct stat st{};
  out.path.exists = lastExisting && ::stat(out.path.host.c_str(), &st) == 0;
  std::vector<std::string> parent = comps;
  if (!parent.empty()) parent.pop_back();
  out.path.parentExists = isDirectory(hostOf(d, parent));
  return 0;
}

}  // namespace detail

std::string hostName(std::string_view dosName) {
  std::string out;
  for (const char ch : dosName) {
    const auto b = static_cast<std::uint8_t>(ch);
    if (b < 0x80)
      out += ch;
    else
      appendUtf8(out, cp437Char(b));
  }
  return out;
}

std::string dosName(std::string_view hostName) {
  std::string out;
  std::size_t at = 0;
  while (at < hostName.size()) {
    char32_t c = 0;
    if (!nextUtf8(hostName, at, c)) {
      out += kNameStandIn;
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    // Only the upper half: the pictures of the control codes are no letters of a name.
    const int b = cp437Byte(c);
    out += b >= 0x80 ? static_cast<char>(b) : kNameStandIn;
  }
  return out;
}

bool refusedInName(char c) {
  const auto b = static_cast<std::uint8_t>(c);
  if (b < 0x20 || b == 0x7F) return true;
  return std::strchr("*?\"+,:;<=>[]|", c) != nullptr;
}

bool nameAllowed(std::string_view name) { return std::none_of(name.begin(), name.end(), refusedInName); }

void resetDrivesFromEnvironment() {
  DriveTable& t = table();
  t.initialised = true;
  for (int i = 0; i < kDriveCount; ++i) {
    const std::string var = std::string("DOS_DRIVE_") + static_cast<char>('A' + i);
    const char* v = std::getenv(var.c_str());
    t.roots[i] = (v != nullptr && *v != '\0') ? canonicalHost(v) : std::string();
    t.cwd[i].clear();
  }
  if (t.roots[2].empty()) t.roots[2].assign(1, '/');  // (a plain assignment trips a false -Wrestrict of g++ 12)
  t.current = 3;
  char buf[PATH_MAX];
  // Without a readable working directory, the defaults set above stand: C: is current, at its
  // root.
  if (::getcwd(buf, sizeof buf) == nullptr) return;
  // Roots are stored in canonical form, so the working directory needs the same form for the
  // prefix comparison.
  const std::string cwd = canonicalHost(buf);
  std::size_t best = 0;
  int bestDrive = 0;
  for (int i = 0; i < kDriveCount; ++i) {
    const std::string& r = t.roots[i];
    if (r.empty()) continue;
    // The character after the prefix must be a slash, or a root "/srv" would also claim "/srv2/x".
    const bool inside = r == "/" || cwd == r || (cwd.size() > r.size() && cwd.compare(0, r.size(), r) == 0 && cwd[r.size()] == '/');
    if (!inside) continue;
    // The host root counts as depth 0 so that a more specific root wins: with C: = "/" and D: =
    // "/srv", a working directory "/srv/data" selects D: (depth 4) with the single component
    // "data".
    const std::size_t depth = r == "/" ? 0 : r.size();
    if (bestDrive == 0 || depth > best || (depth == best && i == 2)) {
      best = depth;
      bestDrive = i + 1;
    }
  }
  if (bestDrive == 0) return;
  t.current = bestDrive;
  const std::string& r = t.roots[bestDrive - 1];
  std::string below = r == "/" ? cwd : cwd.substr(r.size());
  std::vector<std::string> comps;
  std::size_t i = 0;
  while (i < below.size()) {
    while (i < below.size() && below[i] == '/') ++i;
    std::size_t j = i;
    while (j < below.size() && below[j] != '/') ++j;
    if (j > i) comps.push_back(below.substr(i, j - i));
    i = j;
  }
  t.cwd[bestDrive - 1] = comps;
}

int mapDrive(char letter, const std::string& hostRoot) {
  const int d = driveNumber(letter);
  if (d == 0) return kErrInvalidDrive;
  DriveTable& t = ready();
  // A missing directory is accepted without an error; driveReady reports it later.
  t.roots[d - 1] = hostRoot.empty() ? std::string() : canonicalHost(hostRoot);
  t.cwd[d - 1].clear();
  // The process follows only the current drive, so remapping another one leaves its working
  // directory alone.
  if (d == t.current) syncProcessDirectory(t);
  return 0;
}

// Looks at the disk on each call, so a mapped drive stops being ready when its directory
// disappears and recovers when it returns.
bool driveReady(int drive) {
  if (drive < 1 || drive > kDriveCount) return false;
  const std::string& r = ready().roots[drive - 1];
  return !r.empty() && isDirectory(r);
}

std::string driveRoot(int drive) {
  if (drive < 1 || drive > kDriveCount) return {};
  return ready().roots[drive - 1];
}

int currentDrive() { return ready().current; }

int setCurrentDrive(int drive) {
  if (drive < 1 || drive > kDriveCount) return kErrInvalidDrive;
  // Both checks come before the table is changed, which is what keeps the old drive on failure.
  if (!driveReady(drive)) return kErrDriveNotReady;
  DriveTable& t = ready();
  t.current = drive;
  syncProcessDirectory(t);
  return 0;
}

int driveNumber(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a' + 1;
  if (letter >= 'A' && letter <= 'Z') return letter - 'A' + 1;
  return 0;
}

char driveLetter(int drive) {
  return drive >= 1 && drive <= kDriveCount ? static_cast<char>('A' + drive - 1) : '?';
}

int getCurrentDirectory(int drive, std::string& out) {
  DriveTable& t = ready();
  if (drive == 0) drive = t.current;
  if (drive < 1 || drive > kDriveCount) return kErrInvalidDrive;
  if (!driveReady(drive)) return kErrDriveNotReady;
  out = std::string(1, driveLetter(drive)) + ":\\";
  bool first = true;
  for (const auto& c : t.cwd[drive - 1]) {
    if (!first) out += "\\";
    out += detail::upper(dosName(c));
    first = false;
  }
  return 0;
}

int changeDirectory(const std::string& dosPath) {
  detail::Resolved r;
  const int e = detail::resolve(dosPath, r);
  if (e != 0) return e;
  if (!r.path.exists || !isDirectory(r.path.host)) return kErrPathNotFound;
  // resolve has already loaded the table through ready(), so plain table() is enough.
  DriveTable& t = table();
  t.cwd[r.path.drive - 1] = r.components;
  if (r.path.drive == t.current) syncProcessDirectory(t);
  return 0;
}

int makeDirectory(const std::string& dosPath) {
  detail::Resolved r;
  const int e = detail::resolve(dosPath, r);
  if (e != 0) return e;
  if (r.components.empty() || r.path.exists) return kErrAccessDenied;
  if (!r.path.parentExists) return kErrPathNotFound;
  if (!nameAllowed(dosName(r.components.back()))) return kErrPathNotFound;
  if (::mkdir(r.path.host.c_str(), 0777) != 0) {
    const int err = errno;
    return err == EEXIST ? kErrAccessDenied : dosErrorFromErrno(err);
  }
  return 0;
}

int removeDirectory(const std::string& dosPath) {
  detail::Resolved r;
  const int e = detail::resolve(dosPath, r);
  if (e != 0) return e;
  if (!r.path.exists || !isDirectory(r.path.host)) return kErrPathNotFound;
  if (r.components.empty()) return kErrAccessDenied;
  DriveTable& t = table();
  for (int i = 0; i < kDriveCount; ++i) {
    if (t.roots[i].empty()) continue;
    // Compares canonical forms because drives can overlap: with C: = "/" in \SRV\X and D: =
    // "/srv", removing D:\X gives 16, as it is C:'s current directory.
    if (canonicalHost(detail::hostOf(i + 1, t.cwd[i])) == canonicalHost(r.path.host)) return kErrCurrentDirectory;
  }
  if (::rmdir(r.path.host.c_str()) != 0) {
    const int err = errno;
    // The general mapping turns ENOENT into 2, file not found; for a directory the answer is 3.
    return err == ENOENT ? kErrPathNotFound : dosErrorFromErrno(err);
  }
  return 0;
}

int resolvePath(const std::string& dosPath, ResolvedPath& out) {
  detail::Resolved r;
  const int e = detail::resolve(dosPath, r);
  // Copied even on failure, so the caller can see the drive and any host path worked out so far.
  out = r.path;
  return e;
}

// A missing last component still gives a path, so a result that is not empty does not prove that
// the file exists.
std::string hostPath(const std::string& dosPath) {
  detail::Resolved r;
  return detail::resolve(dosPath, r) == 0 ? r.path.host : std::string();
}

int expandPath(const std::string& dosPath, std::string& out) {
  detail::Resolved r;
  const int e = detail::resolve(dosPath, r);
  if (e != 0) return e;
  out = std::string(1, driveLetter(r.path.drive)) + ":\\";
  for (std::size_t i = 0; i < r.components.size(); ++i) {
    const bool last = i + 1 == r.components.size();
    if (i > 0) out += "\\";
    const std::string name = dosName(r.components[i]);
    out += (last && !r.lastExisting) ? name : detail::upper(name);
  }
  return 0;
}

int dosPathFromHost(const std::string& hostPathIn, std::string& out) {
  DriveTable& t = ready();
  std::string host = normaliseHost(hostPathIn);
  if (host.empty()) return kErrPathNotFound;
  // Resolve links in the part that exists, so that it compares with the canonical roots.
  {
    std::string head = host, tail;
    while (head != "/" && !isDirectory(head) && ::access(head.c_str(), F_OK) != 0) {
      const std::size_t slash = head.rfind('/');
      tail = head.substr(slash) + tail;
      head = slash == 0 ? "/" : head.substr(0, slash);
    }
    std::string canon = canonicalHost(head);
    host = (canon == "/" && !tail.empty()) ? tail : canon + tail;
  }
  std::size_t best = 0;
  int bestDrive = 0;
  for (int i = 0; i < kDriveCount; ++i) {
    const std::string& r = t.roots[i];
    if (r.empty()) continue;
    const bool inside = r == "/" || host == r ||
                        (host.size() > r.size() && host.compare(0, r.size(), r) == 0 && host[r.size()] == '/');
    if (!inside) continue;
    const std::size_t depth = r == "/" ? 0 : r.size();
    if (bestDrive == 0 || depth > best || (depth == best && i == 2)) {
      best = depth;
      bestDrive = i + 1;
    }
  }
  if (bestDrive == 0) return kErrPathNotFound;
  const std::string& r = t.roots[bestDrive - 1];
  const std::string below = r == "/" ? host : host.substr(r.size());
  out = std::string(1, driveLetter(bestDrive)) + ":\\";
  std::string sofar = r;
  std::size_t i = 0;
  bool first = true;
  while (i < below.size()) {
    while (i < below.size() && below[i] == '/') ++i;
    std::size_t j = i;
    while (j < below.size() && below[j] != '/') ++j;
    if (j > i) {
      const std::string part = below.substr(i, j - i);
      sofar += (sofar == "/" ? "" : "/") + part;
      if (!first) out += "\\";
      out += ::access(sofar.c_str(), F_OK) == 0 ? detail::upper(dosName(part)) : dosName(part);
      first = false;
    }
    i = j;
  }
  return 0;
}

}  // namespace dos
