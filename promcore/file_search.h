// Where the EPROM programmer keeps its files and how it finds them: the drives taken from the
// command line and the directory search through DOS file control blocks.
//
// Channel files and their settings companions lie on the work drive: the drive of command-line
// parameter 1 when that parameter is one of "a:" to "e:" (either case; start-up has then made
// \CHANS that drive's current directory), else the current directory of the default drive.
// Global configuration files lie in the current directory of the drive named by the first
// character of parameter 3 (A to E, either case), else of the default drive.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos/search.h"

namespace promcore {

// Drive number 0 (default) to 5 (E) from the first character of parameter 1 (UseFirst) or
// parameter 3; 0 when the command line has fewer parameters or another character.
int DriveFromParameter(bool UseFirst);

// True when parameter 1 is one of the ten work-drive texts "a:" .. "E:".
bool WorkDriveGiven();
// The prefix of channel-file paths: parameter 1 ("e:") when WorkDriveGiven, else "".
std::string WorkDrivePrefix();
// The drive searched for channel files: that of parameter 1 when WorkDriveGiven, else 0.
int WorkDriveNumber();

// One directory search (DOS functions 11h and 12h): the control block and the disk transfer
// area that receives each entry.
struct FcbDirectorySearch {
  dos::Fcb ControlBlock{};
  dos::Fcb TransferArea{};
  dos::FcbSearch Search;
};

// Starts a search on Drive (0 default, 1 = A) for the 8-character name pattern and the
// 3-character extension pattern ("?" any character), both upper-cased. Found tells whether
// DOS found an entry; Usable is false for free or deleted entries and names starting with ".".
// Name and Ext receive the entry's blank-padded 8 and 3 characters.
void FcbFindFirst(int Drive, std::string_view NamePattern, std::string_view ExtPattern,
                  FcbDirectorySearch& S, bool& Usable, std::string& Name, std::string& Ext,
                  bool& Found);
// The next entry of the same search.
void FcbFindNext(FcbDirectorySearch& S, bool& Usable, std::string& Name, std::string& Ext,
                 bool& Found);

}  // namespace promcore
