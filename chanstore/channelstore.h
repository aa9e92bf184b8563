// KM's two channel lists, the swap flag between them and the standard channel settings.
//
// All of it is program-wide data; ChannelStore has no data members of its own and every
// member works on that shared data, so the file manager, the print manager, the transceiver
// link and the channel editor derive from it to reach the lists, and the editor hands the
// accessors to its fields as plain function pointers.
#pragma once

#include <cstddef>
#include <cstdint>

// A frequency in whole kHz and hundredths; kHz FFFFh with hundredths FFh is "no frequency".
struct ChannelFrequency {
  std::uint16_t kHz = 0xFFFF;
  std::uint8_t hundredths = 0xFF;
  bool operator==(const ChannelFrequency&) const = default;
};

inline constexpr ChannelFrequency kNoFrequency{0xFFFF, 0xFF};

// One channel of a list. Text fields are NUL-terminated within their field; bytes behind
// the terminator are kept as they are (they are part of the stored image).
struct ChannelSlot {
  std::int16_t number = 0;  // 0 = empty slot
  ChannelFrequency tx;      // Tx/Rx frequency
  ChannelFrequency rx;      // Rx frequency when it differs
  char sideband[4] = {};    // "U", "L", "LU" or empty
  char emergency[4] = {};   // "E" or empty
  char selcall[4] = {};     // "S" or empty
  char comment[20] = {};    // at most 19 characters
};

inline constexpr int kSlotsPerList = 16;     // slot 15 is stored with the list but holds no channel
inline constexpr int kChannelsPerList = 15;  // slots 0..14
inline constexpr std::size_t kSlotImageSize = 40;
inline constexpr std::size_t kListImageSize = 643;

struct ChannelList {
  std::uint8_t empty = 0;     // 1 after clearing, 0 once a field received a value
  std::uint8_t modified = 0;  // changed since last loaded, saved or cleared
  std::uint8_t sorted = 0;    // slots known to be in ascending order
  ChannelSlot slots[kSlotsPerList];
};

// The byte layout of a slot (40 bytes) and of a list (643 bytes), little-endian, as stored
// in channel data files. Decoding keeps every byte but makes sure each text field holds a
// terminator within the field.
void encodeSlot(const ChannelSlot& slot, std::uint8_t* out);
ChannelSlot decodeSlot(const std::uint8_t* in);
void encodeList(const ChannelList& list, std::uint8_t* out);
ChannelList decodeList(const std::uint8_t* in);

// The standard settings that new channels receive (configuration items 11 to 13) and the
// radio-button positions of the standard channel options dialog.
struct StandardSettings {
  char sideband[6] = {};
  char emergency[6] = {};
  char selcall[6] = {};
  std::uint16_t sidebandIndex = 0;   // 0 "U", 1 "L", 2 "LU"
  std::uint16_t emergencyIndex = 0;  // 0 "E", 1 otherwise
  std::uint16_t selcallIndex = 0;    // 0 "S", 1 otherwise
};

class ChannelStore {
 public:
  // Clears the swap flag and the software version, loads the standard settings from the
  // configuration (items 11, 12, 13) and clears both lists.
  ChannelStore();
  ~ChannelStore() = default;

  // True when DOMESTIC is exactly "NO": model 5860 (sideband); otherwise model 5720.
  static bool isExportModel();

  static int compareChannelNumbers(const ChannelSlot& a, const ChannelSlot& b);
  static bool sortList(std::int16_t list);
  static std::int16_t countChannels(std::int16_t list);
  static bool isUniqueNumber(std::int16_t number);
  static std::int16_t findChannel(std::uint16_t number, bool& found, bool sortFirst,
                                  std::uint16_t threshold);
  static void mapListIndex(std::int16_t& list);

  static bool isEmpty(std::int16_t list);
  static bool isModified(std::int16_t list);
  static void setModified(std::int16_t list);
  static void clearModified(std::int16_t list);

  // Overlays the first `length` bytes of the list's 643-byte image (flags included).
  static void loadImage(const void* image, std::int16_t length, std::int16_t list);
  // Copies the list's 643-byte image when room allows; room becomes 643, or 0 when too small.
  static void storeImage(void* destination, std::uint16_t& room, std::int16_t list);

  static void setSoftwareVersion(const char* text);
  static const char* softwareVersion();

  static void getNumber(std::int16_t slot, std::int16_t list, std::int16_t& number);
  static void setNumber(std::int16_t slot, std::int16_t list, std::int16_t number);
  static void getTx(std::int16_t slot, std::int16_t list, ChannelFrequency& frequency);
  static void setTx(std::int16_t slot, std::int16_t list, ChannelFrequency frequency);
  static void getRx(std::int16_t slot, std::int16_t list, ChannelFrequency& frequency);
  static void setRx(std::int16_t slot, std::int16_t list, ChannelFrequency frequency);
  // Text getters copy the field up to and including its terminator; the buffer holds at
  // least the field (4 bytes, 20 for the comment). Setters store at most 3 characters
  // (19 for the comment).
  static void getSideband(std::int16_t slot, std::int16_t list, char* text);
  static void setSideband(std::int16_t slot, std::int16_t list, const char* text);
  static void getEmergency(std::int16_t slot, std::int16_t list, char* text);
  static void setEmergency(std::int16_t slot, std::int16_t list, const char* text);
  static void getSelcall(std::int16_t slot, std::int16_t list, char* text);
  static void setSelcall(std::int16_t slot, std::int16_t list, const char* text);
  static void getComment(std::int16_t slot, std::int16_t list, char* text);
  static void setComment(std::int16_t slot, std::int16_t list, const char* text);

  // Every field but the number, through the setters / getters.
  static void setSlot(const ChannelSlot& record, std::int16_t list, std::int16_t slot);
  static void getSlot(ChannelSlot& record, std::int16_t list, std::int16_t slot);

  static void applyStandardSettings(std::int16_t list, std::int16_t slot);
  static void clearSlot(std::int16_t list, std::int16_t slot, bool mark);
  static void clearList(std::int16_t list);
  static void swapLists();
  static bool listsAreSwapped();

  static StandardSettings standardSettings;
};
