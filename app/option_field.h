// OptionField: the sideband or emergency, selcall and comment fields of one row of the channel
// editor: the framework's input line bound to one text of one slot of the main list. Space
// steps through the field's option texts; validation accepts only those (or, where allowed,
// the empty text). The text is written back to the slot after every event the field receives.
#pragma once

#include <cstdint>

#include "platform/tv/inputline.h"

using TextSetter = void (*)(std::int16_t slot, std::int16_t list, const char* text);
using TextGetter = void (*)(std::int16_t slot, std::int16_t list, char* text);

// The option texts of a field in cycle order (at most five).
struct OptionSet {
  short count = 0;
  char texts[5][60] = {};
};

class OptionField : public TInputLine {
 public:
  OptionField(TextSetter aSetter, TextGetter aGetter, OptionSet aOptions, bool aRequired,
              bool aValidating, std::int16_t aSlot, const TRect& bounds, int aCapacity);

  void handleEvent(TEvent& event) override;
  const char* streamableName() const { return "TInputLine"; }

  // Shows another slot.
  void setSlot(std::int16_t aSlot);
  // Reads the slot's text into the field (cut to what the field holds) and selects it.
  void load();
  // Writes the field's text to the slot.
  void store();
  // Upper-cases the text and checks it against the options; a refusal shows its message box.
  bool validate();
  // Space: the next option text (the first after the last or after any other text).
  void cycle(TEvent& event);

  char value[80] = {};
  bool validating;
  bool required;
  std::int16_t slot;
  TextSetter setter;
  TextGetter getter;
  short optionCount;
  char options[5][60] = {};
};
