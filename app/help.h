// KM's help screens: nine fixed topics, each shown in a modal window over the desktop.
#pragma once

#include "platform/tv/event.h"

inline constexpr int kHelpTopicCount = 9;

struct HelpTopic {
  const char* title;
  const char* text;  // lines separated by "\n"
};

// The topic of a help command (220 topic 0, 100 topic 1, ... 107 topic 7, 106 topic 8), or -1
// for a number without a topic.
int helpTopicOf(ushort command);
// Topic 0 to 8.
const HelpTopic& helpTopic(int topic);
// Shows the help window for a topic modally on the desktop and destroys it when it is closed.
void runHelpScreen(int topic);
