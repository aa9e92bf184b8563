// Processor time and wake-ups of the calling thread, for tests that show a wait sleeps instead
// of looking again and again.
#pragma once

#include <sys/resource.h>

#include <ctime>

namespace testsupport {

// In milliseconds.
inline double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The times the thread went to sleep of its own accord (each is one wake-up later): a wait that
// looks every 10 ms adds about 100 a second, one that sleeps until its event one or two.
inline long threadWakeUps() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_nvcsw;
}

}  // namespace testsupport
