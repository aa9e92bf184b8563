// Drive letters, the current drive, each drive's current directory, and DOS paths.
//
// Drive letters map to host directories: DOS_DRIVE_A ... DOS_DRIVE_Z name them. Without
// DOS_DRIVE_C, drive C: is the host root "/". The current drive at start is the drive whose
// directory holds the process's working directory (the deepest one when several do; C: first
// on a tie), with that working directory as its current directory; when no drive holds it, C:
// with its root. Every other drive starts at its root. A drive without a mapping (or mapped to
// a directory that is missing) is not ready.
//
// Drive numbers follow DOS: 1 = A, 2 = B, ... 26 = Z; where a call takes 0 it means the
// current drive.
//
// A DOS path has an optional drive prefix "X:", components separated by "\" or "/", and is
// absolute when it starts with a separator, else relative to the drive's current directory.
// "." and ".." work as on DOS; ".." never leaves the drive's directory (it is "path not found"
// at the root). Existing components are found regardless of letter case (an exact match is
// preferred); a component that does not exist keeps the name as given.
//
// Paths shown the DOS way ("C:\DIR\SUB") have existing components in upper case, as DOS shows
// them.
//
// The programs see names in code page 437; on the host, names are UTF-8. Every DOS name that
// reaches the host goes through hostName, and every host name the programs see through
// dosName: a typed "DIR \x81" (code page 437's u umlaut) creates and finds the host's
// "DIR \xC3\xBC". A host character that code page 437 cannot show (or a byte that is not
// UTF-8) is shown as kNameStandIn; such a name is still found, since a component that does not
// exist as given is looked for among the names whose DOS form it is.
//
// The process's working directory follows the current drive's current directory, so that a
// program started from here starts where DOS would start it.
#pragma once

#include <string>
#include <string_view>

namespace dos {

inline constexpr int kDriveCount = 26;

// The character shown for a host character that code page 437 cannot show.
inline constexpr char kNameStandIn = '\xFE';

// The host form of a DOS name or path (code page 437 to UTF-8; ASCII stays as it is).
std::string hostName(std::string_view dosName);
// The DOS form of a host name or path (UTF-8 to code page 437; ASCII stays as it is).
std::string dosName(std::string_view hostName);

// True for a character that DOS refuses in a file or directory name: the control
// characters, the wildcards "*" and "?", and "\"+,:;<=>[]|" (a dot, "\" and "/" separate
// the parts of a name and of a path and are not counted here).
bool refusedInName(char c);
// True when a name (one component of a path) holds no character that DOS refuses.
bool nameAllowed(std::string_view name);

// Reads DOS_DRIVE_A..Z and the process's working directory afresh (done on first use).
void resetDrivesFromEnvironment();

// Maps a drive to a host directory (a test or set-up may do this in place of the
// environment); the drive's current directory goes back to its root. Returns 0, 15 for a
// letter outside A..Z. An empty host directory removes the mapping.
int mapDrive(char letter, const std::string& hostRoot);

// True when the drive (1 = A) has a mapping to an existing directory.
bool driveReady(int drive);
// The host directory of a drive (1 = A), empty without a mapping.
std::string driveRoot(int drive);

// The current drive, 1 = A.
int currentDrive();
// Selects the current drive (1 = A). Returns 0, 15 for a number outside 1..26, 21 for a drive
// that is not ready (the current drive then stays).
int setCurrentDrive(int drive);
// The drive number of a letter (either case), 0 when it is not a letter.
int driveNumber(char letter);
char driveLetter(int drive);

// The current directory of a drive (0 = current, 1 = A) as DOS shows it: "C:\DIR\SUB", or
// "C:\" at the root. Returns 0, 15 or 21.
int getCurrentDirectory(int drive, std::string& out);

// Changes the current directory of the drive the path names (the current drive without a
// prefix); the current drive stays. Returns 0, 3 (no such directory), 15 or 21.
int changeDirectory(const std::string& dosPath);
// Creates a directory (the name as given). Returns 0, 3 (parent missing, or a name with a
// character that DOS refuses), 5 (exists or not allowed), 15, 19 or 21.
int makeDirectory(const std::string& dosPath);
// Removes an empty directory. Returns 0, 3, 5 (not empty, or not allowed), 16 (it is the
// current directory of a drive), 15 or 21.
int removeDirectory(const std::string& dosPath);

// A DOS path resolved onto the host.
struct ResolvedPath {
  std::string host;           // the host path (absolute)
  int drive = 0;              // 1 = A
  bool exists = false;        // the whole path names an existing file or directory
  bool parentExists = false;  // the directory that would hold the last component exists
};

// Resolves a DOS path. Returns 0 (also for a missing last component: out.exists false),
// 3 (an empty path, a missing directory on the way, ".." above the root), 15 (not a drive
// letter) or 21 (drive not ready). An intermediate component that is missing gives 3 with
// out.host still filled in as given.
int resolvePath(const std::string& dosPath, ResolvedPath& out);

// The host path of a DOS path, empty when it cannot be resolved (see resolvePath).
std::string hostPath(const std::string& dosPath);

// The full DOS form of a path: drive, absolute directory, name ("C:\DIR\new.kvm": existing
// components upper-cased, a new last component as given). Returns 0, 3, 15 or 21.
int expandPath(const std::string& dosPath, std::string& out);

// The DOS form of a host path ("/srv/data/x" with D: = /srv -> "D:\DATA\X"): the drive whose
// directory holds it (the deepest mapping wins; relative host paths are taken from the
// process's working directory). Returns 0, or 3 when no drive holds it.
int dosPathFromHost(const std::string& hostPath, std::string& out);

}  // namespace dos
