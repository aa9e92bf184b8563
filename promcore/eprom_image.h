// The EPROM image of the 4630/4633 transceivers as it lies in the first 32 KB of ImageBuffer:
// header bytes 43-47, the generation block, the chain of typed records and the whole-image word
// sum. ImageByte and WriteImageBytes are the only reader and writer of image bytes; every record
// and item layout is coded here once, for the verifier, the decoder and the encoder alike.
//
// Multi-byte numbers are big-endian, except the header word at bytes 46-47 (low byte first).
// An unprogrammed byte reads FFh; an EPROM only ever clears bits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/dos/clock.h"
#include "promcore/channel_list.h"

namespace promcore {

inline constexpr std::uint32_t kImageEnd = 32768;  // first address past the image
inline constexpr std::uint16_t kNoNextRecord = 0xFFFF;
inline constexpr std::uint16_t kRecordHeaderSize = 6;
inline constexpr std::uint8_t kChannelItemSize = 16;
inline constexpr int kHistorySlots = 8;
inline constexpr std::uint8_t kMinHistorySlotSize = 7;  // stamp (5) and filler word (2)

enum EpromRecordType : std::uint8_t {
  kIdentRecord = 0,
  kChannelsRecord = 1,  // also the end record
  kGeneralRecord = 2,
  kHistoryRecord = 3,
  kTwoToneRecord = 4,
  kSelcallRecord = 5,
  kSelnacRecord = 6,
  kSelcallResponseRecord = 7,
  kType50Record = 50,
};

// What the last chain walk found of one record type; the writer appends from it.
struct RecordDescriptor {
  std::uint8_t type = 0;
  std::uint16_t address = 0;          // header of the last record of this type in the chain
  std::uint16_t itemSizePointer = 0;  // the header's item-size pointer
  std::uint8_t itemSize = 0;          // the image byte at itemSizePointer
  std::uint8_t count = 0;             // item count; the slot mask of a history record
  bool present = false;               // met in the last walk
};

inline constexpr std::size_t kRecordTypeCount = 9;
// Types 0 to 7 and 50, in that order.
extern std::array<RecordDescriptor, kRecordTypeCount> RecordDescriptors;
extern std::uint16_t ImageWriteAddress;  // where the next appended record goes
extern std::uint16_t LastRecordHeader;   // header whose next field a new record is linked into
extern std::uint16_t ImageSum;           // the last word sum computed (or the filler word)

// Index of a record type in RecordDescriptors; -1 for a type outside 0-7 and 50.
int DescriptorIndex(std::uint8_t type);
bool IsKnownRecordType(std::uint8_t type);
RecordDescriptor& Descriptor(EpromRecordType type);
// Sets each descriptor's type field and clears the rest.
void ClearRecordDescriptors();

// ---- Bytes ----------------------------------------------------------------------------

// The image byte at address; an address outside the image reads as unprogrammed (FFh).
std::uint8_t ImageByte(std::uint32_t address);
// Big-endian word at address and address + 1.
std::uint16_t ImageWord(std::uint32_t address);
// True when length bytes from address lie inside the image.
bool InImage(std::uint32_t address, std::uint32_t length);
// The 16384 big-endian words of the image added modulo 65536.
std::uint16_t ImageWordSum();
// Copies count bytes into the image from address upward (a byte that would land outside the
// image is not written). With check on, OverwriteFlag is set when the byte overwritten was not
// FFh and cleared when it was; with check off every byte clears it.
void WriteImageBytes(std::uint32_t address, const std::uint8_t* bytes, std::size_t count,
                     bool check);

// ---- Header and generation block ------------------------------------------------------

struct ImageHeader {
  std::uint8_t generationLength = 0;  // byte 43
  std::uint8_t format = 0;            // byte 44
  std::uint8_t kind = 0;              // byte 45
  std::uint16_t word = 0;             // bytes 46 (low) and 47 (high)
};
ImageHeader ReadImageHeader();
// Bits 5-3 and 2-0 of the format byte both 001b.
bool IsChainLayout(std::uint8_t format);
// Bit 6: search the generation block from the top down.
inline bool SearchesDownward(std::uint8_t format) { return (format & 0x40) != 0; }

// ---- Record headers -------------------------------------------------------------------

struct RecordHeader {
  std::uint8_t type = 0;
  std::uint16_t next = kNoNextRecord;
  std::uint16_t itemSizePointer = 0;
  std::uint8_t count = 0;  // the slot mask in a history record
};
// False when the six header bytes do not lie inside the image.
bool ReadRecordHeader(std::uint32_t address, RecordHeader& header);
std::array<std::uint8_t, kRecordHeaderSize> EncodeRecordHeader(const RecordHeader& header);
// Bytes a record occupies behind its header: count x item size, 8 slots for a history record.
std::uint32_t RecordBodySize(std::uint8_t type, std::uint8_t count, std::uint8_t itemSize);

// ---- Channel items --------------------------------------------------------------------

// 16 bytes; the 32 KB models (RadioType 0, 1) keep a 7-bit number in byte 0, the 64 KB models a
// 15-bit number in bytes 0-1, which moves every later byte up by one.
using ChannelItemBytes = std::array<std::uint8_t, kChannelItemSize>;
// The item as the programmer writes it (always binary frequencies, valid bit set).
ChannelItemBytes EncodeChannelItemBytes(const ChannelRecord& rec, bool bigModel,
                                        bool is4630);
bool ChannelItemValid(std::span<const std::uint8_t> item);
std::uint16_t ChannelItemNumber(std::span<const std::uint8_t> item, bool bigModel);
// Offset of the first byte behind the channel number (the receive frequency).
inline std::size_t ChannelItemBody(bool bigModel) { return bigModel ? 2 : 1; }
// Fills rec from the item, the way the decoder does: rec holds the defaults on entry.
void DecodeChannelItemInto(std::span<const std::uint8_t> item, bool bigModel,
                           ChannelRecord& rec);
// kHz and sub-kHz byte of six BCD digits (FFh FFh FFh: no frequency).
void BcdToFrequency(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint16_t& kHz,
                    std::uint8_t& hundredths);

// The end item: 00h 20h and 14 FFh bytes.
ChannelItemBytes EndItemBytes();

// ---- Time stamps ----------------------------------------------------------------------

using PackedTimeStamp = std::array<std::uint8_t, 5>;
// Six one-bits, year - 1986 (8 bits), month (4), day (5), hour (5), minute (6), second (6).
PackedTimeStamp PackTimeStamp(const dos::DateTime& t);
dos::DateTime UnpackTimeStamp(std::span<const std::uint8_t> b);
// "dd/mm/yyyy   hh:mm:ss".
std::string FormatHistoryEntry(const dos::DateTime& t);

// ---- Settings items -------------------------------------------------------------------

inline constexpr std::size_t kGeneralFlagsAt = 33;
std::uint8_t GeneralItemSize(bool bigModel);  // 34 or 35
inline constexpr std::uint8_t kTwoToneItemSize = 20;
std::uint8_t SelcallItemSize(bool bigModel);  // 19 or 21
// Order number (20), serial number (10), FFh FFh 00h, the option flag byte [, FFh].
std::array<std::uint8_t, 35> GeneralItemBytes(const std::string& order,
                                              const std::string& serial, std::uint8_t flags);
// Option flag byte of the general item from the configuration flags.
std::uint8_t GeneralOptionFlags(bool optionSN, bool optionH, bool flagB, bool flagC,
                                bool flagD);
// Eight big-endian divisor words, then 02h 2Eh E0h 20h.
std::array<std::uint8_t, kTwoToneItemSize> TwoToneItemBytes(
    const std::array<std::uint16_t, 8>& words);
// The built-in selcall item (21 bytes; the 32 KB models use the first 19).
std::array<std::uint8_t, 21> SelcallItemBytes();
// The built-in selcall-response items: three of 2 bytes.
std::array<std::uint8_t, 6> SelcallResponseBytes();

// The radio type's layout.
bool IsBigModel();  // RadioType 2, 3, 4: the image is the upper half of a 27C512

}  // namespace promcore
