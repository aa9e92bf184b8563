// km: the transceiver channel programmer.
#include <string>
#include <vector>

#include "app/kmmain.h"
#include "platform/dos/program.h"
#include "platform/dos/temporary_files.h"
#include "platform/screen/terminal.h"

int main(int argc, char** argv) {
  // Before the terminal back end, whose handlers pass the signals on to these.
  dos::catchEndingSignals();
  scr::openTerminal();
  // Argument zero is the program file's full DOS path, as the program's directory is where
  // its configuration file and its launcher live.
  std::string self = dos::programPath();
  std::vector<char*> args(argv, argv + argc);
  if (args.empty()) args.push_back(nullptr);
  args[0] = self.data();
  return kmMain(argc > 0 ? argc : 1, args.data(), standardParts());
}
