#include "mps1/promcard.h"

#include "mps1/card_startup.h"
#include "platform/ioport/ioport.h"
#include "platform/screen/screen.h"
#include "promcore/startup.h"

namespace mps1 {

int PromcardMain(int argc, const char* const* argv) {
  CardUnitInit();
  const int code = promcore::ProgramEntry(argc, argv);
  scr::flush();
  // A simulated card keeps its EPROM in a file: written back here at the latest.
  ioport::endOfAccess();
  return code;
}

}  // namespace mps1
