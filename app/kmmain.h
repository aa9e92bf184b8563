// KM's start-up and end: builds the application and the long-lived objects in their fixed
// order, runs the event loop, and at the end hands the process over to the launcher KV.EXE
// beside the program file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TView;
class CommandHandler;

// How main builds the objects that have classes of their own and what it uses of the machine.
// An object whose maker is empty is not there (its pointer stays null and it receives nothing).
struct KmParts {
  std::function<TView*()> makeFileInfoLine;
  std::function<TView*()> makeUsingPanel;
  std::function<TView*()> makeChannelEditor;
  std::function<CommandHandler*()> makeFileManager;
  std::function<CommandHandler*()> makePrintManager;
  std::function<CommandHandler*()> makeTransceiverLink;
  // Free heap in bytes.
  std::function<std::uint64_t()> freeHeap;
  // Replaces the program with another (returns only on failure, with the DOS error number).
  std::function<int(const std::string&, const std::vector<std::string>&)> overlay;
};

// The parts of the program: the information line, the instruction panel, the channel editor, the
// file manager (with the copy and move screen), the print manager and the transceiver link.
KmParts standardParts();

// The heap KM needs to run.
inline constexpr std::uint64_t kMinimumFreeHeap = 100000;

// The program: argument zero is the program file's DOS path. Returns 0 on every path that
// returns (the launcher could not be started, or too little memory).
int kmMain(int argc, char** argv, const KmParts& parts);
