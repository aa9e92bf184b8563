/*
 * Finds one counter in the text of /proc/PID/status; without a matching line the result is -1.
 */
#include "tests/harness/process_stats.h"

#include <fstream>
#include <string>

namespace harness {

long processWakeUps(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const std::string key = "voluntary_ctxt_switches:";
  while (std::getline(status, line)) {
    // Matched at column 0, since nonvoluntary_ctxt_switches contains the key too.
    if (line.compare(0, key.size(), key) == 0) return std::stol(line.substr(key.size()));
  }
  return -1;
}

}  // namespace harness
