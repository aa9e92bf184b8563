#include "platform/dos/temporary_files.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace dos {
namespace {

enum SlotState : int { kFree = 0, kFilling = 1, kMarked = 2 };

// One marked file: its absolute host path, and the process that marked it (a child between
// its fork and its exec shares the table and must not remove its parent's files).
struct Slot {
  std::atomic<int> state{kFree};
  pid_t owner = 0;
  char path[PATH_MAX] = {};
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the states");

Slot gSlots[kTemporaryFileMarks];

struct sigaction gPrevious[NSIG]{};

void onEndingSignal(int sig) {
  const int saved = errno;
  removeTemporaryFiles();
  // Then the signal ends the program as it would have without this handler.
  ::sigaction(sig, &gPrevious[sig], nullptr);
  ::raise(sig);
  errno = saved;
}

}  // namespace

bool isEndingSignal(int sig) {
  for (int s : kEndingSignals)
    if (s == sig) return true;
  return false;
}

bool TemporaryFileMark::mark(const std::string& hostPath) {
  clear();
  std::string full = hostPath;
  if (full.empty()) return false;
  if (full.front() != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return false;
    full = std::string(cwd) + "/" + full;
  }
  if (full.size() >= PATH_MAX) return false;
  for (std::size_t i = 0; i < kTemporaryFileMarks; ++i) {
    Slot& s = gSlots[i];
    int expected = kFree;
    if (!s.state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(s.path, full.c_str(), full.size() + 1);
    s.owner = ::getpid();
    s.state.store(kMarked);
    slot_ = static_cast<int>(i);
    return true;
  }
  return false;
}

void TemporaryFileMark::clear() {
  if (slot_ < 0) return;
  gSlots[slot_].state.store(kFree);
  slot_ = -1;
}

void removeTemporaryFiles() {
  const pid_t self = ::getpid();
  for (Slot& s : gSlots) {
    if (s.state.load() != kMarked || s.owner != self) continue;
    ::unlink(s.path);
    // The slot stays taken: its holder still clears it, and nothing marks anew in here.
  }
}

void catchEndingSignals() {
  struct sigaction sa{};
  sa.sa_handler = onEndingSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  for (int sig : kEndingSignals) {
    struct sigaction previous{};
    if (::sigaction(sig, nullptr, &previous) != 0) continue;
    if (previous.sa_handler == SIG_IGN) continue;  // ignored by whoever started us
    if (previous.sa_handler == onEndingSignal) continue;  // installed already
    gPrevious[sig] = previous;
    ::sigaction(sig, &sa, nullptr);
  }
}

EndingSignalsHeld::EndingSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int sig : kEndingSignals) sigaddset(&held, sig);
  ::sigprocmask(SIG_BLOCK, &held, &previous_);
}

EndingSignalsHeld::~EndingSignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace dos
