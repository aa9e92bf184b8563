// COPY EPROM through the MA1000: the programmer is told the EPROM type, loads the master
// EPROM into its memory and goes into copy mode; the operator makes the copies at the
// programmer while the instructions and the programmer's error messages are shown here.
#pragma once

namespace ma1000 {

// The whole COPY EPROM run (the seam's copy operation).
void CopyEpromViaProgrammer();
// Clears the screen and writes the instructions for making copies.
void ShowCopyInstructions();
// Shows an error message that the programmer sends between apostrophes on row 20. InMessage
// carries an opening apostrophe that was taken from one call to the next.
void MonitorProgrammerMessages(bool& InMessage);

}  // namespace ma1000
