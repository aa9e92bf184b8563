/*
 * Shows the main menu over and over and runs the chosen item until the exit item or the escape
 * choice ends the loop. Items that need an image use the one already verified or read one first,
 * which is then verified and decoded. The outcome travels in shared flags: ReadOk for the read,
 * ProgramFailed and ImageVerified for the verification, and Layout for the image layout. Most
 * items test these flags before they act, since a failed step simply returns to its caller.
 */
#include "promcore/main_loop.h"

#include <string>

#include "promcore/channel_entry.h"
#include "promcore/config_screens.h"
#include "promcore/eprom_device.h"
#include "promcore/file_selection.h"
#include "promcore/globals.h"
#include "promcore/image_decode.h"
#include "promcore/image_verify.h"
#include "promcore/print_channels.h"
#include "promcore/program_eprom.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"
#include "promcore/select_menu.h"
#include "promcore/startup.h"

namespace promcore {

namespace {

// The numbers follow the order of the AddItem calls in MainMenu, so an item moved or inserted
// there needs the same change here.
enum MainItem : std::uint16_t {
  kSelectFile = 1,
  kVerifyEprom = 2,
  kReadEprom = 3,
  kProgramEprom = 4,
  kConfiguration = 5,
  kCopyEprom = 6,
  kChannelEntry = 7,
  kNewFileRadio = 8,
  kPrintChannels = 9,
  kExitProgram = 10,
};

// True while the image in this pass was decoded in the current (chained) layout.
bool Layout = true;

// After a failed read nothing is decoded, and ImageVerified and Layout keep the values of the
// previous image. That is why callers test ReadOk as well.
void ReadStep(bool force, bool showInfo, bool showVerified) {
  ReadEprom(ReadOk, force);
  if (ReadOk) {
    VerifyAndDecodeEprom(showInfo, showVerified, Layout);
    SetRadioLimits();
  }
}

void PrintChannelsItem() {
  if (!ImageVerified) {
    ReadEprom(ReadOk, false);
    if (ReadOk) VerifyAndDecodeEprom(false, false, Layout);
  }
  if (ReadOk && ImageVerified) PrintChannels(WorkingList);
}

void ProgramEpromItem() {
  if (!ImageVerified) ReadStep(false, false, false);
  // A true result means the channels have a problem. The test comes before the one on the read
  // flags, so its warning appears even when the EPROM could not be read.
  if (ValidateChannels(WorkingList)) return;  // its warning has been shown
  if (!(ReadOk && ImageVerified)) return;
  ProgramEprom(ProgramFailed);
  ClearScreen();
  // Leaves before the reset below, so the program state is not reset after a failed programming
  // run.
  if (ProgramFailed) return;
  WriteAt("Programming Completed Successfully !", 10, 11, true);
  WriteAt("      Hit RETURN to continue..      ", 10, 12, true);
  ReadLine();
  // Both flags are set ahead of the reset. NewFileRadio differs in clearing SkipRadioChoice, as
  // its purpose is a new choice of radio.
  SkipBanner = true;
  SkipRadioChoice = true;
  ResetProgram();
}

}  // namespace

void MainMenu(std::uint16_t& Choice) {
  const std::string model = RadioModelName(RadioType);
  MenuRecord menu;
  menu.Mode = kMenuSelect;
  menu.Title = "SELECT FUNCTION ";
  menu.AddItem(" [ SELECT FILE   ]",
               {"Selects a previously stored channel file for loading.",
                "This procedure will ADD the channels stored in the file to the current",
                "set of channels in memory and REPLACE the configuration settings with",
                "those stored in the channel file."});
  menu.AddItem(" [ VERIFY EPROM  ]",
               {"Checks that the eprom file is a valid " + model + " file.",
                "If there is a problem, please write down the error message reported",
                "to aid in diagnosis."});
  const std::string read1 =
      "Reads in and decodes a previously programmed EPROM into memory, to save";
  const std::string read2 =
      "this to a file, view and edit the channels as required in CHANNEL ENTRY";
  const std::string read3 = "and save to a file upon leaving CHANNEL ENTRY.";
  const std::string read4 = "The file will be named, (in channel entry), as \"PROMFILE\".";
  const std::string read5 =
      "NOTE: The EPROM file will be verified first but the decode process will";
  const std::string read6 = "      continue if possible even if the verification process fails.";
  // Both branches add exactly one item, so the numbers of the items after it do not depend on the
  // model.
  if (Is32KModel(RadioType))
    menu.AddItem(" [ READ EPROM    ]",
                 {read1, read2, read3, read4, read5, read6,
                  "Verification WILL fail with Pre-Issue 3.0 EPROMS but the decode process will",
                  "recover the channel frequencies and most options."});
  else
    menu.AddItem(" [ READ EPROM    ]", {read1, read2, read3, read4, read5, read6});
  menu.AddItem(" [ PROGRAM EPROM ]", {"Programs the " + model + " EPROM."});
  menu.AddItem(" [ CONFIGURATION ]",
               {"Allows editing of the configuration options.",
                "Note: 1/ Help is included in this function.",
                "      2/ Reading Two Tone frequencies may contain a round off error",
                "         of up to 2Hz."});
  menu.AddItem(" [ COPY EPROM    ]",
               {"Copies the EPROM placed in socket 1 to any number from 1 to 4 other",
                "EPROMS.",
                "NB: The sockets must be filled from left to right, ie. the lower numbers",
                "    first.",
                "ie. To copy 2 EPROMs the blank EPROMS must be placed in sockets 1 and 2."});
  menu.AddItem(" [ CHANNEL ENTRY ]",
               {"Allows the operator to enter, edit and save channels and channel files.",
                "Channels may be inserted or deleted. More detailed help is available within",
                "CHANNEL ENTRY."});
  menu.AddItem(" [ NEW FILE/RADIO]",
               {"Allows you to change the type of radio you wish to configure.",
                "WARNING: This process will reset the program to the \"normal\" state.",
                "ie. The current list of channels in memory will be cleared and",
                "all configuration settings will revert to the default."});
  menu.AddItem(" [ PRINT CHANNELS]", {"Prints the channels entered. "});
  menu.AddItem(" [ EXIT PROGRAM  ]",
               {"Exits the 384PC programmer software to the operating system."});
  SelectMenu(Choice, menu, RadioType);
}

// Decoding runs even when verification failed, which lets an older image through. Such an image
// leaves ImageVerified false and ChainLayout false, and MainLoop accepts that pair for CHANNEL
// ENTRY.
void VerifyAndDecodeEprom(bool ShowInfo, bool ShowVerified, bool& ChainLayout) {
  VerifyEpromImage(ProgramFailed, ShowVerified);
  DecodeEpromImage(ShowInfo, false, ChainLayout);
  ImageVerified = !ProgramFailed;
}

void NewFileRadio() {
  AlertBeep();
  SkipBanner = true;
  SkipRadioChoice = false;
  ResetProgram();
  // Assigned after the reset, so the version is six blanks whatever ResetProgram left in it.
  EpromVersion = "      ";
}

void MainLoop() {
  CheckMemoryOverrun();
  for (;;) {
    ClearScreen();
    MainMenu(MainMenuChoice);
    // Needed on each pass: with the flag still set from an earlier failure, VerifyEpromImage would
    // return -1 without checking anything, and ImageVerified could not become true again.
    ProgramFailed = false;
    switch (MainMenuChoice) {
      case kSelectFile:
        if (!ImageVerified) ReadStep(false, false, false);
        if (ReadOk && ImageVerified) {
          FileOperations();  // the load dialog
          // True means the loaded channels need correcting, so the user is taken to CHANNEL ENTRY
          // and then to the save dialog.
          if (ValidateChannels(WorkingList)) {
            ChannelEntry();
            FileOperations();  // the save dialog that CHANNEL ENTRY selected
          }
        }
        break;
      // Verifying and reading both force a read, even with a verified image in memory. They differ
      // in what is shown: the box for a good EPROM here, the decoded information in the next case.
      case kVerifyEprom: ReadStep(true, false, true); break;
      case kReadEprom: ReadStep(true, true, false); break;
      case kProgramEprom:
        ProgramEpromItem();
        // The exit test below reads this global, so setting it again keeps anything the item left
        // in it from ending the loop.
        MainMenuChoice = kProgramEprom;
        break;
      case kConfiguration:
        if (!ImageVerified) ReadStep(false, false, false);
        if (ReadOk && ImageVerified) ConfigurationMenu();
        break;
      case kCopyEprom: CopyEprom(); break;
      case kChannelEntry:
        if (!ImageVerified) ReadStep(false, false, false);
        // The only item that also accepts an unverified image, provided it was decoded in the
        // older layout.
        if (ReadOk && (ImageVerified || !Layout)) {
          ChannelEntry();
          FileOperations();  // the save dialog
        }
        break;
      case kNewFileRadio: NewFileRadio(); break;
      case kPrintChannels: PrintChannelsItem(); break;
      default: break;
    }
    // Tested after the switch, because a break inside it would leave only the switch. An item that
    // changes MainMenuChoice while it runs can therefore end the loop too.
    if (MainMenuChoice == kExitProgram || MainMenuChoice == 11 || MainMenuChoice == kMenuEscape)
      break;
  }
  CursorOn();
}

}  // namespace promcore
