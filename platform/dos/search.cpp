/*
 * Lists a directory once, at the start of a search, and then hands the entries out one at a time
 * from that snapshot, so files created or deleted meanwhile do not change a running search. The
 * path search and the FCB search share the listing and the comparison of 11-character blank-padded
 * names, and differ in how they find the directory and deliver an entry. A find-next without a
 * successful find-first reports the end of the search.
 */
#include "platform/dos/search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "platform/dos/attributes.h"
#include "platform/dos/clock.h"
#include "platform/dos/drives_internal.h"
#include "platform/dos/errors.h"

namespace dos {

// Held through a shared_ptr: copies of a SearchRec share one cursor, so advancing one copy
// advances the others.
struct SearchState {
  std::vector<SearchRec> entries;
  std::size_t next = 0;
};

namespace {

// A character of an 8.3 name: not one DOS refuses, no blank, no dot, no separator.
bool allowedInName(char c) { return c != ' ' && c != '.' && c != '\\' && c != '/' && !refusedInName(c); }

// Both in the 11-character form, upper case.
bool match11(const std::string& p, const std::string& n) {
  for (std::size_t i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

// Lists a host directory the way DOS would: names in their DOS form that fit 8.3 only, upper
// case, one entry per name, filtered by the attribute mask and the 11-character pattern.
// `dots` adds "." and "..".
std::vector<SearchRec> listDirectory(const std::string& dir, std::uint8_t mask, const std::string& pattern11,
                                     bool dots) {
  std::vector<SearchRec> out;
  if (mask == faVolumeID) return out;  // no volume labels on these drives
  DIR* d = ::opendir(dir.c_str());
  // A directory that cannot be opened looks like an empty one, so the search ends with "no more
  // files".
  if (d == nullptr) return out;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    // The test uses the DOS form, but the host name is kept because stat needs it.
    if (fitsEightDotThree(dosName(n))) names.push_back(n);
  }
  ::closedir(d);
  // In DOS name order; among names that differ only in case the first in host order counts.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string ua = detail::upper(dosName(a)), ub = detail::upper(dosName(b));
    return ua != ub ? ua < ub : a < b;
  });
  std::vector<std::string> seen;
  const std::uint8_t special = faHidden | faSysFile | faDirectory;
  auto consider = [&](const std::string& hostName, const std::string& dosName) {
    if (!match11(pattern11, toFcbName(dosName))) return;
    const std::string full = (dir == "/" ? std::string() : dir) + "/" + hostName;
    struct stat st{};
    if (::stat(full.c_str(), &st) != 0) return;  // a dangling link
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return;  // devices, pipes, sockets
    SearchRec rec;
    rec.attr = attributesFromMode(st.st_mode);
    // Drops an entry with any special bit the mask lacks: a hidden directory needs both bits in
    // the mask. Read-only and archive are not in `special` and never exclude a file.
    if ((rec.attr & special & ~mask) != 0) return;
    detail::fromHostTime(st.st_mtime, rec.date, rec.time);
    // Directories keep size 0. A 5 GiB file shows FFFFFFFFh, where plain truncation would show 1
    // GiB.
    if (S_ISREG(st.st_mode))
      rec.size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<std::uint32_t>(st.st_size);
    rec.name = dosName;
    out.push_back(std::move(rec));
  };
  if (dots && (mask & faDirectory) != 0) {
    consider(".", ".");
    consider("..", "..");
  }
  for (const auto& n : names) {
    const std::string up = detail::upper(dosName(n));
    if (std::find(seen.begin(), seen.end(), up) != seen.end()) continue;
    // Recorded before the filters run: if the first of two names differing in case is then
    // rejected, the second is not listed in its place.
    seen.push_back(up);
    consider(n, up);
  }
  return out;
}

// Leaves rec.state alone. Listed entries have a null state, so assigning the whole record would
// end the caller's search.
void fill(SearchRec& rec, const SearchRec& from) {
  rec.attr = from.attr;
  rec.time = from.time;
  rec.date = from.date;
  rec.size = from.size;
  rec.name = from.name;
}

void putLe(std::uint8_t* p, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void toDta(int drive, const SearchRec& rec, Fcb& dta) {
  dta.fill(0);
  dta[0] = static_cast<std::uint8_t>(drive);
  const std::string n11 = toFcbName(rec.name);
  for (int i = 0; i < 11; ++i) dta[1 + i] = static_cast<std::uint8_t>(n11[i]);
  dta[12] = rec.attr;
  putLe(&dta[23], rec.time, 2);
  putLe(&dta[25], rec.date, 2);
  putLe(&dta[29], rec.size, 4);
}

}  // namespace

bool fitsEightDotThree(const std::string& name) {
  const std::size_t dot = name.find('.');
  const std::string base = name.substr(0, dot);
  if (base.empty() || base.size() > 8) return false;
  for (char c : base)
    if (!allowedInName(c)) return false;
  if (dot == std::string::npos) return true;
  // A second dot ends up in the extension and is refused there, so "A.B.C" does not fit; neither
  // does "A.", with its empty extension.
  const std::string ext = name.substr(dot + 1);
  if (ext.empty() || ext.size() > 3) return false;
  for (char c : ext)
    if (!allowedInName(c)) return false;
  return true;
}

std::string toFcbName(const std::string& name) {
  // Splitting these at the dot would leave nothing but blanks.
  if (name == "." || name == "..") return name + std::string(11 - name.size(), ' ');
  std::string out(11, ' ');
  const std::size_t dot = name.find('.');
  const std::string base = name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  auto put = [&out](const std::string& part, std::size_t at, std::size_t width) {
    for (std::size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        for (std::size_t k = i; k < width; ++k) out[at + k] = '?';
        return;
      }
      out[at + i] = part[i];
    }
  };
  put(base, 0, 8);
  put(ext, 8, 3);
  return detail::upper(out);
}

bool matchesPattern(const std::string& pattern, const std::string& name) {
  return match11(toFcbName(pattern), toFcbName(name));
}

int findFirst(const std::string& pattern, std::uint8_t attrMask, SearchRec& rec) {
  // Cleared first, so after an error a findNext on this record returns 18.
  rec = SearchRec{};
  std::string dirPart, namePart;
  const std::size_t cut = pattern.find_last_of("\\/");
  if (cut != std::string::npos) {
    // The separator stays, so that "\*.*" gives "\" and not an empty directory part.
    dirPart = pattern.substr(0, cut + 1);
    namePart = pattern.substr(cut + 1);
  } else if (pattern.size() >= 2 && pattern[1] == ':') {
    dirPart = pattern.substr(0, 2);
    namePart = pattern.substr(2);
  } else {
    namePart = pattern;
  }
  if (dirPart.empty()) dirPart = ".";
  else if (dirPart.size() == 2 && dirPart[1] == ':') dirPart += ".";
  detail::Resolved r;
  const int e = detail::resolve(dirPart, r);
  if (e != 0) return e;
  struct stat st{};
  if (!r.path.exists || ::stat(r.path.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kErrPathNotFound;
  // Checked after the directory, so a path ending in a separator gives 3 when the directory is
  // missing and 18 when it exists.
  if (namePart.empty()) return kErrNoMoreFiles;
  auto state = std::make_shared<SearchState>();
  state->entries = listDirectory(r.path.host, attrMask, toFcbName(namePart), !r.components.empty());
  rec.state = state;
  return findNext(rec);
}

int findNext(SearchRec& rec) {
  // At the end the record keeps the last entry found.
  if (!rec.state || rec.state->next >= rec.state->entries.size()) return kErrNoMoreFiles;
  fill(rec, rec.state->entries[rec.state->next++]);
  return 0;
}

std::uint8_t FcbSearch::findFirst(const Fcb& fcb, Fcb& dta) {
  state_.reset();
  int drive = fcb[0] == 0 ? currentDrive() : fcb[0];
  // Remembered for findNext, so later results carry the same drive even if the current drive
  // changes.
  drive_ = drive;
  std::string pattern(11, ' ');
  for (int i = 0; i < 11; ++i) pattern[i] = static_cast<char>(fcb[1 + i]);
  // Needed because match11 compares exactly and the listed names are upper case. This pattern
  // bypasses toFcbName, so "*" is not expanded.
  pattern = detail::upper(pattern);
  if (drive < 1 || drive > kDriveCount || !driveReady(drive)) return 0xFF;
  std::string dir;
  if (getCurrentDirectory(drive, dir) != 0) return 0xFF;
  detail::Resolved r;
  if (detail::resolve(dir, r) != 0 || !r.path.exists) return 0xFF;
  state_ = std::make_shared<SearchState>();
  // Mask 0 leaves out hidden, system and directory entries.
  state_->entries = listDirectory(r.path.host, 0, pattern, false);
  return findNext(dta);
}

std::uint8_t FcbSearch::findNext(Fcb& dta) {
  // On FFh the transfer area is left untouched.
  if (!state_ || state_->next >= state_->entries.size()) return 0xFF;
  toDta(drive_, state_->entries[state_->next++], dta);
  return 0;
}

}  // namespace dos
