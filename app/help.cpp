/*
 * Turns help commands into topic numbers and shows a topic as a modal window of plain text rows.
 * runHelpScreen fetches title and text through helpTopic, cuts the text with splitLines and
 * inserts one static text view per line. A topic number is an index into the table in topics(), so
 * the results of helpTopicOf, the order of that table and the test for topic 4 in runHelpScreen
 * must agree. Eight texts are constants; the text of topic 3 is assembled on first use and kept
 * until the program ends.
 */
#include "app/help.h"

#include <string>
#include <vector>

#include "app/commands.h"
#include "platform/dos/program.h"
#include "platform/tv/button.h"
#include "platform/tv/desktop.h"
#include "platform/tv/dialog.h"
#include "platform/tv/program.h"
#include "platform/tv/stattext.h"

namespace {

// The window sets the limits for this and the other topic texts. A row runs from column 2 to 78,
// so a line holds at most 76 characters, and rows 1 to 21 lie inside the frame of the 23-row
// window. The line that names Alt-F to Alt-H is exactly 76 long. splitLines breaks only at a
// newline, so longer sentences are broken by hand.
const char kGettingAround[] =
    "To quit KV, hold down Alt and type Q (Alt-Q).\n"
    "\n"
    "To select a menu option:\n"
    " - press F10, arrow keys then Enter, or\n"
    " - press Alt-F, Alt-T, Alt-O or Alt-H for File, Transceiver, Options or Help\n"
    "   menu, then press the highlighted menu option character,or\n"
    " - use a mouse.\n"
    "\n"
    "To select a field in a menu option screen:\n"
    " - press Tab until you reach the field, or\n"
    " - Hold down Alt and type the highlighted character of the field name.\n"
    "\n"
    "To return to the Main screen:\n"
    " - press Enter (perform menu operation)\n"
    " - press Esc (abort menu operation).\n"
    "\n"
    "To find out what KV does and how you can use it to program a 5720/5860\n"
    "transceiver, select Help menu options (Alt-H).";

// Line n of a text lands on row n of the window, so the three empty lines push the closing notice
// down to rows 17 to 19.
const char kAbout[] =
    "KV sets up and changes the channel information of the 5720/5860 HF\n"
    "transceiver through the transceiver's microphone socket. Setting up the\n"
    "channel information this way is called programming.\n"
    "\n"
    "With KV you can:\n"
    " - enter the channels and program them into a transceiver in one operation;\n"
    " - create channel list files to program transceivers later;\n"
    " - modify the channels of a transceiver by reading them, changing them\n"
    "   and programming them again;\n"
    " - verify that a transceiver holds the channels shown on the screen.\n"
    "\n"
    "Select the other options of the Help menu to learn how to enter channels,\n"
    "use the special keys and work with the two channel lists.\n"
    "\n"
    "\n"
    "\n"
    "This program may be used only to program 5720 and 5860 transceivers.\n"
    "KV programming software       Version v3.00 - 19 May 1994\n"
    "Service department of the transceiver's supplier";

const char kLayout[] =
    "In the main screen you can do two things: type the values of your\n"
    "channels, and run the operations of the menus.\n"
    "\n"
    "The main screen has these areas:\n"
    " - the Menu area, the top line, with the File, Transceiver, Options and\n"
    "   Help menus;\n"
    " - the Channel Information area, the grid of the channel list, where you\n"
    "   type the channel values;\n"
    " - the File Description area, the line below the grid, which shows the\n"
    "   file name and the comment of the channel list;\n"
    " - the Date area, at the right of that line, with the date and time;\n"
    " - the Main Help area, below, with the main steps of entering,\n"
    "   programming, saving and printing a channel list;\n"
    " - the bottom line, which shows the keys you can use and a hint.";

const char kStandardSettings[] =
    "The Standard Settings feature saves you time when entering channels\n"
    "that have the same emergency call option, sideband and antenna settings.\n"
    "\n"
    "These settings display in the channel list for the current channel\n"
    "whenever you enter a frequency at a blank Tx/Rx or Rx field.\n"
    "\n"
    "To view or change the standard settings used by KV, select Standard\n"
    "Settings from the Options menu.";

const char kTwoLists[] =
    "KV lets you work on two channel lists at once: the main list, shown on the\n"
    "screen, and the alternate list. Change Lists (Alt-I) swaps the two.\n"
    "\n"
    "You can copy channels between the lists with Ctrl-C (copy) and Ctrl-P\n"
    "(paste), or with the Merge Lists feature of the File menu.\n"
    "\n"
    "For example, to copy channels from one list into a second list:\n"
    " 1. Enter or load the first list.\n"
    " 2. Move to the channel you want to copy.\n"
    " 3. Press Ctrl-C to copy the channel.\n"
    " 4. Press Alt-I to switch to the other list.\n"
    " 5. Move to the channel where the copy should go.\n"
    " 6. Press Ctrl-P to paste the channel.\n"
    " 7. Press Alt-I to go back to the first list, and repeat steps 2 to 6\n"
    "    for each channel you want to copy.\n"
    " 8. Select Save from the File menu to save the second list while it is\n"
    "    the list shown.";

// At 20 lines this is the longest topic; one free row is left above the bottom border.
const char kEditing[] =
    "To swap two channels in the channel list:\n"
    " - move to the first channel and press Alt-C;\n"
    " - the swap screen asks for the number of the second channel;\n"
    " - type it and press Enter.\n"
    "\n"
    "To copy a channel:\n"
    " - move to the channel and press Ctrl-C;\n"
    " - move to the channel that should receive the copy and press Ctrl-P.\n"
    "\n"
    "To delete a channel:\n"
    " - move to the channel and press Ctrl-T; the channel is cut from the list\n"
    "   and can be pasted elsewhere with Ctrl-P.\n"
    "\n"
    "To go to a channel:\n"
    " - press Alt-G;\n"
    " - the Go To screen asks for the channel number;\n"
    " - type it and press Enter.\n"
    "\n"
    "Ctrl-C, Ctrl-P and Ctrl-T work on the channel the cursor is in, in the\n"
    "channel list shown on the screen.";

const char kMouse[] =
    "A mouse is optional: everything in KV can be done with the keyboard.\n"
    "\n"
    "To choose a menu option with the mouse:\n"
    " - move the mouse pointer onto the name of the menu in the top line;\n"
    " - press the left button and hold it down: the menu opens;\n"
    " - drag the pointer down to the option you want;\n"
    " - release the button: the option runs.\n"
    "\n"
    "You can also click a menu name, then click the option.\n"
    "\n"
    "To select text in a field before cutting or copying it:\n"
    " - move the pointer to the first character you want;\n"
    " - press the left button and hold it down;\n"
    " - drag the pointer to the last character you want;\n"
    " - release the button: the text is selected.\n"
    "\n"
    "To move to a field, click it. To press a button in a screen, click\n"
    "the button.";

// The left column is 29 characters wide in each row, which keeps the bars in line. The space after
// \xB3 is needed: a hex escape takes in every hex digit that follows, so the A of Alt directly
// behind it would become part of the escape.
const char kSpecialKeys[] =
    "Arrow   Move in field/menu   \xB3 Alt-A  Select the Save As menu\n"
    "Back Sp Delete left character\xB3 Alt-C  Swap two channels in channel list\n"
    "Ctrl-C  Copy current channel \xB3 Alt-D  Delete file\n"
    "Ctrl-P  Paste current channel\xB3 Alt-F  Select the File menu\n"
    "Ctrl-T  Cut current channel  \xB3 Alt-G  Go to specific channel in channel list\n"
    "Delete  Delete character     \xB3 Alt-H  Select the Help menu\n"
    "End     Move to field end    \xB3 Alt-I  Change to other channel list\n"
    "Enter   Next channel         \xB3 Alt-L  Load channel list from file\n"
    "Esc     Abort process        \xB3 Alt-N  Clear current channel list\n"
    "F1      General help         \xB3 Alt-O  Select the Options menu\n"
    "F10     Select menus         \xB3 Alt-P  Print current channel list\n"
    "Home    Move to field start  \xB3 Alt-Q  Quit from KV\n"
    "Ins     Insert/overwrite mode\xB3 Alt-R  Read channel list from transceiver\n"
    "NumLock Keypad control       \xB3 Alt-S  Save channel list to file\n"
    "Shf-Tab Previous field       \xB3 Alt-T  Select the Transceiver menu\n"
    "Sp bar  Next channel setting \xB3 Alt-V  Verify channel list in transceiver\n"
    "Tab     Next field           \xB3 Alt-W  Program the transceiver\n"
    "                             \xB3 Alt-X  Exit from KV (same as Alt-Q)";

// Kept apart from kSpecialKeys because it is shown only when the environment has HALVO.
const char kHalvoLine[] = "[Halvo only: Alt-Z Zot tcvr memory; Alt-Y Program test frequencies.]";

// Topic 3: a heading, a rule and one row per channel item; an entry of the third column that
// takes two lines goes on at column 42.
std::string channelInfoText() {
  // enter1 and enter2 are the two lines of the third column; a null enter2 marks an entry that
  // fits on one line.
  struct Row {
    const char* item;
    const char* field;
    const char* enter1;
    const char* enter2;
  };
  const Row rows[] = {
      {"Transmit frequency", "Tx/Rx", "2,000kHz-24,000kHz or space bar", "to inhibit"},
      {"Receive frequency", "Rx", "250kHz-30,000kHz or space bar to", "inhibit"},
      {"Sideband (5860 only)", "SB", "space bar for L (lower), U (upper)", "or LU (both)"},
      {"Emergency (5720 only)", "OptE", "space bar for E or blank", nullptr},
      {"Selcall", "Sel", "space bar for S or blank", nullptr},
      {"Channel comment", "Channel comment", "40 character optional description",
       "(up to bar for operator's card)"},
  };
  // Only fills up: a text already at or over the width comes back uncut and would push the later
  // columns to the right.
  auto pad = [](std::string s, std::size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
  };
  std::string t = "Each channel in the channel list has six channel items:\n\n";
  t += "Channel Item             Field Name       Enter\n";
  t += std::string(71, '\xC4');
  // Each row starts with its own newline, and a second one puts an empty line between entries. The
  // first row skips that extra newline so that it stands directly under the rule.
  bool first = true;
  for (const Row& r : rows) {
    if (!first) t += "\n";
    first = false;
    // For Selcall, the 7 characters are filled to 25, "Sel" brings the line to 28, and it is
    // filled to 42 before the entry text follows. That leaves 34 characters for the entry, which
    // the Sideband row uses completely.
    t += "\n" + pad(pad(r.item, 25) + r.field, 42) + r.enter1;
    if (r.enter2 != nullptr) t += "\n" + std::string(42, ' ') + r.enter2;
  }
  return t;
}

// The table stores bare pointers, so the assembled text must outlive it. As a static that is never
// changed, channelInfo keeps the pointer from c_str() valid; it has to be declared before the
// table that reads it.
const std::vector<HelpTopic>& topics() {
  static const std::string channelInfo = channelInfoText();
  static const std::vector<HelpTopic> all = {
      {"Getting Around KV", kGettingAround},
      {"About KV", kAbout},
      {"Layout of the Main Screen", kLayout},
      {"Entering channel information", channelInfo.c_str()},
      {"Special Keys", kSpecialKeys},
      {"Using Standard Settings", kStandardSettings},
      {"The Two Channel Lists", kTwoLists},
      {"Editing the Channel List", kEditing},
      {"Using a Mouse", kMouse},
  };
  return all;
}

// Keeps empty lines, since they are the spacing of the topics: "a\n\nb" gives "a", "" and "b". The
// last piece is stored before the loop ends, so a text without a newline gives one line and an
// empty text gives one empty line.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace

// The command numbers do not follow the topic order, so the topic cannot be computed from them. A
// new topic needs a case here, an entry at the same index in topics() and a higher
// kHelpTopicCount.
int helpTopicOf(ushort command) {
  switch (command) {
    case cmHelpGettingAround: return 0;
    case cmAbout: return 1;
    case cmHelpLayout: return 2;
    case cmHelpChannelInfo: return 3;
    case cmHelpSpecialKeys: return 4;
    case cmHelpStandardSettings: return 5;
    case cmHelpTwoLists: return 6;
    case cmHelpEditing: return 7;
    case cmHelpMouse: return 8;
    default: return -1;
  }
}

// at() checks the index and throws std::out_of_range for a wrong topic. The cast turns -1 into a
// huge index, which is caught the same way.
const HelpTopic& helpTopic(int topic) { return topics().at(static_cast<std::size_t>(topic)); }

void runHelpScreen(int topic) {
  // Returns without a window for -1, so the result of helpTopicOf can be passed on without a
  // check.
  if (topic < 0 || topic >= kHelpTopicCount || TProgram::deskTop == nullptr) return;
  const HelpTopic& t = helpTopic(topic);
  auto* window = new TDialog(TRect(0, 0, 80, 23), t.title);
  // Assigning instead of adding drops the other window flags, so the window can be closed but not
  // moved or resized.
  window->flags = wfClose;
  int y = 1;
  // An empty line also gets a view and advances y, which keeps the rows below it in place.
  for (const std::string& line : splitLines(t.text)) {
    window->insert(new TStaticText(TRect(2, y, 78, y + 1), line.c_str()));
    ++y;
  }
  // After the loop y is the row below the text: the 18 lines of the special keys end on row 18, so
  // the extra line goes on row 19. Only the presence of the variable counts; its value is not
  // looked at.
  if (topic == 4 && dos::getEnv("HALVO").has_value())
    window->insert(new TStaticText(TRect(2, y, 75, y + 1), kHalvoLine));
  // The button has no area and so shows nothing, but as the default button it answers Enter with
  // cmCancel, which ends the modal window.
  window->insert(new TButton(TRect(70, 16, 70, 16), "", cmCancel, bfDefault));
  window->helpCtx = hcHelpScreen;
  TProgram::deskTop->execView(window);
  // execView returns only when the window has been closed; destroying it then also destroys the
  // views inserted in it.
  TObject::destroy(window);
}
