/*
 * Ends the program on an error, after running the clean-up functions registered with atProgramEnd.
 * runtimeError and fatalError share the same order: hooks first, then the message on stderr, then
 * immediate exit. runtimeErrorText supplies the wording for numbered errors.
 */
#include "platform/dos/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace dos {
namespace {

// A local static is built on first use, so hooks can be registered even while other files' globals
// are being initialised.
std::vector<std::function<void()>>& hooks() {
  static std::vector<std::function<void()>> h;
  return h;
}

}  // namespace

void atProgramEnd(std::function<void()> fn) { hooks().push_back(std::move(fn)); }

void runProgramEndHooks() {
  auto& h = hooks();
  // Runs the hooks in reverse order of registration. Each is removed before it is called, so a
  // hook that itself ends in runtimeError does not start again, and one registered by a running
  // hook is still picked up.
  while (!h.empty()) {
    // Moved out of the vector first, since a hook that registers another may make the vector
    // reallocate.
    auto fn = std::move(h.back());
    h.pop_back();
    // Calling an empty std::function would throw.
    if (fn) fn();
  }
}

std::string runtimeErrorText(int code) {
  switch (code) {
    case 1: return "Invalid function number";
    case 2: return "File not found";
    case 3: return "Path not found";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 6: return "Invalid file handle";
    case 8: return "Not enough memory";
    case 10: return "Invalid environment";
    case 11: return "Invalid format";
    case 12: return "Invalid file access code";
    case 13: return "Invalid data";
    case 15: return "Invalid drive number";
    case 16: return "Cannot remove current directory";
    case 17: return "Cannot rename across drives";
    case 18: return "No more files";
    case 19: return "Disk is write-protected";
    case 21: return "Drive not ready";
    case 23: return "CRC error in data";
    case 25: return "Disk seek error";
    case 27: return "Sector not found";
    case 29: return "Device write fault";
    case 30: return "Device read fault";
    case 31: return "General failure";
    case 32: return "Sharing violation";
    case 39: return "Disk full";
    case 80: return "File exists";
    case 100: return "Disk read error";
    case 101: return "Disk write error";
    case 102: return "File not assigned";
    case 103: return "File not open";
    case 104: return "File not open for input";
    case 105: return "File not open for output";
    case 106: return "Invalid numeric format";
    case 150: return "Disk is write-protected";
    case 151: return "Unknown unit";
    case 152: return "Drive not ready";
    case 153: return "Unknown command";
    case 154: return "CRC error in data";
    case 155: return "Bad drive request structure length";
    case 156: return "Disk seek error";
    case 157: return "Unknown media type";
    case 158: return "Sector not found";
    case 159: return "Printer out of paper";
    case 160: return "Device write fault";
    case 161: return "Device read fault";
    case 162: return "Hardware failure";
    case 203: return "Heap overflow error";
    case 204: return "Invalid pointer operation";
    default: return "I/O error";
  }
}

void runtimeError(int code) {
  runProgramEndHooks();
  std::fprintf(stderr, "Runtime error %d: %s\n", code, runtimeErrorText(code).c_str());
  // _Exit need not flush streams, so the message is pushed out here.
  std::fflush(stderr);
  // _Exit skips atexit handlers and static destructors, so clean-up has to be a hook. An exit
  // status keeps only 8 bits: 203 passes as it is, but 256 would read as 0, success, so codes
  // outside 1 to 255 become 1.
  std::_Exit(code > 0 && code < 256 ? code : 1);
}

// For failures without a number: the message is printed as given and the status is 1.
void fatalError(const std::string& message) {
  runProgramEndHooks();
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace dos
