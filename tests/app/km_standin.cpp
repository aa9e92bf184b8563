// km as main builds it, for the run in a real terminal, with a stand-in file manager that ends
// the program on cmQuitProgram (as the real one does after its questions).
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/handlers.h"
#include "app/kmmain.h"
#include "platform/dos/program.h"
#include "platform/screen/terminal.h"
#include "platform/tv/program.h"

namespace {

class QuittingFileManager : public CommandHandler {
 public:
  void handleEvent(TEvent& event) override {
    if (event.what != evCommand) return;
    if (event.message.command == cmQuitProgram) {
      TEvent quit;
      quit.what = evCommand;
      quit.message = MessageEvent{cmQuit, nullptr};
      TProgram::application->putEvent(quit);
    }
    event.what = evNothing;
  }
};

}  // namespace

int main(int argc, char** argv) {
  scr::openTerminal();
  std::string self = dos::programPath();
  std::vector<char*> args(argv, argv + argc);
  if (args.empty()) args.push_back(nullptr);
  args[0] = self.data();
  KmParts parts = standardParts();
  parts.makeFileManager = [] { return new QuittingFileManager; };
  return kmMain(argc > 0 ? argc : 1, args.data(), parts);
}
