// KM's command numbers and help contexts, and the interface of the handler objects that carry
// out commands without being views (file manager, print manager, transceiver link). Every action
// of the program is a command event with one of these numbers; the framework's own commands
// (cmQuit, cmMenu, cmOK, ...) keep theirs. The transceiver link and the application both build
// on this header, so it stands below both of them.
#pragma once

#include "chanstore/configfile.h"  // cmSaveConfig
#include "platform/tv/event.h"


// Scroll bar of the dialog base.
inline constexpr ushort cmSetScrollBar = 53;

// Help topics (Help menu; F1 sends cmHelpGettingAround).
inline constexpr ushort cmAbout = 100, cmHelpLayout = 101, cmHelpChannelInfo = 102,
                        cmHelpSpecialKeys = 103, cmHelpStandardSettings = 104, cmHelpTwoLists = 105,
                        cmHelpMouse = 106, cmHelpEditing = 107;

// File information line.
inline constexpr ushort cmShowFileName = 120, cmShowFileComment = 121, cmShowInfoField = 122,
                        cmClockTick = 123;

// File manager.
inline constexpr ushort cmNewFile = 140, cmLoadFile = 141, cmSaveFile = 142, cmSaveFileAs = 143,
                        cmDeleteFile = 144, cmRenameFile = 145, cmMergeLists = 146, cmPrint = 147,
                        cmFilePermissions = 148, cmChangeLists = 149, cmFileComment = 150,
                        cmQuitProgram = 151, cmFileLocation = 152, cmTestFrequencies = 153,
                        cmProgrammed = 154, cmDosShell = 155, cmClearFileName = 156,
                        cmStartUp = 157, cmAllocateSerialNo = 158;

// Print manager.
inline constexpr ushort cmPrintList = 160, cmSpoolTick = 161, cmPrinterOptions = 162,
                        cmPrintAfterProgramming = 163;

// Transceiver link.
inline constexpr ushort cmReadTransceiver = 180, cmProgramTransceiver = 181,
                        cmVerifyTransceiver = 182, cmClearUnprotected = 183, cmSerialOptions = 186,
                        cmWipeMemory = 187, cmReadIdentification = 188, cmClearAllChannels = 192;

// Channel editor and its fields.
inline constexpr ushort cmStandardSettings = 200, cmGotoChannel = 201, cmRefreshList = 202,
                        cmNextField = 203, cmPrevField = 204, cmSetInhibit = 210;

// F1 anywhere.
inline constexpr ushort cmHelpGettingAround = 220;

// The application runs the command processor.
inline constexpr ushort cmRunShell = 240;

// Help contexts: 1000..1035 the menus and their items, 1100..1109 the channel fields.
inline constexpr ushort hcFileMenu = 1000, hcNewFile = 1001, hcLoadFile = 1002, hcSaveFile = 1003,
                        hcSaveFileAs = 1004, hcDeleteFile = 1005, hcRenameFile = 1006,
                        hcPrint = 1007, hcMergeLists = 1008, hcFilePermissions = 1009,
                        hcChangeLists = 1010, hcFileComment = 1011, hcQuit = 1012,
                        hcTransceiverMenu = 1013, hcReadTransceiver = 1014,
                        hcProgramTransceiver = 1015, hcVerifyTransceiver = 1016,
                        hcClearUnprotected = 1017, hcOptionsMenu = 1020, hcPrinterOptions = 1021,
                        hcSerialOptions = 1022, hcFileLocation = 1023, hcStandardSettings = 1024,
                        hcHelpMenu = 1025, hcAbout = 1026, hcHelpLayout = 1027,
                        hcHelpChannelInfo = 1028, hcHelpSpecialKeys = 1029,
                        hcHelpStandardSettings = 1030, hcHelpTwoLists = 1031, hcHelpMouse = 1033,
                        hcDosShell = 1034, hcHelpEditing = 1035;
inline constexpr ushort hcTxField = 1100, hcRxField = 1101, hcSidebandField = 1102,
                        hcEmergencyField = 1103, hcSelcallField = 1105, hcCommentField = 1108,
                        hcChannelNumberField = 1109;
inline constexpr ushort hcDialog = 1200, hcHelpScreen = 1201, hcCopyMoveScreen = 1300;

// A handler object that is not a view: its one operation carries out the commands handed to it.
class CommandHandler {
 public:
  virtual ~CommandHandler() = default;
  virtual void handleEvent(TEvent& event) = 0;
};
