// KM's application object: the menu bar, the status line and the desktop, the idle work
// (print spooler, clock, configuration writer), the palettes and the DOS shell.
#pragma once

#include "platform/tv/program.h"

class ProgrammerApp : public TApplication {
 public:
  ProgrammerApp();
  ~ProgrammerApp() override;

  // The framework's handling first; then cmRunShell runs the DOS shell.
  void handleEvent(TEvent& event) override;
  // The colour palette (with KM's own menu, button and input-line colours), the black and
  // white or the monochrome one; with the environment variable KM set, always monochrome,
  // without shadows and with markers.
  TPalette& getPalette() const override;
  // An event that nobody handled is dropped without a sound.
  void eventError(TEvent& event) override;
  // The framework's idle step, then cmSpoolTick to the print manager, cmClockTick to the file
  // information line and cmSaveConfig to the configuration, in this order.
  void idle() override;

  static TMenuBar* initMenuBar(TRect r);
  static TStatusLine* initStatusLine(TRect r);

  // Runs the command processor for the operator and takes the screen back afterwards.
  void dosShell();
};

// The colour palette: the framework's standard colour palette with KM's seven changes.
TPalette kmColorPalette();
