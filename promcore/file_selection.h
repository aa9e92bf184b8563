// The file screens of the EPROM programmer: the load dialog of SELECT FILE, the save dialog that
// follows CHANNEL ENTRY, the choice of a global configuration file at PROGRAM EPROM, the
// question that frees a slot when 300 channel files exist, and the entry of a new file name.
// FileOperations is the single entry; FileOperationMode says which dialog runs.
#pragma once

#include <string>

#include "promcore/select_menu.h"

namespace promcore {

// The global configuration file chosen for PROGRAM EPROM (name and extension, at most 14
// characters; empty when none). GlobalConfigInUse (globals.h) tells whether one was chosen.
extern std::string GlobalConfigFile;
// The path to open it by: on the drive of command-line parameter 3 when one is named.
std::string GlobalConfigFilePath();

// 0: the load dialog (repeated while it asks to run again), then MainMenuChoice := 3;
// 1: the save dialog, 2: the choice of a global configuration file, each followed by
// FileOperationMode := 0; other values: nothing.
void FileOperations();
// Makes PROGRAM EPROM offer the global configuration files through FileOperations.
void InstallFileScreens();

void LoadDialog(bool& Again);
void ChooseSettingsFile();
void SaveDialog();
void DeleteFileDialog(bool& Cancel);
// A new channel-file name of 1 to 8 characters with the radio type's extension; on Cancel
// Name keeps its entry value.
void EnterFileName(std::string& Name, bool& Cancel);

void ShowLoadWarning();
// " Hit Y for YES or N for NO." on a cleared menu area.
void PromptYesNo();
// Keys until y, n, Y or N; then " Wait."; true for y or Y.
bool ReadYesNoWait();
// The help of the name entry.
MenuRecord FileNameHelpMenu();

}  // namespace promcore
