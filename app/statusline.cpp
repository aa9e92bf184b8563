/*
 * Supplies the status line with its key bindings and its hint texts. The constructor hands the
 * base class a chain of definitions, each covering a range of help contexts; the base class picks
 * the one for the current context, turns its keys into commands and calls hint for the text to
 * show. The ranges and the hint cases use the same context numbers, so a new context may need an
 * entry in both. The hint texts pass through one file-wide buffer, shared by all instances.
 */
#include "app/statusline.h"

#include <cstdio>

#include "app/commands.h"

namespace {

// Creates the whole chain on the heap and returns its head for the TStatusLine constructor;
// nothing in this class deletes it.
TStatusDef& buildDefinitions() {
  // The order of the terms matters: an item joins the definition before it, and a definition
  // starts a new group. Items with a null text work as keys without being displayed, which is how
  // Alt-X shares the quit command with the visible Alt-Q. Only the range from 1100 to 1112 binds
  // F10 and Alt-G.
  return *new TStatusDef(0, 0) + *new TStatusItem(nullptr, kbF1, cmHelpGettingAround) +
         *new TStatusDef(hcDialog, hcHelpScreen) +
         *new TStatusItem(nullptr, kbF1, cmHelpGettingAround) +
         *new TStatusDef(hcCopyMoveScreen, hcCopyMoveScreen) +
         *new TStatusItem(nullptr, kbF1, cmHelpGettingAround) +
         *new TStatusDef(1000, 1038) +
         *new TStatusItem("~Alt-Q~ Quit (Esc to edit)", kbAltQ, cmQuitProgram) +
         *new TStatusItem(nullptr, kbAltX, cmQuitProgram) +
         *new TStatusItem(nullptr, kbAltY, cmTestFrequencies) +
         *new TStatusItem(nullptr, kbAltZ, cmWipeMemory) +
         *new TStatusItem(nullptr, kbF1, cmHelpGettingAround) +
         *new TStatusDef(1100, 1112) + *new TStatusItem("~Alt-Q~ Quit", kbAltQ, cmQuitProgram) +
         *new TStatusItem(nullptr, kbAltX, cmQuitProgram) +
         *new TStatusItem(nullptr, kbAltY, cmTestFrequencies) +
         *new TStatusItem(nullptr, kbAltZ, cmWipeMemory) +
         *new TStatusItem(nullptr, kbF10, cmMenu) +
         *new TStatusItem(nullptr, kbAltG, cmGotoChannel) +
         *new TStatusItem(nullptr, kbF1, cmHelpGettingAround);
}

// Returns string literals, so the pointers stay valid. The transmit and receive field contexts do
// not get this far, since hint handles them first.
const char* fixedHint(ushort context) {
  switch (context) {
    case 1000: return "Perform operations on Channel Data Files";
    case 1001: return "Start a brand new Channel Data File";
    case 1002: return "Open an existing Channel Data File";
    case 1003: return "Save any changes you've made";
    case 1004: return "Give your Channel List a new File name";
    case 1005: return "Delete a Channel Data File from disk";
    case 1006: return "Rename a Channel Data File on disk";
    case 1007: return "Print the currently displayed channel list on paper";
    case 1008: return "Copy channels between the main and alternate lists";
    case 1009: return "Add/remove 'read-only' status for Channel Data Files";
    case 1010: return "Swap contents of the two channel lists";
    case 1011: return "Add/change the current file's identifying comment";
    case 1012: return "Leave KV for now";
    case 1013: return "Read, program and verify transceiver contents";
    case 1014: return "Read the channels and options from a transceiver";
    case 1015: return "Program the current channel list into a transceiver";
    case 1016: return "Confirm that transceiver contains displayed data";
    case 1017: return "Delete all channel info from screen and transceiver";
    case 1020: return "Change printer, serial port and other setup info";
    case 1021: return "Specify printer port and printing characteristics";
    case 1022: return "Specify serial port for connection to transceiver";
    case 1023: return "Specify where to store and load Channel Data Files";
    case 1024: return "Specify options to be automatically entered";
    case 1025: return "Help Topics";
    case 1026: return "Display copyright and version information";
    case 1027: return "Describe the layout of the main screen";
    case 1028: return "Describe how to enter channel information";
    case 1029: return "Describe all the spcial key combinations in KV";
    case 1030: return "Describe how to use the 'Standard Settings' feature";
    case 1031: return "Describe how to use KV's two channel lists";
    case 1033: return "Describe mouse usage";
    case 1034: return "Run an MS-DOS shell with KV in the background";
    case 1035: return "Describe the advanced editing features of KV";
    case 1102: return "Sideband: L (lower), U (upper) or LU (both)";
    case 1103: return "Emergency call: Enter E or leave blank";
    case 1105: return "Selcall transmit: Enter S or leave blank";
    case 1108: return "Enter a comment to identify this channel";
    case 1109: return "Enter new channel number to move this data";
    case 1200: return "Press Esc to Cancel; Press Tab to move between fields/options";
    case 1201: return "Press Esc to Cancel this help screen or press Enter when you've read it";
    // At 76 characters this is the longest hint; hintBuffer takes 79 and the terminator, and
    // anything longer would be cut.
    case 1300: return "Up,Dn,PgUp,PgDn-moving Ins,Space,GrPl,GrMn-select Tab-switch F5-copy F8-move";
    // A context without a case of its own, such as 1018, ends here, so the result is never null.
    default: return "Press Esc to Cancel";
  }
}

// Holds the longest hint and its terminator.
char hintBuffer[80];

}  // namespace

// The definitions are built before the base class constructor runs, as its argument, so
// buildDefinitions cannot use members of this object.
HintStatusLine::HintStatusLine(const TRect& bounds) : TStatusLine(bounds, buildDefinitions()) {}

HintStatusLine::~HintStatusLine() = default;

const char* HintStatusLine::hint(ushort aHelpCtx) {
  // The two frequency hints are put together from a pattern and their limits, giving for example
  // "Enter transmit frequency: 2,000 to 24,000kHz". The limits are display text only; changing
  // them here does not change what a field accepts.
  if (aHelpCtx == hcTxField)
    std::snprintf(hintBuffer, sizeof hintBuffer, "Enter transmit frequency: %s to %skHz", "2,000", "24,000");
  else if (aHelpCtx == hcRxField)
    std::snprintf(hintBuffer, sizeof hintBuffer, "Enter receive frequency: %s to %skHz", "250", "30,000");
  else
    std::snprintf(hintBuffer, sizeof hintBuffer, "%s", fixedHint(aHelpCtx));
  // Every branch fills the same buffer, so a caller that needs two hints at once must copy the
  // first.
  return hintBuffer;
}
