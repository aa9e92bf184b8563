/*
 * Each bell is counted, then flushed so that it sounds at once.
 */
#include "app/editor_bell.h"

#include <cstdio>

namespace {
int bells = 0;
}  // namespace

void soundBell() {
  ++bells;
  std::fputc('\a', stdout);
  std::fflush(stdout);
}

int bellsSounded() { return bells; }
