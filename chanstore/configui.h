// How the configuration reports its failures: printed lines while the file is first created,
// error boxes with an OK button afterwards.
#pragma once

#include <string>

// Prints a message on standard output, without a line end.
void printConfigMessage(const std::string& text);
// Shows an error box with an OK button and waits until it is closed.
void showConfigErrorBox(const std::string& text);
