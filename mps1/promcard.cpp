#include "mps1/promcard.h"

#include "mps1/card_startup.h"
#include "mps1/promcard_simulated_card.h"
#include "platform/dos/fatal.h"
#include "platform/screen/screen.h"
#include "promcore/startup.h"

namespace mps1 {

int PromcardMain(int argc, const char* const* argv) {
  PlugSimulatedCard();
  CardUnitInit();
  const int code = promcore::ProgramEntry(argc, argv);
  scr::flush();
  // A simulated card keeps its EPROM in a file: saved after every card operation, and here
  // once more when a save failed.
  const std::string lost = UnplugSimulatedCard();
  if (!lost.empty()) dos::fatalError("The simulated EPROM was not saved: " + lost);
  return code;
}

}  // namespace mps1
