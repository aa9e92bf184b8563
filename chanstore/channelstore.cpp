/*
 * Keeps the two channel lists, the swap flag and the version text in file-scope variables, so all
 * ChannelStore objects and the static methods work on the same data. Callers name a list by its
 * role, 0 or 1; listFor checks the role and maps it to a stored list, and slotFor adds the slot
 * check. The setters go through these helpers and keep the list's empty, modified and sorted flags
 * up to date. encodeList and decodeList convert a list to and from the byte image that loadImage
 * and storeImage exchange with callers. Constructing a ChannelStore, also as the base of another
 * class, resets the lists, so it must happen before data are loaded.
 */
#include "chanstore/channelstore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "chanstore/configfile.h"

namespace {

// Indexed by storage position, not by role. Code that indexes this directly with a caller's list
// number would ignore a swap.
ChannelList storedLists[2];
bool swapped = false;
char versionText[30] = {};

// Low byte first whatever the machine: 0x1234 is stored as 0x34, 0x12.
void putU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v & 0xFF);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

std::uint16_t getU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

void putFrequency(std::uint8_t* p, const ChannelFrequency& f) {
  putU16(p, f.kHz);
  p[2] = f.hundredths;
}

ChannelFrequency getFrequency(const std::uint8_t* p) { return {getU16(p), p[2]}; }

// Copies a stored text field; a field without a terminator is cut so that it has one.
template <std::size_t N>
void takeField(char (&field)[N], const std::uint8_t* in) {
  std::memcpy(field, in, N);
  if (std::memchr(field, 0, N) == nullptr) field[N - 1] = '\0';
}

// Copies the whole field, including bytes behind the terminator, so two fields that read the same
// can give different image bytes.
template <std::size_t N>
void putField(std::uint8_t* out, const char (&field)[N]) {
  std::memcpy(out, field, N);
}

bool validList(std::int16_t list) { return list >= 0 && list <= 1; }
bool validSlot(std::int16_t slot) { return slot >= 0 && slot < kSlotsPerList; }

// The stored list for a list role, or nullptr for an index out of range.
ChannelList* listFor(std::int16_t list) {
  if (!validList(list)) return nullptr;
  // The parameter is a copy, so the caller's role number is unchanged. Mapping must happen exactly
  // once: a second pass would undo the swap.
  ChannelStore::mapListIndex(list);
  return &storedLists[list];
}

// The owner is written only on success, so callers test the returned slot before they touch the
// owner's flags.
ChannelSlot* slotFor(std::int16_t slot, std::int16_t list, ChannelList** owner) {
  if (!validSlot(slot)) return nullptr;
  ChannelList* l = listFor(list);
  if (l == nullptr) return nullptr;
  *owner = l;
  return &l->slots[slot];
}

// Stores text into a field of N bytes (at most N - 1 characters) by the setters' rule.
template <std::size_t N>
void setText(std::int16_t slot, std::int16_t list, const char* text, char (ChannelSlot::*field)[N],
             std::size_t maxChars) {
  ChannelList* owner = nullptr;
  ChannelSlot* s = slotFor(slot, list, &owner);
  if (s == nullptr || text == nullptr) return;
  // The text needs no terminator if it has at least maxChars characters. maxChars must not exceed
  // N - 1, because the terminator goes in at index len.
  const std::size_t len = strnlen(text, maxChars);
  char* stored = s->*field;
  // Any content clears the empty flag, even when the stored text turns out to be the same. Storing
  // an empty text does not set it again; clearList does that.
  if (len != 0) owner->empty = 0;
  // Writing "U" over "U" returns here, so leaving a field unchanged does not mark the list as
  // modified.
  if (strnlen(stored, N) == len && std::memcmp(stored, text, len) == 0) return;
  std::memcpy(stored, text, len);
  stored[len] = '\0';
  owner->modified = 1;
}

template <std::size_t N>
void getText(std::int16_t slot, std::int16_t list, char* text, char (ChannelSlot::*field)[N]) {
  ChannelList* owner = nullptr;
  const ChannelSlot* s = slotFor(slot, list, &owner);
  if (s == nullptr || text == nullptr) return;
  const char* stored = s->*field;
  // The caller's buffer must have room for N bytes. With an invalid slot or list it is left as it
  // was, not emptied.
  const std::size_t len = strnlen(stored, N - 1);
  std::memcpy(text, stored, len);
  text[len] = '\0';
}

void setFrequencyField(std::int16_t slot, std::int16_t list, ChannelFrequency f,
                       ChannelFrequency ChannelSlot::*field) {
  ChannelList* owner = nullptr;
  ChannelSlot* s = slotFor(slot, list, &owner);
  if (s == nullptr) return;
  // Anything but zero counts as content here, 0xFFFF kHz included.
  if (f.kHz != 0 || f.hundredths != 0) owner->empty = 0;
  if (s->*field == f) return;
  s->*field = f;
  owner->modified = 1;
}

void getFrequencyField(std::int16_t slot, std::int16_t list, ChannelFrequency& f,
                       ChannelFrequency ChannelSlot::*field) {
  ChannelList* owner = nullptr;
  const ChannelSlot* s = slotFor(slot, list, &owner);
  if (s != nullptr) f = s->*field;
}

// Copies at most three characters of a standard text into a slot's option field.
void applyText(char (&field)[4], const char* standard) {
  // The rest of the field is zeroed: "LU" becomes 'L', 'U', 0, 0.
  const std::size_t len = strnlen(standard, 3);
  std::memcpy(field, standard, len);
  std::memset(field + len, 0, 4 - len);
}

}  // namespace

StandardSettings ChannelStore::standardSettings;

// Number at offset 0, three bytes for each frequency at 2 and 5, then the texts at 8, 12, 16 and
// 20. decodeSlot must use the same offsets, or images saved earlier would be misread.
void encodeSlot(const ChannelSlot& slot, std::uint8_t* out) {
  putU16(out + 0, static_cast<std::uint16_t>(slot.number));
  putFrequency(out + 2, slot.tx);
  putFrequency(out + 5, slot.rx);
  putField(out + 8, slot.sideband);
  putField(out + 12, slot.emergency);
  putField(out + 16, slot.selcall);
  putField(out + 20, slot.comment);
}

ChannelSlot decodeSlot(const std::uint8_t* in) {
  ChannelSlot slot;
  slot.number = static_cast<std::int16_t>(getU16(in + 0));
  slot.tx = getFrequency(in + 2);
  slot.rx = getFrequency(in + 5);
  takeField(slot.sideband, in + 8);
  takeField(slot.emergency, in + 12);
  takeField(slot.selcall, in + 16);
  takeField(slot.comment, in + 20);
  return slot;
}

// Three flag bytes come before the slots, so slot 2 starts at 3 + 2 * kSlotImageSize. The output
// must hold kListImageSize bytes.
void encodeList(const ChannelList& list, std::uint8_t* out) {
  out[0] = list.empty;
  out[1] = list.modified;
  out[2] = list.sorted;
  for (int s = 0; s < kSlotsPerList; ++s) encodeSlot(list.slots[s], out + 3 + s * kSlotImageSize);
}

ChannelList decodeList(const std::uint8_t* in) {
  ChannelList list;
  list.empty = in[0];
  list.modified = in[1];
  list.sorted = in[2];
  for (int s = 0; s < kSlotsPerList; ++s) list.slots[s] = decodeSlot(in + 3 + s * kSlotImageSize);
  return list;
}

ChannelStore::ChannelStore() {
  swapped = false;
  std::memset(versionText, 0, sizeof versionText);
  StandardSettings& st = standardSettings;
  // Without a configuration object the settings keep the values they have, so it must exist first
  // for the stored ones to be used.
  if (configFile != nullptr) {
    configFile->get(11, st.sideband);
    configFile->get(12, st.emergency);
    configFile->get(13, st.selcall);
  }
  // Terminates the three texts before strcmp reads them, whatever the configuration delivered.
  st.sideband[5] = st.emergency[5] = st.selcall[5] = '\0';
  // A text that matches none of the three leaves sidebandIndex as it was, while the two indexes
  // below fall back to 1.
  if (std::strcmp(st.sideband, "U") == 0)
    st.sidebandIndex = 0;
  else if (std::strcmp(st.sideband, "L") == 0)
    st.sidebandIndex = 1;
  else if (std::strcmp(st.sideband, "LU") == 0)
    st.sidebandIndex = 2;
  st.emergencyIndex = std::strcmp(st.emergency, "E") == 0 ? 0 : 1;
  st.selcallIndex = std::strcmp(st.selcall, "S") == 0 ? 0 : 1;
  clearList(0);
  clearList(1);
}

bool ChannelStore::isExportModel() {
  // The environment is read on each call. Only the exact value "NO" selects the export model; an
  // unset variable or "no" does not.
  const char* v = std::getenv("DOMESTIC");
  return v != nullptr && std::strcmp(v, "NO") == 0;
}

int ChannelStore::compareChannelNumbers(const ChannelSlot& a, const ChannelSlot& b) {
  // Number 0 means an unnumbered slot and sorts behind all others, negative numbers included.
  if (a.number == 0 && b.number == 0) return 0;
  if (a.number == 0) return 1;
  if (b.number == 0) return -1;
  // The cast keeps 16 bits: 5 against 3 gives 2, but 20000 against -20000 gives 40000, which wraps
  // to -25536 and reverses the order.
  return static_cast<std::int16_t>(a.number - b.number);
}

bool ChannelStore::sortList(std::int16_t list) {
  ChannelList* l = listFor(list);
  // False means that nothing was moved, either because the list is already in order or because the
  // index is invalid.
  if (l == nullptr || l->sorted) return false;
  // Ordered on the true difference of the numbers so that the order stays strict for
  // numbers far apart (the 16-bit difference wraps for them).
  std::sort(l->slots, l->slots + kChannelsPerList, [](const ChannelSlot& a, const ChannelSlot& b) {
    if (a.number == 0 || b.number == 0) return compareChannelNumbers(a, b) < 0;
    return a.number < b.number;
  });
  // Sorting does not mark the list as modified. Slots from kChannelsPerList on take no part, and
  // equal numbers may end up in either order.
  l->sorted = 1;
  return true;
}

std::int16_t ChannelStore::countChannels(std::int16_t list) {
  const ChannelList* l = listFor(list);
  if (l == nullptr) return 0;
  std::int16_t n = 0;
  // A channel counts when it has a number, even if it has no frequencies.
  for (int s = 0; s < kChannelsPerList; ++s)
    if (l->slots[s].number != 0) ++n;
  return n;
}

bool ChannelStore::isUniqueNumber(std::int16_t number) {
  const ChannelList* l = listFor(0);
  int seen = 0;
  for (int s = 0; s < kChannelsPerList; ++s)
    if (l->slots[s].number == number) ++seen;
  // The number being checked is expected to be in the main list already, so one match is still
  // unique. A number found nowhere also gives true.
  return seen < 2;
}

std::int16_t ChannelStore::findChannel(std::uint16_t number, bool& found, bool sortFirst,
                                       std::uint16_t threshold) {
  found = false;
  // This reorders the main list itself, so slot indexes that a caller obtained earlier may point
  // to other channels afterwards.
  if (sortFirst) sortList(0);
  // Returns 0 with found still false, so the position alone does not tell a hit on the first slot
  // from this case.
  if (number == 0) return 0;
  const ChannelList* l = listFor(0);
  for (std::int16_t p = 0; p < kChannelsPerList; ++p) {
    const auto n = static_cast<std::uint16_t>(l->slots[p].number);
    if (n == number) {
      found = true;
      return p;
    }
    // The first larger number marks the gap. With 3, 7, 12 and number 9 the loop stops at position
    // 2; a threshold up to 9 returns 2, a threshold of 10 returns 1.
    if (sortFirst && n >= number) {
      if (threshold <= number) return p;
      return p == 0 ? 0 : static_cast<std::int16_t>(p - 1);
    }
  }
  // No match, and with sortFirst no larger number either. Unnumbered slots at the end read as 0
  // and do not stop the search, so this is not the first free slot; check it before using it as an
  // index.
  return kChannelsPerList;
}

void ChannelStore::mapListIndex(std::int16_t& list) {
  // The mapping is its own inverse, and values other than 0 and 1 pass through unchanged.
  if (!swapped) return;
  if (list == 0)
    list = 1;
  else if (list == 1)
    list = 0;
}

bool ChannelStore::isEmpty(std::int16_t list) {
  const ChannelList* l = listFor(list);
  // Reports the flag without looking at the slots; an invalid index gives false.
  return l != nullptr && l->empty != 0;
}

bool ChannelStore::isModified(std::int16_t list) {
  const ChannelList* l = listFor(list);
  return l != nullptr && l->modified != 0;
}

void ChannelStore::setModified(std::int16_t list) {
  if (ChannelList* l = listFor(list)) l->modified = 1;
}

void ChannelStore::clearModified(std::int16_t list) {
  if (ChannelList* l = listFor(list)) l->modified = 0;
}

void ChannelStore::loadImage(const void* image, std::int16_t length, std::int16_t list) {
  ChannelList* l = listFor(list);
  if (l == nullptr) return;
  // These values last only if the image is rejected or has length 0. Otherwise its leading bytes
  // replace the flags with those saved in it.
  l->empty = 0;
  l->modified = 0;
  if (length < 0 || length > static_cast<std::int16_t>(kListImageSize) || image == nullptr) return;
  std::uint8_t bytes[kListImageSize];
  // The current list forms the base, so a short image replaces only its beginning: with length 3
  // just the flags change and the slots stay.
  encodeList(*l, bytes);
  std::memcpy(bytes, image, static_cast<std::size_t>(length));
  *l = decodeList(bytes);
}

void ChannelStore::storeImage(void* destination, std::uint16_t& room, std::int16_t list) {
  const ChannelList* l = listFor(list);
  // For an invalid list room keeps its value on return, unlike the failure below, which sets it to
  // 0.
  if (l == nullptr) return;
  if (room < kListImageSize || destination == nullptr) {
    room = 0;
    return;
  }
  encodeList(*l, static_cast<std::uint8_t*>(destination));
  room = kListImageSize;
}

void ChannelStore::setSoftwareVersion(const char* text) {
  if (text == nullptr) return;
  // Keeps at most 29 characters, leaving one byte for the terminator.
  const std::size_t len = strnlen(text, sizeof versionText - 1);
  std::memcpy(versionText, text, len);
  versionText[len] = '\0';
}

const char* ChannelStore::softwareVersion() { return versionText; }

void ChannelStore::getNumber(std::int16_t slot, std::int16_t list, std::int16_t& number) {
  ChannelList* owner = nullptr;
  if (const ChannelSlot* s = slotFor(slot, list, &owner)) number = s->number;
}

void ChannelStore::setNumber(std::int16_t slot, std::int16_t list, std::int16_t number) {
  ChannelList* owner = nullptr;
  ChannelSlot* s = slotFor(slot, list, &owner);
  if (s == nullptr) return;
  if (number != 0) owner->empty = 0;
  if (s->number == number) return;
  s->number = number;
  owner->modified = 1;
  // The number is the sort key, so only a change of number makes the order doubtful; the setters
  // for the other fields leave this flag alone.
  owner->sorted = 0;
}

void ChannelStore::getTx(std::int16_t slot, std::int16_t list, ChannelFrequency& frequency) {
  getFrequencyField(slot, list, frequency, &ChannelSlot::tx);
}
void ChannelStore::setTx(std::int16_t slot, std::int16_t list, ChannelFrequency frequency) {
  setFrequencyField(slot, list, frequency, &ChannelSlot::tx);
}
void ChannelStore::getRx(std::int16_t slot, std::int16_t list, ChannelFrequency& frequency) {
  getFrequencyField(slot, list, frequency, &ChannelSlot::rx);
}
void ChannelStore::setRx(std::int16_t slot, std::int16_t list, ChannelFrequency frequency) {
  setFrequencyField(slot, list, frequency, &ChannelSlot::rx);
}

void ChannelStore::getSideband(std::int16_t slot, std::int16_t list, char* text) {
  getText(slot, list, text, &ChannelSlot::sideband);
}
void ChannelStore::setSideband(std::int16_t slot, std::int16_t list, const char* text) {
  setText(slot, list, text, &ChannelSlot::sideband, 3);
}
void ChannelStore::getEmergency(std::int16_t slot, std::int16_t list, char* text) {
  getText(slot, list, text, &ChannelSlot::emergency);
}
void ChannelStore::setEmergency(std::int16_t slot, std::int16_t list, const char* text) {
  setText(slot, list, text, &ChannelSlot::emergency, 3);
}
void ChannelStore::getSelcall(std::int16_t slot, std::int16_t list, char* text) {
  getText(slot, list, text, &ChannelSlot::selcall);
}
void ChannelStore::setSelcall(std::int16_t slot, std::int16_t list, const char* text) {
  setText(slot, list, text, &ChannelSlot::selcall, 3);
}
void ChannelStore::getComment(std::int16_t slot, std::int16_t list, char* text) {
  getText(slot, list, text, &ChannelSlot::comment);
}
void ChannelStore::setComment(std::int16_t slot, std::int16_t list, const char* text) {
  setText(slot, list, text, &ChannelSlot::comment, 19);
}

void ChannelStore::setSlot(const ChannelSlot& record, std::int16_t list, std::int16_t slot) {
  // Bounded copies of the record's texts, so that a record without terminators is safe.
  ChannelSlot r;
  std::uint8_t bytes[kSlotImageSize];
  encodeSlot(record, bytes);
  r = decodeSlot(bytes);
  // The channel number is not copied: the target slot keeps its own, and a caller that wants it
  // must use setNumber. Going through the setters marks the list only if a field really differs.
  setTx(slot, list, r.tx);
  setRx(slot, list, r.rx);
  setEmergency(slot, list, r.emergency);
  setSideband(slot, list, r.sideband);
  setSelcall(slot, list, r.selcall);
  setComment(slot, list, r.comment);
}

void ChannelStore::getSlot(ChannelSlot& record, std::int16_t list, std::int16_t slot) {
  // As in setSlot, the number is left out, so record.number keeps what the caller had there.
  getTx(slot, list, record.tx);
  getRx(slot, list, record.rx);
  getEmergency(slot, list, record.emergency);
  getSideband(slot, list, record.sideband);
  getSelcall(slot, list, record.selcall);
  getComment(slot, list, record.comment);
}

void ChannelStore::applyStandardSettings(std::int16_t list, std::int16_t slot) {
  ChannelList* owner = nullptr;
  ChannelSlot* s = slotFor(slot, list, &owner);
  if (s == nullptr) return;
  // Written straight into the slot rather than through the setters, so filling in the standard
  // texts changes neither the modified nor the empty flag.
  applyText(s->sideband, standardSettings.sideband);
  applyText(s->emergency, standardSettings.emergency);
  applyText(s->selcall, standardSettings.selcall);
}

void ChannelStore::clearSlot(std::int16_t list, std::int16_t slot, bool mark) {
  ChannelList* owner = nullptr;
  ChannelSlot* s = slotFor(slot, list, &owner);
  if (s == nullptr) return;
  // With mark false the slot is cleared without a trace in the flags. The empty flag stays as it
  // is in both cases, even if this was the last used slot.
  if (mark) {
    owner->modified = 1;
    owner->sorted = 0;
  }
  s->number = 0;
  s->tx = kNoFrequency;
  s->rx = kNoFrequency;
  // Only the first byte is cleared, which makes the text read as empty; the bytes behind it remain
  // and still go into an encoded image.
  s->sideband[0] = '\0';
  s->emergency[0] = '\0';
  s->selcall[0] = '\0';
  s->comment[0] = '\0';
}

void ChannelStore::clearList(std::int16_t list) {
  ChannelList* l = listFor(list);
  if (l == nullptr) return;
  for (std::int16_t s = 0; s < kSlotsPerList; ++s) clearSlot(list, s, true);
  // The flags are set after the loop because clearSlot has just marked the list as modified. The
  // sorted flag stays 0.
  l->empty = 1;
  l->modified = 0;
}

// No channel moves: the two roles trade places, and each stored list keeps its own flags. A second
// call restores the first arrangement.
void ChannelStore::swapLists() { swapped = !swapped; }

bool ChannelStore::listsAreSwapped() { return swapped; }
