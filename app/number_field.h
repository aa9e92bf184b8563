// NumberField: the channel-number, Tx/Rx and Rx fields of one row of the channel editor. The
// field is bound to one slot of the main list through the channel store's accessors, parses
// its text into a channel number or a frequency and writes it back after every event it
// receives, shows frequencies with a thousands comma, offers "Inhibit" in the Tx/Rx column,
// restricts what may be typed, checks ranges and the uniqueness of channel numbers, and posts
// cmNextField / cmPrevField when the cursor would leave the text at either end.
#pragma once

#include <cstdint>
#include <string>

#include "app/channel_input_line.h"
#include "chanstore/channelstore.h"

using FrequencySetter = void (*)(std::int16_t slot, std::int16_t list, ChannelFrequency frequency);
using FrequencyGetter = void (*)(std::int16_t slot, std::int16_t list, ChannelFrequency& frequency);
using NumberSetter = void (*)(std::int16_t slot, std::int16_t list, std::int16_t number);
using NumberGetter = void (*)(std::int16_t slot, std::int16_t list, std::int16_t& number);
using UniqueTest = bool (*)(std::int16_t number);

class NumberField : public ChannelInputLine {
 public:
  // A frequency field (kHz with up to two decimals).
  NumberField(FrequencySetter aSetFrequency, FrequencyGetter aGetFrequency, std::int16_t aSlot,
              const TRect& bounds, int aCapacity, std::uint16_t aMaximum, std::uint16_t aMinimum,
              bool aAllowInhibit);
  // A channel-number field.
  NumberField(NumberSetter aSetNumber, NumberGetter aGetNumber, std::int16_t aSlot,
              UniqueTest aIsUnique, const TRect& bounds, int aCapacity, std::uint16_t aMaximum,
              std::uint16_t aMinimum);

  void handleEvent(TEvent& event) override;
  void setState(ushort aState, bool enable) override;

  // Shows another slot (the editor calls it whenever the row shows another slot).
  void rebind(std::int16_t aSlot, bool aInhibit, bool aBlank);
  // Reads the slot into the text, normalises it and selects it.
  void reload();
  // Parses the text and writes the value to the slot.
  void parseAndStore();
  // parseAndStore, then the thousands comma put where the value needs it.
  void normalize();
  // Whether the value may leave the field; every refusal shows its message box.
  bool validate(bool allowEmpty);

  short capacity;
  std::uint16_t maximum;
  std::uint16_t minimum;
  std::uint16_t lengthBefore = 0;
  std::int16_t slot;
  std::uint16_t number = 0;
  ChannelFrequency frequency = kNoFrequency;
  FrequencySetter setFrequency = nullptr;
  NumberSetter setNumber = nullptr;
  FrequencyGetter getFrequency = nullptr;
  NumberGetter getNumber = nullptr;
  UniqueTest isUnique = nullptr;
  bool allowInhibit = false;
  bool inhibit = false;
  bool blank = false;
  bool frequencyMode;

 private:
  // Empty text, no frequency, the cursor at the start.
  void clearField();
  // What the operator sees being edited: the text, the cursor and the selection.
  struct EditState {
    std::string text;
    short curPos, cursorColumn, firstPos, selStart, selEnd;
  };
  EditState editState() const;
  void restore(const EditState& s);
  // Whether a digit typed now would be refused.
  bool refusesDigit() const;
  // Whether typing could have produced a text: a text that the rules of typing digits and the
  // point never let through is refused to every editing key.
  bool couldBeTyped(const char* text) const;
  // Whether a point typed now leaves a text that typing could have produced.
  bool pointCouldBeTyped() const;
  // The text as it would be after typing replaced the selection.
  std::string textAfterSelection(int& insertAt) const;
  // Characters other than the thousands comma from position pos to the end of the text.
  int countBehind(int pos) const;
  // The position in front of the character that has count characters other than the comma
  // behind it, itself included (the end of the text for 0): the cursor keeps its place when
  // the comma comes, goes or moves.
  int positionBefore(int count) const;
  // Puts the visible cursor of a frequency on the character at the insertion point.
  void placeCursor();
};
