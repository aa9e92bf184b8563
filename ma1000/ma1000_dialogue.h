// The command dialogue with the MA1000 EPROM programmer on the serial line: the port, the
// prompt, commands with their echo, replies, and telling the programmer the EPROM type.
//
// The steps pass one Boolean Ok along: the caller sets it true, a step clears it on failure
// and a command or reply step that finds it false does nothing.
#pragma once

#include <cstdint>
#include <string>

namespace ma1000 {

inline constexpr char kProgrammerEsc = 0x1B;
inline constexpr char kProgrammerPrompt = '+';
inline constexpr char kErrorMark = '\'';
inline constexpr std::size_t kMaxReply = 78;

// Opens ComPort at BaudRate, 8N1; kit errors are written as lines at the cursor and leave Ok
// alone (a port that did not open makes the prompt step fail).
void OpenProgrammerPort(bool& Ok);
void CloseProgrammerPort();
void FlushProgrammerInput();
// Takes one waiting character; true when one was taken.
bool TakeProgrammerChar(char& c);
// Sleeps up to Ms milliseconds until a character from the programmer is waiting (or, with
// KeysToo, a key has been typed); the character or key stays for its reader. When nothing
// comes the wait lasts Ms, so tries counted in such waits keep their length.
void WaitForProgrammer(std::uint32_t Ms, bool KeysToo = false);
// ESC until the programmer answers with its prompt "+", at most 101 tries.
void GetProgrammerPrompt(bool& Ok);
// Sends a command line character by character with an echo check, then CR LF, and waits
// for the programmer's "." or "=". Once that wait has gone on longer than a programmer that
// answers takes, Esc ends it as a failure of the command (keys typed meanwhile are dropped).
void SendProgrammerCommand(const std::string& Command, bool& Ok);
// Takes the keys typed so far; true when one of them was Esc (the keys after it stay).
bool EscapeTyped();
// Collects the reply up to the prompt "+" within Timeout hundredths of a second. A reply
// with an apostrophe (an error text) or without the prompt in time clears Ok and stays in
// Reply; a good reply leaves Reply empty.
void AwaitProgrammerReply(bool& Ok, std::string& Reply, std::int32_t Timeout);
// Hundredths of a second since midnight.
std::int32_t ClockHundredths();
// Hundredths from Start to now, over midnight too.
std::int32_t HundredthsSince(std::int32_t Start);

// Text from the programmer as it may stand in a screen field of `width` columns: control
// characters (CR, LF, BEL, ...) are dropped, so that they never move the cursor, and the rest
// is cut to the field.
std::string ProgrammerTextForField(const std::string& Text, std::size_t Width);
// Columns from (2, 20) to the right edge of the window: the field of the programmer's texts.
inline constexpr std::size_t kProgrammerTextField = 76;

// The failure screen of a programmer operation: the programmer's error text when Reply holds
// more than one character, the request to reset the MA1000, and a key. TransferError, when
// not empty, is the failed transfer's own report, shown above the request.
void ShowProgrammerFailure(const std::string& Reply, const std::string& TransferError = {});

// SELECT EPROM TYPE for the EPROM size of RadioType; Choice is the first highlight and the
// result (12 for Esc).
void SelectEpromTypeMenu(std::uint16_t& Choice);
// Tells the programmer the EPROM type: its device signature, else the operator's choice.
// Outside copying a 64 KB model then gets the upper half as its address range.
void SetEpromType(bool& Ok, bool Copying);

}  // namespace ma1000
