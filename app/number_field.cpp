#include "app/number_field.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/commands.h"
#include "app/editor_bell.h"
#include "platform/tv/msgbox.h"
#include "platform/tv/tvkeys.h"

namespace {

constexpr const char* kInhibit = "Inhibit";

// The decimal value at the start of a text (leading spaces skipped), kept to 16 bits.
std::uint16_t leadingNumber(const char* s) {
  while (*s == ' ') ++s;
  std::uint32_t v = 0;
  while (std::isdigit(static_cast<unsigned char>(*s))) v = (v * 10 + std::uint32_t(*s++ - '0')) & 0xFFFFu;
  return static_cast<std::uint16_t>(v);
}

// A run of decimal digits read as a number, stopping at the first other character and held at
// a value that no 16-bit frequency reaches.
std::uint32_t decimalValue(const std::string& s) {
  std::uint32_t v = 0;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    v = v * 10 + std::uint32_t(c - '0');
    // The cap is applied per digit, so the largest intermediate is 10,000,009 and v cannot wrap
    // round to a small value that would look valid.
    if (v > 1000000u) v = 1000000u;
  }
  return v;
}

// The frequency a text stands for: kHz from the characters in front of the point (commas and
// blanks left out), hundredths from the two characters behind it.
ChannelFrequency parseFrequency(const char* text) {
  ChannelFrequency f;
  std::string whole;
  int pos = 0;
  for (; text[pos] != '\0' && text[pos] != '.' && pos < 10; ++pos) {
    if (text[pos] != ',' && text[pos] != ' ') whole += text[pos];
  }
  std::uint32_t kHz = decimalValue(whole);
  if (kHz >= 65535u) kHz = 0xFFFE;  // fails every range check, never "no frequency"
  if (whole.empty() || whole == kInhibit) kHz = 0xFFFF;
  f.kHz = static_cast<std::uint16_t>(kHz);
  if (text[pos] == '.') {
    std::string part;
    for (++pos; text[pos] != '\0' && pos < 10; ++pos) {
      if (text[pos] != ',') part += text[pos];
    }
    // Hundredths are two digits; anything behind them is not part of the value.
    if (part.size() > 2) part.resize(2);
    if (part.size() == 1) part += '0';
    f.hundredths = static_cast<std::uint8_t>(decimalValue(part) & 0xFF);
  } else {
    f.hundredths = f.kHz == 0xFFFF ? 0xFF : 0;
  }
  return f;
}

// A text with its thousands comma where a frequency of kHz needs it (none below 1,000 and
// for no frequency): after the first digit below 10,000, after the first two from there on.
std::string withThousandsComma(const char* text, bool frequency, std::uint16_t kHz) {
  std::string t;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != ',') t += *p;
  }
  if (frequency && kHz != 0xFFFF && kHz >= 1000) {
    const int digitsBefore = kHz >= 10000 ? 2 : 1;
    int seen = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (std::isdigit(static_cast<unsigned char>(t[i])) && ++seen == digitsBefore) {
        t.insert(i + 1, 1, ',');
        break;
      }
    }
  }
  return t;
}

// The rule of typing a digit into a frequency: t is the text as it will be once the digit
// has replaced the selection, at the position the digit goes to.
bool digitRefused(const std::string& t, std::size_t at) {
  const std::size_t len = t.size();
  const std::size_t f = !t.empty() && t[0] == ' ' ? len - 1 : len;
  const std::size_t point = t.find('.');
  if (f == 6 && point == std::string::npos) return true;  // five kHz digits and the comma
  if (f >= 9) return true;
  // No third decimal, wherever the cursor stands.
  return point != std::string::npos && at > point && len - point - 1 >= 2;
}

// The rule of typing a point: one in a frequency.
bool pointRefused(const std::string& t) { return t.find('.') != std::string::npos; }

void postCommand(TView* from, ushort command) {
  TEvent e;
  e.what = evCommand;
  e.message = MessageEvent{command, nullptr};
  from->putEvent(e);
}

}  // namespace

NumberField::NumberField(FrequencySetter aSetFrequency, FrequencyGetter aGetFrequency,
                         std::int16_t aSlot, const TRect& bounds, int aCapacity,
                         std::uint16_t aMaximum, std::uint16_t aMinimum, bool aAllowInhibit)
    : ChannelInputLine(bounds, aCapacity),
      capacity(static_cast<short>(aCapacity)),
      maximum(aMaximum),
      minimum(aMinimum),
      slot(aSlot),
      setFrequency(aSetFrequency),
      getFrequency(aGetFrequency),
      allowInhibit(aAllowInhibit),
      frequencyMode(true) {
  reload();
}

NumberField::NumberField(NumberSetter aSetNumber, NumberGetter aGetNumber, std::int16_t aSlot,
                         UniqueTest aIsUnique, const TRect& bounds, int aCapacity,
                         std::uint16_t aMaximum, std::uint16_t aMinimum)
    : ChannelInputLine(bounds, aCapacity),
      capacity(static_cast<short>(aCapacity)),
      maximum(aMaximum),
      minimum(aMinimum),
      slot(aSlot),
      setNumber(aSetNumber),
      getNumber(aGetNumber),
      isUnique(aIsUnique),
      frequencyMode(false) {
  reload();
}

void NumberField::rebind(std::int16_t aSlot, bool aInhibit, bool aBlank) {
  slot = aSlot;
  inhibit = aInhibit;
  blank = aBlank;
  // The flags have to be set before this call, because reload looks at both to choose the text.
  reload();
}

void NumberField::parseAndStore() {
  if (!frequencyMode) {
    number = leadingNumber(data);
    if (setNumber != nullptr) setNumber(slot, 0, static_cast<std::int16_t>(number));
    return;
  }
  if (blank) return;
  frequency = parseFrequency(data);
  if (setFrequency != nullptr) setFrequency(slot, 0, frequency);
}

void NumberField::normalize() {
  parseAndStore();
  setText(withThousandsComma(data, frequencyMode, frequency.kHz).c_str());
}

void NumberField::reload() {
  char text[32] = {};
  if (frequencyMode) {
    if (getFrequency != nullptr) getFrequency(slot, 0, frequency);
    if (frequency.kHz == 0xFFFF || frequency.kHz == 0 || inhibit) {
      std::snprintf(text, sizeof text, "%s", inhibit ? kInhibit : "");
    } else if (!blank) {
      const char* lead = frequency.kHz > 9999 ? "" : " ";
      if (frequency.hundredths != 0) {
        // Only two decimals belong to a frequency, whatever a file held.
        unsigned h = frequency.hundredths;
        if (h > 99) h /= 10;
        std::snprintf(text, sizeof text, "%s%u.%02u", lead, unsigned(frequency.kHz), h);
      } else {
        std::snprintf(text, sizeof text, "%s%u", lead, unsigned(frequency.kHz));
      }
    }
  } else {
    std::int16_t n = 0;
    if (getNumber != nullptr) getNumber(slot, 0, n);
    if (n != 0) {
      const int width = capacity > 3 ? 4 : 2;
      std::snprintf(text, sizeof text, "%*d", width, int(n));
    }
  }
  setText(text);
  normalize();
  selectAll(true);
  placeCursor();
}

bool NumberField::validate(bool allowEmpty) {
  // Parsing comes first, so a value refused below has normally reached the slot already; a false
  // result does not undo that store.
  parseAndStore();
  if (frequencyMode) {
    // No frequency has to pass before the range test, as 0xFFFF would exceed a smaller maximum.
    if (frequency.kHz == 0xFFFF) return true;
    if (frequency.kHz > maximum || frequency.kHz < minimum) {
      messageBox("Frequency out of range.", mfError | mfOKButton);
      return false;
    }
    return true;
  }
  if (number > maximum || number < minimum) {
    messageBox("Channel Number out of range.", mfWarning | mfOKButton);
    return false;
  }
  // Reached with 0 only when minimum is 0. With a minimum of 1 an empty field is refused by the
  // range test above, whatever allowEmpty says.
  if (number == 0) {
    if (allowEmpty) return true;
    messageBox("A channel number must be entered.", mfWarning | mfOKButton);
    return false;
  }
  if (isUnique != nullptr && !isUnique(static_cast<std::int16_t>(number))) {
    messageBox("Channel Number Already Used.", mfWarning | mfOKButton);
    return false;
  }
  return true;
}

void NumberField::clearField() {
  setText("");
  frequency = kNoFrequency;
  curPos = 0;
  cursorColumn = 5;
}

std::string NumberField::textAfterSelection(int& insertAt) const {
  std::string t(data);
  insertAt = curPos;
  // The next character replaces a selection, so it is taken out here and its start becomes the
  // insertion point. With the whole of "12,345" selected the result is an empty text and position
  // 0.
  if (!t.empty() && selStart < selEnd) {
    t.erase(static_cast<std::size_t>(selStart), static_cast<std::size_t>(selEnd - selStart));
    insertAt = selStart;
  }
  return t;
}

bool NumberField::refusesDigit() const {
  // The rules look at the text as it will be once the digit replaced the selection.
  int at = 0;
  const std::string t = textAfterSelection(at);
  return digitRefused(t, std::size_t(at));
}

bool NumberField::couldBeTyped(const char* text) const {
  if (!frequencyMode || std::strcmp(text, kInhibit) == 0) return true;
  // Its digits and its point, typed one after the other into the empty field, each pass the
  // rules of typing. The comma is the field's own, and so is the blank that a value below
  // 10,000 is shown with.
  std::string typed;
  for (const char* p = text; *p != '\0'; ++p) {
    const char c = *p;
    if (c == ',' || (c == ' ' && p == text)) continue;
    const bool refused = c == '.' ? pointRefused(typed)
                                  : !std::isdigit(static_cast<unsigned char>(c)) || digitRefused(typed, typed.size());
    if (refused) return false;
    typed += c;
    typed = withThousandsComma(typed.c_str(), true, parseFrequency(typed.c_str()).kHz);
  }
  return true;
}

bool NumberField::pointCouldBeTyped() const {
  int at = 0;
  std::string t = textAfterSelection(at);
  t.insert(std::size_t(at), 1, '.');
  return couldBeTyped(t.c_str());
}

NumberField::EditState NumberField::editState() const {
  return EditState{data, curPos, cursorColumn, firstPos, selStart, selEnd};
}

void NumberField::restore(const EditState& s) {
  setText(s.text.c_str());
  curPos = s.curPos;
  cursorColumn = s.cursorColumn;
  firstPos = s.firstPos;
  selStart = s.selStart;
  selEnd = s.selEnd;
}

int NumberField::countBehind(int pos) const {
  int n = 0;
  for (const char* p = data + pos; *p != '\0'; ++p) {
    if (*p != ',') ++n;
  }
  return n;
}

int NumberField::positionBefore(int count) const {
  int pos = length();
  for (int seen = 0; pos > 0 && seen < count;) {
    if (data[--pos] != ',') ++seen;
  }
  return pos;
}

void NumberField::placeCursor() {
  // An empty field and "Inhibit" keep the columns the editing keys gave them.
  if (!frequencyMode || data[0] == '\0' || std::strcmp(data, kInhibit) == 0) return;
  const short column = displayColumnOf(curPos);
  if (column != cursorColumn) {
    cursorColumn = column;
    drawView();
  }
}

void NumberField::setState(ushort aState, bool enable) {
  ChannelInputLine::setState(aState, enable);
  placeCursor();
}

void NumberField::handleEvent(TEvent& event) {
  const EditState before = editState();
  // A digit is typing itself: the digit rule below decides on it.
  const bool digit = event.what == evKeyDown && std::isdigit(event.keyDown.charCode());
  if (event.what == evKeyDown) {
    parseAndStore();
    const ushort key = ctrlToArrow(event.keyDown.keyCode);
    const bool isInhibit = std::strcmp(data, kInhibit) == 0;
    switch (key) {
      case kbTab:
      case kbShiftTab:
      case kbEnter:
      case kbUp:
      case kbDown:
        if (!validate(true)) clearEvent(event);
        break;
      case kbSpace:
        if (isInhibit) {
          clearField();
        } else if (capacity > 8 && allowInhibit) {
          inhibit = true;
          setText(kInhibit);
          frequency = kNoFrequency;
          curPos = 7;
          cursorColumn = 6;
        } else {
          clearField();
        }
        clearEvent(event);
        break;
      case kbLeft:
        // The blank in front of a value below 10,000 is not a place to type at.
        if (curPos == 0 || (curPos == 1 && data[0] == ' ')) {
          if (validate(false)) postCommand(this, cmPrevField);
          clearEvent(event);
        } else if (curPos >= 2 && data[curPos - 1] == ',') {
          --curPos;  // over the comma: the cursor goes to the digit in front of it
        }
        break;
      case kbRight:
        if (curPos == length()) {
          if (validate(false)) postCommand(this, cmNextField);
          clearEvent(event);
        }
        break;
      case kbDel:
        if (isInhibit) {
          clearField();
          clearEvent(event);
        } else if (selStart == selEnd && data[curPos] == ',') {
          ++curPos;  // the comma is not edited: Del takes the digit behind it
        }
        break;
      default: {
        const ushort raw = event.keyDown.keyCode;
        const uchar c = event.keyDown.charCode();
        if (std::isdigit(c)) {
          if (isInhibit) clearField();
          blank = inhibit = false;
          if (frequencyMode && refusesDigit()) {
            clearEvent(event);
            soundBell();
          } else if (curPos == 0 && data[0] == ' ' && selStart == selEnd) {
            curPos = 1;  // a digit goes behind the leading blank, in front of the first digit
          }
        } else if (c == '.') {
          // A point only where typing leaves a frequency: one, and at most two digits behind it.
          if (!pointCouldBeTyped()) {
            clearEvent(event);
            soundBell();
          }
        } else if (raw == kbBack) {
          if (isInhibit) {
            // "Inhibit" is not text to edit: Backspace empties the field, as Del does.
            clearField();
            clearEvent(event);
          } else if (curPos >= 2 && data[curPos - 1] == ',') {
            --curPos;  // the comma is not edited: Backspace takes the digit in front of it
          }
        } else if (raw == kbTab || raw == kbShiftTab || raw == kbDel || raw == kbIns) {
          // on to the input line
        } else {
          clearEvent(event);
        }
        break;
      }
    }
  } else if (event.what == evCommand && event.message.command == cmSetInhibit) {
    inhibit = true;
    setText(kInhibit);
    frequency = kNoFrequency;
  }

  ChannelInputLine::handleEvent(event);
  // Every other key that changed the text keeps its change only when typing could have
  // produced the text; otherwise the bell sounds and the field stays as it was.
  if (!digit && before.text != data && !couldBeTyped(data)) {
    restore(before);
    soundBell();
  }
  lengthBefore = static_cast<std::uint16_t>(length());
  // The comma may come, go or move; the cursor stays in front of the same character.
  const int behind = countBehind(curPos);
  normalize();
  curPos = static_cast<short>(positionBefore(behind));
  firstPos = std::min(firstPos, curPos);
  firstPos = static_cast<short>(std::max(int(firstPos), curPos - size.x + 3));
  placeCursor();
  drawView();
}
