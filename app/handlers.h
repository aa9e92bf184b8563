// KM's long-lived objects and how commands reach them.
//
// The file manager, the print manager and the transceiver link are not views: the framework's
// event dispatch never reaches them, so the menu bar and the application hand them their
// commands by calling handleEvent directly. main sets each pointer once; an object that is
// not there (null) receives nothing.
#pragma once

#include "chanstore/km_commands.h"  // CommandHandler
#include "platform/tv/event.h"

class TView;
class ConfigFile;

// The program-wide objects (set by main, null until then).
extern CommandHandler* fileManager;
extern CommandHandler* printManager;
extern CommandHandler* transceiverLink;
extern TView* channelEditor;
extern TView* fileInfoLine;

// Builds a command event (command number, info pointer) and hands it straight to the target's
// handleEvent. Returns true when the target cleared the event; a null target does nothing.
bool sendCommand(CommandHandler* target, ushort command, void* infoPtr = nullptr);
bool sendCommand(TView* target, ushort command, void* infoPtr = nullptr);
bool sendCommand(ConfigFile* target, ushort command, void* infoPtr = nullptr);
