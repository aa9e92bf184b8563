/*
 * Ties a text input line to one text of one slot and can limit what leaves it to a fixed set of
 * options. load brings the slot's text in; from then on the edited text in data is the master, and
 * store copies it to value and to the slot at the end of handleEvent. Keys that leave the field go
 * through validate and Space goes through cycle before the base class gets the event, so a key
 * cleared there has no further effect on the text.
 */
#include "app/option_field.h"

#include <cctype>
#include <cstring>

#include "app/commands.h"
#include "platform/tv/msgbox.h"
#include "platform/tv/tvkeys.h"

namespace {

void postCommand(TView* from, ushort command) {
  TEvent e;
  e.what = evCommand;
  e.message = MessageEvent{command, nullptr};
  from->putEvent(e);
}

}  // namespace

OptionField::OptionField(TextSetter aSetter, TextGetter aGetter, OptionSet aOptions,
                         bool aRequired, bool aValidating, std::int16_t aSlot, const TRect& bounds,
                         int aCapacity)
    : TInputLine(bounds, aCapacity),
      validating(aValidating),
      required(aRequired),
      slot(aSlot),
      setter(aSetter),
      getter(aGetter),
      optionCount(aOptions.count < 0 ? 0 : aOptions.count > 5 ? 5 : aOptions.count) {
  for (int i = 0; i < 5; ++i) {
    // The five rows are copied whatever the count, and the forced terminator keeps strcmp inside a
    // row.
    std::memcpy(options[i], aOptions.texts[i], sizeof options[i]);
    options[i][sizeof options[i] - 1] = '\0';
  }
  load();
}

void OptionField::setSlot(std::int16_t aSlot) {
  slot = aSlot;
  load();
}

void OptionField::load() {
  // The store's texts are at most 19 characters (a comment); the buffer has room for more.
  std::memset(value, 0, sizeof value);
  if (getter != nullptr) getter(slot, 0, value);
  value[sizeof value - 1] = '\0';
  setText(value);  // cut to the field's capacity
  TInputLine::selectAll(true);
}

void OptionField::store() {
  std::memset(value, 0, sizeof value);
  std::memcpy(value, data, strnlen(data, sizeof value - 1));
  if (setter != nullptr) setter(slot, 0, data);
}

bool OptionField::validate() {
  if (!validating) return true;
  // The comparison below is exact, so an option containing a lower-case letter could not match
  // once the text is upper-cased. Fields that do not validate have returned already and keep their
  // case.
  for (char* p = data; *p != '\0'; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  // The upper-cased text goes to the list at once, also when the editor validates the field
  // and moves the focus away before the field sees another event.
  store();
  TInputLine::selectAll(true);
  bool match = false;
  for (int i = 0; i < optionCount && !match; ++i) match = std::strcmp(options[i], data) == 0;
  const bool empty = data[0] == '\0';
  if ((!match && !empty) || (required && empty)) {
    messageBox("Please enter a valid option. Use the Spacebar to view alternatives.",
               mfError | mfOKButton);
    return false;
  }
  return true;
}

void OptionField::cycle(TEvent& event) {
  if (optionCount == 0) return;  // the space is typed like any character
  int next = 0;
  for (int i = 0; i < optionCount; ++i) {
    if (std::strcmp(options[i], data) == 0) {
      // With options A, B and C, text B gives C and text C wraps to A. For other text next stays
      // 0, which gives A.
      next = i + 1 < optionCount ? i + 1 : 0;
      break;
    }
  }
  setText(options[next]);
  store();
  TInputLine::selectAll(true);
  // Without this the base class would also type the space over the new option.
  clearEvent(event);
}

void OptionField::handleEvent(TEvent& event) {
  if (event.what == evKeyDown) {
    const bool empty = data[0] == '\0';
    switch (event.keyDown.keyCode) {
      case kbTab:
      case kbShiftTab:
      case kbEnter:
        if (!validate()) clearEvent(event);
        break;
      case kbUp:
      case kbDown:
        // Up and Down let an empty field go even when required is set; Tab, Shift-Tab and Enter do
        // not.
        if (!empty && !validate()) clearEvent(event);
        break;
      case kbSpace:
        cycle(event);
        break;
      case kbLeft:
        if (curPos == 0) {
          if (empty || validate()) postCommand(this, cmPrevField);
          clearEvent(event);
        }
        break;
      case kbRight:
        if (curPos == length()) {
          if (empty || validate()) postCommand(this, cmNextField);
          clearEvent(event);
        }
        break;
      default:
        break;
    }
  }
  TInputLine::handleEvent(event);
  store();
}
