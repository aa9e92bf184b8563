// Shared between the files of this folder only.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "platform/dos/drives.h"

namespace dos::detail {

struct Resolved {
  ResolvedPath path;
  std::vector<std::string> components;  // host names below the drive's directory
  bool lastExisting = false;            // the last component was found on disk
};

// resolvePath with the components kept.
int resolve(const std::string& dosPath, Resolved& out);

// The host directory of a drive's components.
std::string hostOf(int drive, const std::vector<std::string>& components);

// Upper-cases ASCII letters.
std::string upper(std::string s);

// A host file time as DOS date and time words (a stamp before 1980 as 1 January 1980 0:00).
void fromHostTime(std::time_t secs, std::uint16_t& date, std::uint16_t& time);

}  // namespace dos::detail
