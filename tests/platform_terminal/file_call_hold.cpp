// Loaded into a program under test (LD_PRELOAD), it holds the program inside one file call,
// so that a test can send a signal at exactly that moment: the first rename() whose source
// path, or unlink() whose path, contains FILE_CALL_HOLD_PATH (FILE_CALL_HOLD names the call,
// "rename" or "unlink") writes that path into the file FILE_CALL_HOLD_NOTE and then waits for
// signals for ever, the call not made. Every other call goes through unchanged, also those
// that the program's signal handlers make.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<bool> gHeld{false};

void holdAt(const char* call, const char* path) {
  const char* wanted = std::getenv("FILE_CALL_HOLD");
  const char* part = std::getenv("FILE_CALL_HOLD_PATH");
  const char* note = std::getenv("FILE_CALL_HOLD_NOTE");
  if (wanted == nullptr || part == nullptr || note == nullptr || path == nullptr) return;
  if (std::strcmp(wanted, call) != 0 || std::strstr(path, part) == nullptr) return;
  if (gHeld.exchange(true)) return;
  const int fd = ::open(note, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) {
    const ssize_t ignored = ::write(fd, path, std::strlen(path));
    (void)ignored;
    ::close(fd);
  }
  for (;;) ::pause();
}

// The real calls, looked up at load time (not first inside a signal handler).
using RenameFn = int (*)(const char*, const char*);
using UnlinkFn = int (*)(const char*);
RenameFn gRename = nullptr;
UnlinkFn gUnlink = nullptr;

__attribute__((constructor)) void findRealCalls() {
  gRename = reinterpret_cast<RenameFn>(::dlsym(RTLD_NEXT, "rename"));
  gUnlink = reinterpret_cast<UnlinkFn>(::dlsym(RTLD_NEXT, "unlink"));
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
  holdAt("rename", from);
  return gRename(from, to);
}

extern "C" int unlink(const char* path) {
  holdAt("unlink", path);
  return gUnlink(path);
}
