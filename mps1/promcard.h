// The promcard program: the EPROM programmer core with the MPS1 card.
#pragma once

namespace mps1 {

// Runs the program on the screen back end in place (the terminal, or a test's headless one)
// and returns its exit code.
int PromcardMain(int argc, const char* const* argv);

}  // namespace mps1
