// The status line: key bindings and item texts chosen by the help context of the innermost modal
// view, and a hint for that context.
#pragma once

#include <string>

#include "platform/tv/view.h"

class TStatusItem {
 public:
  // A text with '~' marks is shown; an empty text binds the key without showing anything.
  TStatusItem(const char* aText, ushort aKeyCode, ushort aCommand, TStatusItem* aNext = nullptr)
      : next(aNext), text(aText != nullptr ? aText : ""), command(aCommand), keyCode(aKeyCode) {}
  TStatusItem* next;
  std::string text;
  ushort command;
  ushort keyCode;
};

class TStatusDef {
 public:
  // Applies to help contexts min to max (both included).
  TStatusDef(ushort aMin, ushort aMax, TStatusItem* someItems = nullptr, TStatusDef* aNext = nullptr)
      : next(aNext), min(aMin), max(aMax), items(someItems) {}
  TStatusDef* next;
  ushort min;
  ushort max;
  TStatusItem* items;
};

// Chains: def + item appends the item to the last definition, def + def appends the definition.
TStatusDef& operator+(TStatusDef& s1, TStatusItem& s2);
TStatusDef& operator+(TStatusDef& s1, TStatusDef& s2);

class TStatusLine : public TView {
 public:
  // Takes ownership of the definitions and their items. The first definition whose range holds
  // the help context applies.
  TStatusLine(const TRect& bounds, TStatusDef& aDefs);
  ~TStatusLine() override;

  void draw() override;
  TPalette& getPalette() const override;
  void handleEvent(TEvent& event) override;
  // The hint for a help context (shown after the items, behind a separator); none by default.
  virtual const char* hint(ushort aHelpCtx);
  // Follows the help context of the innermost modal view; redraws when it changed.
  void update();

  TStatusItem* items = nullptr;  // items of the definition in use
  TStatusDef* defs;

 private:
  void findItems();
  void drawSelect(TStatusItem* selected);
  TStatusItem* itemMouseIsIn(TPoint mouse);
};
