/*
 * Connects the configuration to the event loop, standard output and the message boxes.
 */
#include "chanstore/configui.h"

#include <cstdio>

#include "chanstore/configfile.h"
#include "platform/tv/event.h"
#include "platform/tv/msgbox.h"

void ConfigFile::handleEvent(TEvent& event) {
  if (event.what != evCommand || event.message.command != cmSaveConfig) return;
  save();
  // Marks the command as handled by this object, even when save had nothing to write.
  event.what = evNothing;
  event.message.infoPtr = this;
}

void printConfigMessage(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

void showConfigErrorBox(const std::string& text) { messageBox(text.c_str(), mfError | mfOKButton); }
