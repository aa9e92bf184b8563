// Processor time the calling thread has used, for tests that show a wait sleeps instead of
// looking again and again.
#pragma once

#include <ctime>

namespace testsupport {

// In milliseconds.
inline double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace testsupport
