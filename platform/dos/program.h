// The running program, its environment and running other programs.
//
// Running a program hands the terminal over first: the terminal back end registers how to
// suspend and resume itself (setTerminalHandover); spawning suspends before the child starts
// and resumes after it ended, overlaying suspends for good.
//
// The command processor is COMSPEC; when it is not set the user's SHELL, else /bin/sh, as DOS
// always has one. The command "cls" clears the terminal.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dos {

// The program's own executable (the real file, /proc/self/exe), as a host path and as a DOS
// path ("C:\USR\LOCAL\BIN\KM"), empty when no drive holds it.
std::string programHostPath();
std::string programPath();
// The DOS directory of the program with a trailing backslash ("C:\USR\LOCAL\BIN\").
std::string programDirectory();

// An environment variable; COMSPEC falls back to the command processor named above.
std::optional<std::string> getEnv(const std::string& name);

// The command processor: a DOS path or host path from COMSPEC, else SHELL, else /bin/sh.
std::string commandProcessor();

// The terminal back end registers how it gives the terminal away and takes it back.
void setTerminalHandover(std::function<void()> suspend, std::function<void()> resume);

// Gives the terminal away and takes it back through the registered handover. The calls nest:
// only the outermost pair acts, so a program spawned while the windowed UI has suspended
// itself (through these calls) leaves the terminal to the UI's own resume.
void suspendTerminal();
void resumeTerminal();

// Replaces the running program with another (DOS overlay). `path` is a DOS path (a program
// named with .EXE or .COM is found also without that extension, as host programs have none);
// `args` are the new program's argument vector from argument zero on. Returns only on failure,
// with the DOS error number (2, 3, 5, 8, 11), the terminal taken back.
int execProgram(const std::string& path, const std::vector<std::string>& args);

// Runs a program and waits for it (arguments as for execProgram). Returns 0 with its exit
// code (128 + the signal when a signal ended it), or the DOS error number when it could not
// be started.
int spawnProgram(const std::string& path, const std::vector<std::string>& args, int& exitCode);

// Runs a command through the command processor ("cls" clears the terminal itself) and waits.
int runCommand(const std::string& command, int& exitCode);

// Runs the command processor for the operator and waits until it is left.
int runCommandProcessor(int& exitCode);

}  // namespace dos
