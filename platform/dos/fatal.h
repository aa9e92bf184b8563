// Ending a program on a fatal or run-time error with the terminal put back first.
#pragma once

#include <functional>
#include <string>

namespace dos {

// Registers work that must run before the program ends on any path (the terminal back end
// registers its restore here). Runs once, in reverse order of registration.
void atProgramEnd(std::function<void()> fn);
// Runs the registered work now (idempotent).
void runProgramEndHooks();

// Ends the program: restores the terminal, prints "Runtime error N" with a short text on
// standard error and exits with a non-zero code.
[[noreturn]] void runtimeError(int code);
// The short text of a run-time error number (100 "Disk read error", ...).
std::string runtimeErrorText(int code);

// Ends the program with a plain message after the terminal is restored.
[[noreturn]] void fatalError(const std::string& message);

}  // namespace dos
