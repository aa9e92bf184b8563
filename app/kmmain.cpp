#include "app/kmmain.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/application.h"
#include "app/channel_editor.h"
#include "app/commands.h"
#include "app/file_info_line.h"
#include "app/file_manager.h"
#include "app/handlers.h"
#include "app/instruction_panel.h"
#include "app/list_buffer.h"
#include "app/print_manager.h"
#include "chanstore/configfile.h"
#include "platform/dos/clock.h"
#include "platform/dos/program.h"
#include "platform/tv/desktop.h"
#include "tcvrlink/transceiverlink.h"

namespace {

// Physical memory not in use; the heap can grow at least that far.
std::uint64_t systemFreeHeap() {
  const long pages = ::sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages < 0 || pageSize <= 0) return kMinimumFreeHeap;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

TView* insertIntoDeskTop(const std::function<TView*()>& make) {
  TView* view = make ? make() : nullptr;
  if (view != nullptr && TProgram::deskTop != nullptr) TProgram::deskTop->insert(view);
  return view;
}

CommandHandler* create(const std::function<CommandHandler*()>& make) {
  return make ? make() : nullptr;
}

// The program's directory (everything up to the last backslash, which is kept) and KV.EXE.
std::string launcherPath(const char* programPath) {
  const std::string self = programPath != nullptr ? programPath : "";
  const std::size_t cut = self.rfind('\\');
  return (cut == std::string::npos ? std::string() : self.substr(0, cut + 1)) + "KV.EXE";
}

}  // namespace

KmParts standardParts() {
  KmParts parts;
  parts.makeFileInfoLine = [] { return new FileInfoLine; };
  parts.makeUsingPanel = [] { return new UsingPanel; };
  // File, Merge runs the copy and move screen over the desktop.
  FileManager::makeCopyMoveScreen = [](const TRect& bounds) -> TView* { return new ListBuffer(bounds); };
  parts.makeChannelEditor = [] { return new ChannelEditor; };
  parts.makeFileManager = [] { return new FileManager; };
  parts.makePrintManager = [] { return new PrintManager; };
  parts.makeTransceiverLink = [] {
    auto* link = new TransceiverLink;
    // The link's commands go straight to the file manager and the channel editor of the
    // moment (an object that is not there receives nothing).
    link->setTargets([](TEvent& event) { if (fileManager != nullptr) fileManager->handleEvent(event); },
                     [](TEvent& event) { if (channelEditor != nullptr) channelEditor->handleEvent(event); });
    // Program first asks the editor's focused field to check its value, as Save does, and the
    // focused row to be whole, as leaving it does: a frequency without a channel number would
    // not be sent, and the programming would still be reported a success.
    link->setFieldCheck([] {
      auto* editor = dynamic_cast<ChannelEditor*>(channelEditor);
      return editor == nullptr || (editor->validateCurrent() && editor->checkRow(editor->findFocus().row));
    });
    return link;
  };
  parts.freeHeap = systemFreeHeap;
  parts.overlay = dos::execProgram;
  return parts;
}

int kmMain(int argc, char** argv, const KmParts& parts) {
  const char* programPath = argc > 0 ? argv[0] : "";
  ProgrammerApp app;

  const std::uint64_t freeHeap = parts.freeHeap ? parts.freeHeap() : kMinimumFreeHeap;
  if (freeHeap < kMinimumFreeHeap) {
    // The message goes to the terminal the program was started from, where it stays.
    dos::suspendTerminal();
    std::printf("\nThere is not enough free memory to run KV for %s.\n", "5720/5860");
    std::fflush(stdout);
    dos::delayMs(4000);
    dos::resumeTerminal();
    return 0;
  }

  fileInfoLine = insertIntoDeskTop(parts.makeFileInfoLine);
  insertIntoDeskTop(parts.makeUsingPanel);
  configFile = new ConfigFile(programPath);
  channelEditor = insertIntoDeskTop(parts.makeChannelEditor);
  fileManager = create(parts.makeFileManager);
  printManager = create(parts.makePrintManager);
  transceiverLink = create(parts.makeTransceiverLink);

  sendCommand(fileManager, cmStartUp);
  app.run();

  delete transceiverLink;
  transceiverLink = nullptr;
  delete printManager;
  printManager = nullptr;
  delete fileManager;
  fileManager = nullptr;

  if (parts.overlay) parts.overlay(launcherPath(programPath), {"/m"});

  // The launcher could not be started: the program ends here.
  channelEditor = nullptr;
  fileInfoLine = nullptr;
  delete configFile;
  configFile = nullptr;
  return 0;
}
