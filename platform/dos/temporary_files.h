// The temporary and work files of the running program, removed when a signal ends it.
//
// A file that the program makes only to rename it over another one or to delete it later (the
// temporary file of a rewrite, a work file) carries a mark while it exists. When HUP, TERM,
// INT or QUIT ends the program, every marked file is removed first, so that nothing of an
// unfinished operation stays on the disk; the files the operation was to replace are still as
// they were. The terminal back end's handlers remove the marked files before they hand the
// terminal back; catchEndingSignals() covers the rest of the run (before the terminal is
// taken, after it was given back, while another program has it).
//
// The marks live in a fixed table of host paths, which the signal handler reads with nothing
// but unlink(): no allocation, no lock.
#pragma once

#include <signal.h>

#include <cstddef>
#include <string>

namespace dos {

// The signals that end the program and remove its marked files.
inline constexpr int kEndingSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
bool isEndingSignal(int sig);

// How many files can carry a mark at once; a mark beyond that is not taken.
inline constexpr std::size_t kTemporaryFileMarks = 16;

// The mark of one file, held by whoever made the file, until it is renamed or deleted.
class TemporaryFileMark {
 public:
  TemporaryFileMark() = default;
  ~TemporaryFileMark() { clear(); }  // the file itself is not touched
  TemporaryFileMark(const TemporaryFileMark&) = delete;
  TemporaryFileMark& operator=(const TemporaryFileMark&) = delete;

  // Marks the file of the host path (a relative one counts from the host's current
  // directory now); a mark this object held before is cleared. False when the table is full
  // or the path too long: the file is then not removed by a signal.
  bool mark(const std::string& hostPath);
  // The file was renamed or deleted: a signal leaves its name alone from now on.
  void clear();
  bool marked() const { return slot_ >= 0; }

 private:
  int slot_ = -1;
};

// Removes every marked file of this process; the marks stay until their holders clear them.
// Safe in a signal handler.
void removeTemporaryFiles();

// For each ending signal that whoever started the program does not ignore: a handler that
// removes the marked files and then lets the signal end the program as it would have.
// Install before the terminal back end, whose own handlers run first and then pass the
// signal on to this one.
void catchEndingSignals();

// The ending signals held back for a scope, so that a file is made and marked in one step:
// one that comes meanwhile is delivered at the end of the scope, when the mark is in place.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace dos
