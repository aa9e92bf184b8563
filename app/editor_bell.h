// The bell of the channel editor: the character 07h written to standard output.
#pragma once

// Sounds the bell once (a refused key, no place to move to).
void soundBell();
// How often the bell sounded since the program started.
int bellsSounded();
