// File search as DOS does it: find-first/find-next with a wildcard pattern and an attribute
// mask, and the FCB search (DOS functions 11h/12h) on the same code.
//
// Only names that fit 8.3 are listed (1 to 8 characters, optionally "." and 1 to 3 characters,
// characters DOS allows in names), upper-cased as DOS shows them, in name order. Names are
// matched regardless of case; of two host names that differ only in case, one is listed (the
// one a DOS path of that name opens: an upper-case name before a lower-case one).
//
// Attribute mask: normal files (also read-only or archive ones) are always found; hidden,
// system and directory entries only when the mask has their bit; a mask of exactly 08h finds
// the volume label alone (these drives have none). A subdirectory lists "." and ".." when the
// mask has the directory bit.
//
// Wildcards with DOS 8.3 semantics: the pattern's name and extension are matched separately,
// each blank-padded to 8 and 3; "?" matches one character or the padding, "*" fills the rest
// of its part with "?". So "*.*" finds every name, "*" only names without an extension,
// "PROMFILE.*" every extension of PROMFILE, "*.KVM" the names ending in .KVM.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/dos/attributes.h"

namespace dos {

struct SearchState;

// One entry found.
struct SearchRec {
  std::uint8_t attr = 0;
  std::uint16_t time = 0;  // DOS packed
  std::uint16_t date = 0;  // DOS packed
  std::uint32_t size = 0;  // clamped to 32 bits
  std::string name;        // "NAME.EXT", upper case
  std::shared_ptr<SearchState> state;  // the rest of the search
};

// Starts a search with a DOS path whose last component is the pattern ("C:\DATA\*.KVM",
// "*.*"). Returns 0 with the first entry, 18 (no more files) when nothing matches, 3 when
// the directory does not exist, 15 or 21 for the drive.
int findFirst(const std::string& pattern, std::uint8_t attrMask, SearchRec& rec);
// The next entry: 0, or 18 at the end.
int findNext(SearchRec& rec);

// True when a DOS name fits 8.3 with characters DOS allows (code page 437's upper half among
// them; see refusedInName).
bool fitsEightDotThree(const std::string& name);
// The 11-character blank-padded form of a name or pattern ("AB.C" -> "AB      C  "), "*"
// expanded to "?"; upper-cased.
std::string toFcbName(const std::string& name);
// True when a name ("NAME.EXT") matches a pattern ("*.KVM"), regardless of case.
bool matchesPattern(const std::string& pattern, const std::string& name);

// The FCB search. An FCB (37 bytes): byte 0 the drive (0 = current, 1 = A), bytes 1-8 the
// name pattern, bytes 9-11 the extension pattern ("?" matches any character, blank only the
// padding; the letters are compared regardless of case). The result goes into the disk
// transfer area as an unopened FCB: byte 0 the drive (1 = A), bytes 1-8 the name and 9-11 the
// extension, blank-padded, upper case; byte 12 the attribute, bytes 23-24 the time, 25-26
// the date, 29-32 the size (little-endian). Normal files are found (not directories, hidden
// or system entries). The returned value is AL: 0 found, FFh no (more) files.
using Fcb = std::array<std::uint8_t, 37>;

class FcbSearch {
 public:
  std::uint8_t findFirst(const Fcb& fcb, Fcb& dta);  // DOS function 11h
  std::uint8_t findNext(Fcb& dta);                   // DOS function 12h

 private:
  std::shared_ptr<SearchState> state_;
  int drive_ = 0;
};

}  // namespace dos
