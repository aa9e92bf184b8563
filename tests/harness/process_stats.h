// What the kernel counts of another process (a program under test in a terminal): the times it
// went to sleep of its own accord, for tests that show a program sleeps while it waits.
#pragma once

namespace harness {

// Voluntary context switches of the process's main thread; -1 when it is gone.
long processWakeUps(int pid);

}  // namespace harness
