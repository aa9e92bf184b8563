// promcard: the EPROM programmer for the 4630/4633 transceivers working through the
// Mondotronics MPS1 programmer card.
//   promcard [work drive [data file (not used by the card) [configuration drive]]]
#include "mps1/promcard.h"
#include "platform/dos/fatal.h"
#include "platform/dos/temporary_files.h"
#include "platform/screen/terminal.h"

int main(int argc, char** argv) {
  // Before the terminal back end, whose handlers pass the signals on to these.
  dos::catchEndingSignals();
  scr::openTerminal();
  const int code = mps1::PromcardMain(argc, argv);
  dos::runProgramEndHooks();
  return code;
}
