// The simulated programmer card that promcard plugs into the port layer when the environment
// asks for it, in place of the host's ports:
//   DOS_MPS1_SIM=<file>             a simulated MPS1 card at 300h; the EPROM in its socket is
//                                   that file (32,768 bytes for a 27C256, 65,536 for a 27C512)
//   DOS_MPS1_SIM_TIMEBASE_US=<n>    the card's timebase runs in real time, n microseconds a
//                                   period (1 to 1000000): a card that takes its time
// A save of the file that fails is shown on the screen, after the card operation that changed
// the EPROM, with a wait for Return; the EPROM keeps the change for the next save.
#pragma once

#include <string>

namespace mps1 {

// Plugs the simulated card in when DOS_MPS1_SIM names a file; false (nothing plugged) when
// it is not set.
bool PlugSimulatedCard();
// Unplugs the simulated card, saving its EPROM: the reason when that save failed, else empty.
std::string UnplugSimulatedCard();

}  // namespace mps1
