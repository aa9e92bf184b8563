// promser: the EPROM programmer for the 4630/4633 transceivers working on an EPROM data file.
//   promser [work drive [data file [configuration drive]]]
#include "ma1000/data_file_device.h"
#include "ma1000/promser.h"
#include "platform/dos/fatal.h"
#include "platform/dos/temporary_files.h"
#include "platform/screen/terminal.h"

int main(int argc, char** argv) {
  // Before the terminal back end, whose handlers pass the signals on to these.
  dos::catchEndingSignals();
  scr::openTerminal();
  const int code = ma1000::PromserMain(argc, argv);
  dos::runProgramEndHooks();
  return code;
}
