// The image decoder: turns the image in ImageBuffer into the channels of WorkingList and
// EpromCopyList, the configuration, the identity texts and the programming history. Reads the
// record-chain layout and the older Pre-Issue 3.0 layout; its MarkDeleted mode clears the valid
// bit of the channels deleted in CHANNEL ENTRY in the image itself.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "promcore/channel_list.h"

namespace promcore {

inline constexpr int kHistoryTableSize = 21;
inline constexpr std::size_t kIdentTextMax = 35;
// The largest items the decoder takes; of a larger item it takes these first bytes.
inline constexpr std::uint8_t kIdentItemMax = 182;
inline constexpr std::uint8_t kGeneralItemMax = 35;
inline constexpr std::uint8_t kHistorySlotMax = 8;
inline constexpr std::uint8_t kTwoToneItemMax = 20;
inline constexpr std::uint8_t kChannelItemMax = 16;

// What one run of the decoder found besides the channels.
struct DecodingContext {
  std::array<std::string, 6> identTexts;  // identity texts 1 to 6
  std::string radioKind;
  std::string orderText;   // 20 characters of the last general record
  std::string serialText;  // 10 characters
  // The most recent stamps, oldest first: history[j] is stamp historyFirst + j of the image
  // (stamp 0 being the first one in chain order); older stamps than the table holds are dropped.
  int historyCount = 0;
  int historyFirst = 0;
  std::array<std::string, kHistoryTableSize> history;  // "dd/mm/yyyy   hh:mm:ss"
  ChannelNode* workCursor = nullptr;
  ChannelNode* copyCursor = nullptr;
  bool markDeleted = false;
};

// The context of the last run (the EPROM Information screen shows it).
extern DecodingContext DecodeContext;
// Identity text 2 of the last decoded EPROM.
extern std::string EpromIdText;

// Decodes the image. ChainLayout becomes false only when a Pre-Issue 3.0 image was decoded.
// ShowInfo shows the progress texts and the EPROM Information screen at the end.
void DecodeEpromImage(bool ShowInfo, bool MarkDeleted, bool& ChainLayout);
// The entries of DeletedChannelTable (1 on) that count: the first MaxChannels, or the first
// DeletedChannelCount when more were recorded, never beyond the table.
int DeletedChannelEntries();
// The number is one of those entries.
bool IsDeletedChannel(std::uint16_t number);

// Item decoders; item holds the item's bytes as far as they lie in the image.
void DecodeIdentItem(DecodingContext& ctx, std::span<const std::uint8_t> item);
// itemAddress: where the item starts in the image (MarkDeleted clears its valid bit there).
void DecodeChannelItem(DecodingContext& ctx, std::span<const std::uint8_t> item,
                       std::uint16_t itemAddress);
void DecodeGeneralItem(DecodingContext& ctx, std::span<const std::uint8_t> item);
void DecodeHistorySlot(DecodingContext& ctx, std::span<const std::uint8_t> slot);
void DecodeTwoToneItem(std::span<const std::uint8_t> item);
// The older layout; false when the image cannot be decoded that way.
bool DecodePreIssueImage(DecodingContext& ctx);

}  // namespace promcore
