// The programmer seam of promser: every image is read from the EPROM data file (binary, or
// Intel HEX converted to binary on the first read and back again at the program's end), and
// PROGRAM EPROM writes the programmed image back into that file.
#pragma once

#include <string>

namespace ma1000 {

// The EPROM data file: command-line parameter 2 (its first 14 characters), else "eprom.dat".
std::string DataFileParameter();
// Tests the data file: a missing file is reported and gives Ok false; an Intel HEX file is
// converted to binary (DataFileIsHex set once that worked; a damaged one gives Ok false and
// stays as it was). Clears the screen at the end.
void ReadEpromFromFile(bool& Ok);
// Writes the image into the data file; Failed after a file error (shown).
void ProgramEpromViaProgrammer(bool& Failed);
// At the program's end: the data file back to Intel HEX when it came as Intel HEX. Runs once,
// however often it is called.
void ConvertBackAtExit();
// Makes SIGHUP, SIGTERM, SIGINT and SIGQUIT convert the data file back too before they end
// the program. Install before the terminal back end, whose own handlers then run first.
void CatchEndingSignals();

}  // namespace ma1000
