// The programmer seam of promser: every image is read from the EPROM data file, and PROGRAM
// EPROM writes the programmed image back into that file. A data file in Intel HEX stays Intel
// HEX: the first read converts it into a work file beside it, which every later read takes
// the image from and which goes at the program's end; PROGRAM EPROM replaces the Intel HEX
// file by a complete new one and then brings the work file up to date.
#pragma once

namespace ma1000 {

// Tests the data file: a missing file is reported and gives Ok false; its form is told
// (DataFileFormOf) before anything is shown, and an Intel HEX file is converted into the work
// file, which ImageFileName then names (DataFileIsHex set once that worked; a damaged one
// gives Ok false and stays as it was). Clears the screen at the end.
void ReadEpromFromFile(bool& Ok);
// Writes the image into the data file; Failed after a file error (shown), with the data file
// as it was.
void ProgramEpromViaProgrammer(bool& Failed);
// At the program's end: the work file of an Intel HEX data file goes. Runs once, however
// often it is called. A signal that ends the program removes it as well (it is marked, see
// dos/temporary_files.h).
void RemoveWorkFileAtExit();

}  // namespace ma1000
