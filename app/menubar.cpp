/*
 * Builds the menu tree and carries its commands to the objects that act on them. handleEvent lets
 * the base menu bar work first, then sorts a remaining command by number through routeOf: help
 * commands open a screen directly, and the others go to one of four handlers. routeOf and
 * buildMenu have to be kept in step, as a menu command without a route is not delivered from here.
 */
#include "app/menubar.h"

#include "app/commands.h"
#include "app/handlers.h"
#include "app/help.h"

namespace {

enum class Route { none, help, fileManager, printManager, transceiverLink, channelEditor };

// The ranges include both ends, and the first match wins: 105 goes to help and 145 to the file
// manager. A new command whose number falls inside a range is routed there without further change,
// so numbers must be chosen with these bounds in mind.
Route routeOf(ushort command) {
  if ((command >= 100 && command <= 110) || command == cmHelpGettingAround) return Route::help;
  if ((command >= 140 && command <= 153) || command == cmDosShell || command == cmStartUp ||
      command == cmAllocateSerialNo)
    return Route::fileManager;
  if (command == cmPrinterOptions) return Route::printManager;
  if ((command >= 180 && command <= 189) || command == cmClearAllChannels)
    return Route::transceiverLink;
  if (command == cmStandardSettings || (command >= 206 && command <= 208))
    return Route::channelEditor;
  return Route::none;
}

}  // namespace

CommandMenuBar::CommandMenuBar(const TRect& bounds, TMenu* aMenu) : TMenuBar(bounds, aMenu) {}

CommandMenuBar::~CommandMenuBar() = default;

void CommandMenuBar::handleEvent(TEvent& event) {
  TMenuBar::handleEvent(event);
  // Keys and mouse events that the base class did not turn into a command leave here untouched.
  if (event.what != evCommand) return;
  const ushort command = event.message.command;
  switch (routeOf(command)) {
    case Route::none:
      // Returning before clearEvent is what lets an unrouted command travel on to other views.
      return;
    case Route::help:
      showHelp(command);
      break;
    case Route::fileManager:
      sendCommand(fileManager, command);
      break;
    case Route::printManager:
      sendCommand(printManager, command);
      break;
    case Route::transceiverLink:
      sendCommand(transceiverLink, command);
      break;
    case Route::channelEditor:
      sendCommand(channelEditor, command);
      break;
  }
  // A routed command is consumed whatever its target did with it, even when help had no topic to
  // show, so no other view acts on it a second time.
  clearEvent(event);
}

void CommandMenuBar::showHelp(ushort command) {
  const int topic = helpTopicOf(command);
  if (topic >= 0) runHelpScreen(topic);
}

TMenu* CommandMenuBar::buildMenu() {
  // Order carries the structure: each item joins the submenu named most recently before it, and
  // the next TSubMenu opens a new top-level menu. Shortcut keys share one space across all menus,
  // so with Alt-P on Print, Program answers to Alt-W. The last text is only the label shown beside
  // the item and must be changed along with the key.
  TSubMenu& tree =
      *new TSubMenu("~F~ile", kbAltF, hcFileMenu) +
      *new TMenuItem("~N~ew...", cmNewFile, kbAltN, hcNewFile, "Alt-N") +
      *new TMenuItem("~L~oad...", cmLoadFile, kbAltL, hcLoadFile, "Alt-L") +
      *new TMenuItem("~S~ave...", cmSaveFile, kbAltS, hcSaveFile, "Alt-S") +
      *new TMenuItem("Save ~A~s...", cmSaveFileAs, kbAltA, hcSaveFileAs, "Alt-A") +
      *new TMenuItem("~D~elete...", cmDeleteFile, kbAltD, hcDeleteFile, "Alt-D") +
      *new TMenuItem("~R~ename...", cmRenameFile, kbNoKey, hcRenameFile) +
      *new TMenuItem("~P~rint...", cmPrint, kbAltP, hcPrint, "Alt-P") +
      *new TMenuItem("~M~erge...", cmMergeLists, kbNoKey, hcMergeLists) +
      *new TMenuItem("P~e~rmissions...", cmFilePermissions, kbNoKey, hcFilePermissions) +
      *new TMenuItem("Change L~i~sts...", cmChangeLists, kbAltI, hcChangeLists, "Alt-I") +
      *new TMenuItem("~C~omment...", cmFileComment, kbNoKey, hcFileComment) +
      *new TMenuItem("D~o~s Shell...", cmDosShell, kbNoKey, hcDosShell) + newLine() +
      *new TMenuItem("~Q~uit", cmQuitProgram, kbAltQ, hcQuit, "Alt-Q") +
      *new TSubMenu("~T~ransceiver", kbAltT, hcTransceiverMenu) +
      *new TMenuItem("~R~ead...", cmReadTransceiver, kbAltR, hcReadTransceiver, "Alt-R") +
      *new TMenuItem("~P~rogram...", cmProgramTransceiver, kbAltW, hcProgramTransceiver, "Alt-W") +
      *new TMenuItem("~V~erify...", cmVerifyTransceiver, kbAltV, hcVerifyTransceiver, "Alt-V") +
      *new TMenuItem("Clear All ~C~hannels...", cmClearUnprotected, kbNoKey, hcClearUnprotected) +
      *new TSubMenu("~O~ptions", kbAltO, hcOptionsMenu) +
      *new TMenuItem("~P~rinter Options...", cmPrinterOptions, kbNoKey, hcPrinterOptions) +
      *new TMenuItem("~S~erial Port Options...", cmSerialOptions, kbNoKey, hcSerialOptions) +
      *new TMenuItem("~L~ocation of Files...", cmFileLocation, kbNoKey, hcFileLocation) +
      *new TMenuItem("Standard ~C~hannel Settings...", cmStandardSettings, kbNoKey,
                     hcStandardSettings) +
      *new TSubMenu("~H~elp", kbAltH, hcHelpMenu) +
      *new TMenuItem("~A~bout KV...", cmAbout, kbNoKey, hcAbout) +
      *new TMenuItem("~L~ayout...", cmHelpLayout, kbNoKey, hcHelpLayout) +
      *new TMenuItem("~C~hannel Information...", cmHelpChannelInfo, kbNoKey, hcHelpChannelInfo) +
      *new TMenuItem("~S~pecial Keys...", cmHelpSpecialKeys, kbNoKey, hcHelpSpecialKeys) +
      *new TMenuItem("~O~n Standard Settings...", cmHelpStandardSettings, kbNoKey,
                     hcHelpStandardSettings) +
      *new TMenuItem("~T~wo Channel Lists...", cmHelpTwoLists, kbNoKey, hcHelpTwoLists) +
      *new TMenuItem("~E~diting...", cmHelpEditing, kbNoKey, hcHelpEditing) +
      *new TMenuItem("~M~ouse Usage...", cmHelpMouse, kbNoKey, hcHelpMouse);
  // The chain is linked through its first submenu, so the nodes must stay allocated as long as the
  // menu uses them.
  return new TMenu(tree);
}
