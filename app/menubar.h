// KM's menu bar: the File, Transceiver, Options and Help menus, and the bridge that hands menu
// commands by number to the objects that carry them out (the file manager, the print manager
// and the transceiver link are not views, so the framework's dispatch never reaches them).
#pragma once

#include "platform/tv/menu.h"

class CommandMenuBar : public TMenuBar {
 public:
  CommandMenuBar(const TRect& bounds, TMenu* aMenu);
  ~CommandMenuBar() override;

  // The framework's menu handling first (mouse, the menus' Alt keys, cmMenu, the items'
  // shortcut keys); then a command in the routing table goes to its target and the event is
  // cleared. Every other command passes on to the focused view.
  void handleEvent(TEvent& event) override;

  // The help screen for a help command: 100 to 107 and 220 (F1) each have a topic; 108 to 110
  // show nothing.
  void showHelp(ushort command);

  // The whole menu tree, in display order.
  static TMenu* buildMenu();
};
