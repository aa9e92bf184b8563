/*
 * Carries out the file dialogs: loading, saving and deleting channel files and choosing a global
 * configuration file. FileOperations picks the dialog from FileOperationMode, which must be set
 * before the call. To pick a file, a dialog builds a list, lets BrowseFileList choose from it and
 * turns the item into a name with FileNameOfItem. The name in use is the shared ChannelFileName;
 * it is overwritten while a dialog works, and the old name is put back when a load fails or a new
 * file is not saved. InstallFileScreens must run before the ChooseGlobalConfigFile hook is needed.
 */
#include "promcore/file_selection.h"

#include <algorithm>

#include "platform/crt/crt.h"
#include "platform/dos/files.h"
#include "promcore/channel_file.h"
#include "promcore/channel_list.h"
#include "promcore/file_browser.h"
#include "promcore/file_search.h"
#include "promcore/globals.h"
#include "promcore/program_eprom.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"
#include "promcore/startup.h"

namespace promcore {

std::string GlobalConfigFile;

namespace {

constexpr std::uint8_t kCodeF1 = 59;
constexpr std::uint8_t kCodeBackspace = 8;
constexpr std::uint32_t kMinSaveKBytes = 10;

// The values are item numbers, so they must follow the order of the AddItem calls in SaveDialog.
enum SaveItem : std::uint16_t { kNewFile = 1, kUpdateFile = 2, kFileNotSaved = 3 };

const std::initializer_list<std::string> kFunctionHelp = {
    "The following functions are available :-",
    "Arrow keys    - to select the file",
    "RETURN key    - to load the file",
    "DEL key       - twice to remove the file",
    "HELP key (F1) - to select help",
    "Page UP/DOWN  - page up, page down",
    "ESCape key    - to exit File Selection and Help."};

const std::initializer_list<std::string> kSuffixHelp = {
    "The suffixes on the end of each filename have the following meanings:-",
    ".30       the file was created for an 4630  Tcvr.",
    ".30S      the file was created for an 4630S Tcvr.",
    ".30B      the file was created for an 4630B Tcvr.",
    ".33       the file was created for an 4633  Tcvr.",
    ".33S      the file was created for an 4633S Tcvr."};

// Fills the help of item 1, the one the browser shows for lists with a page header. Lines are
// stored from index 1, and those beyond kMaxHelpLines are dropped.
void SetFirstItemHelp(MenuRecord& menu, std::initializer_list<std::string> lines) {
  auto& help = menu.HelpLines[1];
  std::int16_t n = 0;
  for (const std::string& line : lines) {
    if (n == kMaxHelpLines) break;
    help[static_cast<std::size_t>(++n)] = line;
  }
  menu.HelpCount[1] = n;
}

bool NoCurrentFile() { return ChannelFileName.empty() || ChannelFileName == " "; }

// Deletes a channel file and its settings companion on the work drive; errors are ignored.
void DeleteChannelFileQuietly(const std::string& name) {
  dos::deleteFile(ChannelFilePath(name));
  const std::string settings = SettingsFileName(name);
  if (!settings.empty()) dos::deleteFile(ChannelFilePath(settings));
}

bool AllBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

// Blanks are accepted because EnterFileName strips them at the end. A dot is refused, since the
// extension is appended there from the radio type.
bool NameCharacter(std::uint8_t c) {
  return c == ' ' || c == '-' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z');
}

// The hint line of the name entry, written only when it is not showing and cleared only when
// it is.
class EntryHint {
 public:
  void Show() {
    if (showing_) return;
    ShowMessage("Enter characters, RETURN. HELP available, ESCape to Exit-(file not saved).", false);
    showing_ = true;
  }
  void Clear() {
    if (!showing_) return;
    ClearMessageLine();
    showing_ = false;
  }
  // For use after another screen has overwritten the message line: drops the flag without
  // clearing, so the next Show writes again.
  void Forget() { showing_ = false; }

 private:
  bool showing_ = false;
};

}  // namespace

void InstallFileScreens() { ChooseGlobalConfigFile = &FileOperations; }

std::string GlobalConfigFilePath() {
  const int drive = DriveFromParameter(false);
  if (drive == 0 || GlobalConfigFile.empty()) return GlobalConfigFile;
  // Drive 3 and the name X.CFG give C:X.CFG. Without a backslash DOS takes the current directory
  // of that drive.
  return std::string(1, static_cast<char>('A' + drive - 1)) + ":" + GlobalConfigFile;
}

void PromptYesNo() {
  ClearMenuArea();
  ShowMessage(" Hit Y for YES or N for NO.", false);
}

bool ReadYesNoWait() {
  const bool yes = ReadYesNo();
  ClearMessageLine();
  ShowMessage(" Wait.", false);
  return yes;
}

MenuRecord FileNameHelpMenu() {
  MenuRecord m;
  m.Mode = kMenuBrowse;
  m.Title = "SELECT TYPE OF HELP";
  m.AddItem(" [  FILE NAME  ] ",
            {"The file name should consist of the characters \"a\" to \"z\" and \"0\" to \"9\".",
             "The file name must be at least one character long (max 8) and must not",
             "already exist."});
  m.AddItem(" [ USABLE KEYS ] ",
            {"The backspace key, cursor left and right keys and the space bar may be",
             "used to manipulate the file name. All spaces will be removed from the",
             "file name."});
  return m;
}

void ShowLoadWarning() {
  ClearScreen();
  WriteAt(" WARNING !! ", 3, 3, true);
  WriteAt(" Channel INFORMATION ", 3, 5, true);
  WriteAt(" Loading a data file will ADD the channels previously stored in the file", 3, 6, false);
  WriteAt(" to the channels currently in memory.", 3, 7, false);
  WriteAt(" NOTE: Normally the channels in memory will be those in the EPROM.", 3, 8, false);
  WriteAt(" Configuration Settings - (TWO TONE AND OPTION SN) ", 3, 10, true);
  WriteAt(" The current configuration settings will be replaced by those", 3, 12, false);
  WriteAt(" contained in the data file.", 3, 13, false);
  WriteAt(" To abort the loading of the data file press ESCape when the files are", 3, 14, false);
  WriteAt(" displayed.", 3, 15, false);
  WriteAt("                  Hit a key to continue..                ", 3, 17, false);
  WaitAnyKey();
}

// Again is set when a file was to be deleted, so that FileOperations calls once more and the list
// is built afresh. The other ways out leave it false and end the loop.
void LoadDialog(bool& Again) {
  Again = false;
  WriteAt(" Loading and Sorting Files. ", 20, 10, true);
  WriteAt(" Display", 15, 12, false);
  crt::write(" " + RadioModelName(RadioType) + " ");
  CursorOn();
  // The two backspaces put the cursor on the Y of the default answer.
  crt::write("files only (Y/N) ? (Y)\b\b");
  std::uint8_t code = 0;
  bool extended = false;
  GetKey(code, extended);
  CursorOff();
  // Anything but a typed N takes the default, the files of the current radio type. Extended keys
  // are excluded because their codes can equal that of a letter.
  const bool allTypes = !extended && (code == 'N' || code == 'n');

  MenuRecord list;
  bool found = false;
  BuildFileList(allTypes ? kAllChannelFiles : kRadioTypeFiles, list, found);
  list.Mode = kMenuSelect;
  SetFirstItemHelp(list, allTypes ? kSuffixHelp : kFunctionHelp);

  if (!found) {
    ClearScreen();
    WriteAt(" No Files Available to Load ! ", 26, 10, true);
    WriteAt("  Push Any Key to Continue.   ", 26, 11, true);
    WaitAnyKey();
    ClearScreen();
    return;
  }

  std::uint16_t choice = 1;
  bool deleteRequest = false;
  bool escape = false;
  ShowLoadWarning();
  BrowseFileList(choice, list, deleteRequest, escape, true, !allTypes);
  ClearScreen();
  WriteAt(" Loading File.. ", 32, 12, true);
  if (!escape) {
    const std::string previous = ChannelFileName;
    // Made from the stored item, not from the text on screen, so a hidden extension is still in
    // the name.
    ChannelFileName = FileNameOfItem(list.Items[choice]);
    if (deleteRequest) {
      DeleteChannelFileQuietly(ChannelFileName);
      ChannelFileName = previous.substr(0, 12);
      Again = true;
    } else if (LoadChannelFile(WorkingList, ChannelFileName)) {
      // Loading adds to the channels already in memory, so the merged list is sorted again.
      SortChannelList(WorkingList);
      CountChannelNodes(WorkingList);
    } else {
      ChannelFileName = previous;  // nothing was loaded
    }
  }
  ClearScreen();
}

void ChooseSettingsFile() {
  GlobalConfigFile.clear();
  WriteAt(" Loading and Sorting Files. ", 20, 10, true);
  MenuRecord list;
  bool found = false;
  BuildFileList(kGlobalConfigFiles, list, found);
  list.Title = "CHOOSE FILE";
  SetFirstItemHelp(list, kFunctionHelp);
  list.Mode = kMenuSelect;
  if (found) {
    std::uint16_t choice = 1;
    bool deleteRequest = false;
    bool escape = false;
    GlobalConfigInUse = false;
    // Del pressed twice chooses the file as Return does.
    BrowseFileList(choice, list, deleteRequest, escape, true, false);
    if (!escape) {
      GlobalConfigFile = FileNameOfItem(list.Items[choice]);
      GlobalConfigInUse = true;
    }
  } else {
    GlobalConfigInUse = false;  // no file, so none is in use
  }
  ClearScreen();
}

// Offers to make room by removing one file; Cancel ends up true unless that file was deleted. On
// success ChannelFileName holds the deleted file's name, which SaveDialog then replaces with a new
// name or the old one.
void DeleteFileDialog(bool& Cancel) {
  PromptYesNo();
  WriteAt("Is a file to be deleted ?", 1, 4, false);
  if (!ReadYesNoWait()) {
    Cancel = true;
    return;
  }
  PromptReturnToContinue();
  WriteAt("The next file selected will be deleted.", 1, 4, false);
  WaitForReturn();
  MenuRecord list;
  bool found = false;
  BuildFileList(kRadioTypeFiles, list, found);
  list.Mode = kMenuSelect;
  std::uint16_t choice = 1;
  bool deleteRequest = false;
  bool escape = false;
  BrowseFileList(choice, list, deleteRequest, escape, true, false);
  // An empty list still passes through the browser, which can return choice 1; testing found keeps
  // that item from being used.
  if (escape || !found) {
    Cancel = true;
    return;
  }
  ChannelFileName = FileNameOfItem(list.Items[choice]);
  const int e = dos::deleteFile(ChannelFilePath(ChannelFileName));
  if (e != 0) {
    ReportChannelFileFailure(ChannelFileName, e);
    Cancel = true;
    return;
  }
  const std::string settings = SettingsFileName(ChannelFileName);
  if (!settings.empty()) dos::deleteFile(ChannelFilePath(settings));
  Cancel = false;
}

// Edits an eight-character field in place: blanks mark empty cells, typing overwrites, and
// position runs from 1 to 8 over screen columns 16 to 23. Name becomes the typed name with the
// extension of the radio type, or is put back as it was on Esc.
void EnterFileName(std::string& Name, bool& Cancel) {
  const std::string entry = Name;
  Cancel = false;
  EntryHint hint;
  auto showScreen = [&] {
    ClearMenuArea();
    ShowTitle(" ENTER FILE NAME   ");
    hint.Forget();
    hint.Show();
  };
  ClearScreen();
  OpenFramedWindow();
  showScreen();
  CursorOn();
  int position = 1;
  Name = std::string(8, ' ');
  auto drawName = [&] { WriteAt(Name, 16, 5, true); };
  drawName();

  bool done = false;
  while (!done) {
    crt::gotoXY(15 + position, 5);
    std::uint8_t code = 0;
    bool extended = false;
    GetKey(code, extended);
    const std::size_t at = static_cast<std::size_t>(position - 1);
    if (extended) {
      if (code == kKeyLeft) {
        if (position >= 2) --position;
        hint.Clear();
      } else if (code == kKeyRight) {
        if (position <= 7) ++position;
        hint.Clear();
      } else if (code == kCodeF1) {
        hint.Clear();
        std::uint16_t choice = 1;
        bool deleteRequest = false;
        bool escape = false;
        BrowseFileList(choice, FileNameHelpMenu(), deleteRequest, escape, false, false);
        // The help browser has used the same screen, so the title, hint and name are drawn again;
        // the typed text and the position were kept in variables and carry on.
        showScreen();
        CursorOn();
        drawName();
      } else {
        AlertBeep();
        hint.Show();
      }
    } else if (code == kCodeBackspace) {
      // After the eighth character the cursor stays on cell 8, so that cell is emptied first
      // without moving. With ABCDEFGH typed, one backspace removes H and stays at 8; the next
      // removes G and moves to 7.
      if (position == 8 && Name[7] != ' ') {
        Name[7] = ' ';
      } else if (position >= 2) {
        Name[at - 1] = ' ';
        --position;
      }
      drawName();
      hint.Clear();
    } else if (code == kKeyReturn) {
      // the test below decides
    } else if (code == kKeyEsc) {
      Cancel = true;
    } else if (NameCharacter(code)) {
      Name[at] = static_cast<char>(code);
      drawName();
      if (position <= 7) ++position;
      hint.Clear();
    } else {
      AlertBeep();
      hint.Show();
    }
    // Checked after each key, so arrows on an empty field also beep, and Return does not end the
    // entry until there is a character.
    const bool blank = AllBlank(Name);
    if (blank && !Cancel) {
      AlertBeep();
      hint.Show();
    }
    done = Cancel || (!extended && code == kKeyReturn && !blank);
  }

  static const char* const kExtensionFields[] = {".30 ", ".30S", ".30B", ".33 ", ".33S", ".hf4"};
  // The table is indexed by RadioType; larger values add no extension. Blanks are removed after
  // the extension is added, so its padding vanishes too: "AB CD   " with ".30 " becomes "ABCD.30".
  if (RadioType <= 5) Name += kExtensionFields[RadioType];
  Name.erase(std::remove(Name.begin(), Name.end(), ' '), Name.end());
  if (Cancel) Name = entry;
}

// Esc and the third item leave without saving. An update writes straight to the current file; a
// new file must first pass the file limit, the free space and the name check, with cancel carrying
// a refusal through to the end.
void SaveDialog() {
  MenuRecord menu;
  menu.Mode = kMenuSelect;
  menu.Title = "SAVE FILE TO    ";
  menu.AddItem(" [   NEW FILE    ]",
               {"Selecting this option will prompt the operator for a new file name under",
                "which the current data will be stored.",
                "A maximum of 300 files may be stored if there is sufficient disk space."});
  menu.AddItem(" [  UPDATE FILE  ]",
               {"Selecting this option will save the current data under the name of",
                "the file that was selected to be modified. The intitial file",
                "data will be destroyed."});
  menu.AddItem(" [ FILE NOT SAVED]",
               {"Selecting this option will cause the current data to be lost."});
  std::uint16_t choice = 1;
  bool deleteRequest = false;
  bool escape = false;
  BrowseFileList(choice, menu, deleteRequest, escape, false, false);
  // With no current name there is nothing to update, so that choice becomes a new file.
  if (NoCurrentFile() && choice != kFileNotSaved) choice = kNewFile;
  if (escape) return;

  MenuRecord list;
  bool found = false;
  bool stopped = false;
  if (choice == kUpdateFile) {
    BuildFileList(kAllChannelFiles, list, found);
    CountChannelNodes(WorkingList);
    SaveChannelFile(WorkingList, ChannelFileName, stopped);
    return;
  }
  if (choice != kNewFile) return;

  // A new file that is not saved after all leaves the current file name as it was.
  const std::string current = ChannelFileName;
  BuildFileList(kAllChannelFiles, list, found);
  const std::uint32_t free = FreeDiskKBytes();
  bool cancel = false;
  // At the limit one file has to go before another can be added; declining cancels the save.
  if (found && list.ItemCount >= kMaxListedFiles) DeleteFileDialog(cancel);
  if (free < kMinSaveKBytes) {
    PromptReturnToContinue();
    WriteAt(" No Space left on disk ! ", 20, 10, true);
    WriteAt(" Insert a blank formatted disk or delete some files.", 10, 12, false);
    WaitForReturn();
    cancel = true;
  }
  bool exists = false;
  while (!cancel) {
    // A round may leave a rejected name in ChannelFileName, and on Esc EnterFileName restores just
    // that, so the name to go back to is the one kept in current.
    EnterFileName(ChannelFileName, cancel);
    if (cancel) break;
    ChannelFileExists(ChannelFileName, kRadioTypeFiles, exists);
    if (exists) {
      BuildFileList(kRadioTypeFiles, list, found);
      ClearScreen();
      WriteAt("The file ", 1, 4, false);
      WriteAt(ChannelFileName.substr(0, ChannelFileName.find('.')), 10, 4, true);
      WriteAt("already exists.", 19, 4, false);
      WriteAt("Another name will have to be entered.", 1, 6, false);
      WriteAt("The file names that are also in use will be displayed if you choose not", 1, 8, false);
      WriteAt("to replace the file.", 1, 9, false);
      WriteAt("Replace Anyway ? (Y or N) ", 1, 11, true);
      if (ReadYesNoWait()) {
        exists = false;
      } else {
        // The list is drawn without taking keys, so its first page stays up until Return; then
        // another name is asked for.
        list.Mode = kMenuDrawOnly;
        std::uint16_t first = 1;
        BrowseFileList(first, list, deleteRequest, escape, true, false);
        WaitForReturn();
      }
    }
    if (!exists) break;
  }
  if (cancel) {
    ChannelFileName = current;
    return;
  }
  CountChannelNodes(WorkingList);
  SaveChannelFile(WorkingList, ChannelFileName, stopped);
}

// Loading repeats while LoadDialog asks for it. Modes 1 and 2 fall back to 0, so a later call
// loads unless the mode is set again; other values do nothing.
void FileOperations() {
  switch (FileOperationMode) {
    case 0: {
      bool again = false;
      do {
        LoadDialog(again);
      } while (again);
      MainMenuChoice = 3;
      break;
    }
    case 1:
      SaveDialog();
      FileOperationMode = 0;
      break;
    case 2:
      ChooseSettingsFile();
      FileOperationMode = 0;
      break;
    default: break;
  }
}

}  // namespace promcore
