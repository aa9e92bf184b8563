// The promser program: the EPROM programmer core with the data-file device.
#pragma once

namespace ma1000 {

// Runs the program on the screen back end in place (the terminal, or a test's headless one)
// and returns its exit code. The work file of an Intel HEX data file goes on every way out:
// here at the end, and from the program-end work of a run-time error.
int PromserMain(int argc, const char* const* argv);

}  // namespace ma1000
