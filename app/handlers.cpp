/*
 * Defines the program-wide object pointers and delivers commands to them synchronously, bypassing
 * any event queue.
 */
#include "app/handlers.h"

#include "chanstore/configfile.h"
#include "platform/tv/view.h"

CommandHandler* fileManager = nullptr;
CommandHandler* printManager = nullptr;
CommandHandler* transceiverLink = nullptr;
TView* channelEditor = nullptr;
TView* fileInfoLine = nullptr;

namespace {

// Calls handleEvent on the target's own type, so TView and ConfigFile must be complete here.
template <class Target>
bool deliver(Target* target, ushort command, void* infoPtr) {
  if (target == nullptr) return false;
  TEvent event;
  event.what = evCommand;
  event.message = MessageEvent{command, infoPtr};
  target->handleEvent(event);
  // A handler that leaves evCommand in place gives false, which callers cannot tell from a null
  // target.
  return event.what == evNothing;
}

}  // namespace

bool sendCommand(CommandHandler* target, ushort command, void* infoPtr) {
  return deliver(target, command, infoPtr);
}

bool sendCommand(TView* target, ushort command, void* infoPtr) {
  return deliver(target, command, infoPtr);
}

bool sendCommand(ConfigFile* target, ushort command, void* infoPtr) {
  return deliver(target, command, infoPtr);
}
