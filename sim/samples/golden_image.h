// EPROM images of the 4630/4633 transceivers, laid out byte by byte from the image format:
// header bytes 43-47, a generation block with its sum word, a chain of typed records and the
// whole-image word sum corrected by a filler word in a history slot. The sample EPROMs are
// made by it, and the test suite builds its images with it.
//
// This builder is deliberately separate from promcore: it shares no code with the reader and
// the writer of the programs whose images it builds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace golden {

inline constexpr std::size_t kImageSize = 32768;
using Image = std::vector<std::uint8_t>;

// Numbered like the programmer's radio types.
enum Model : std::uint8_t { k4630 = 0, k4630S = 1, k4630B = 2, k4633 = 3, k4633S = 4 };

std::uint16_t ModelId(Model m);
bool Is32K(Model m);
// The 16384 big-endian words of the image added modulo 65536.
std::uint16_t WordSum(const Image& img);

// The images of this generator keep their item-size bytes in a small table at bytes 32-40
// (the part before the header that nothing interprets).
inline constexpr std::uint16_t kIdentSizeAt = 32;
inline constexpr std::uint16_t kChannelSizeAt = 33;
inline constexpr std::uint16_t kGeneralSizeAt = 34;
inline constexpr std::uint16_t kHistorySizeAt = 35;
inline constexpr std::uint16_t kTwoToneSizeAt = 36;
inline constexpr std::uint16_t kSelcallSizeAt = 37;
inline constexpr std::uint16_t kSelnacSizeAt = 38;
inline constexpr std::uint16_t kResponseSizeAt = 39;
inline constexpr std::uint16_t kType50SizeAt = 40;

inline constexpr std::uint8_t kIdentItemSize = 182;
inline constexpr std::uint8_t kHistorySlotSize = 8;
inline constexpr std::uint8_t kType50ItemSize = 4;

// One channel as the fields of a channel item hold it.
struct Channel {
  std::uint16_t number = 0;
  std::uint16_t rxKHz = 0xFFFF;
  std::uint8_t rxHund = 0xFF;
  std::uint16_t txKHz = 0xFFFF;
  std::uint8_t txHund = 0xFF;
  bool valid = true;
  std::uint8_t flagF = 0;  // whole flag byte
  std::uint8_t optA = 0;   // whole option byte A
  std::uint8_t optB = 0;   // whole option byte B
};

// Flag byte F as the programmer writes it (BCD bit clear unless asked).
std::uint8_t FlagF(Model m, bool whistleOff, bool emergencyOff, bool bcd = false);
// Option byte A from its fields (sideband code as stored: 0, 2 or 3).
std::uint8_t OptionA(std::uint8_t sidebandCode, bool twoToneOff, std::uint8_t tonePair,
                     bool clarifierOff, bool spareB, bool txEnabled);
// Option byte B from its fields (bits 7-4 always set).
std::uint8_t OptionB(bool optionAOff, bool selcallOff, bool spareD, bool spareC);

// 16 bytes of a channel item in the layout of the model.
std::array<std::uint8_t, 16> ChannelItem(Model m, const Channel& c);
// Three BCD bytes of a frequency: d1..d5 the kHz, d6 the 100 Hz step.
std::array<std::uint8_t, 3> BcdFrequency(std::uint32_t kHz, std::uint8_t hundredths);
// 00h 20h and 14 FFh.
std::array<std::uint8_t, 16> EndItem();

struct Stamp {
  int year = 1990, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
// The 40-bit packed time stamp.
std::array<std::uint8_t, 5> PackStamp(const Stamp& s);

struct Ident {
  std::array<std::string, 6> texts;
  std::uint8_t radioKind = 3;
};
// An identity item of kIdentItemSize bytes: six 04h-terminated texts, radio kind at byte 138.
std::vector<std::uint8_t> IdentItem(const Ident& id);
// 34 bytes (32 KB models) or 35 (64 KB): order number, serial number, FF FF 00, flags [, FF].
std::vector<std::uint8_t> GeneralItem(Model m, const std::string& order20,
                                      const std::string& serial10, std::uint8_t flags);
// Eight big-endian words and 02 2E E0 20.
std::vector<std::uint8_t> TwoToneItem(const std::array<std::uint16_t, 8>& words);
// The built-in selcall item: 19 bytes, 21 on 64 KB models.
std::vector<std::uint8_t> SelcallItem(Model m);
// The built-in selcall-response items: 02 2A 0C 21 E0 21.
std::vector<std::uint8_t> ResponseItems();

// Builds a record-chain image from the bottom up.
class ChainImage {
 public:
  // format: byte 44; the generation block of genLen bytes starts at genAt.
  explicit ChainImage(Model m, std::uint8_t genLen = 16, bool downward = false,
                      std::uint16_t genAt = 48);

  Model model() const { return model_; }
  Image& image() { return img_; }
  const Image& image() const { return img_; }
  std::uint16_t chainStart() const { return chainStart_; }
  std::uint16_t writeAddress() const { return write_; }
  std::uint16_t lastHeader() const { return lastHeader_; }

  // Appends a record at the write address and links it behind the last one (the first record
  // is the chain start itself). Returns the header address.
  std::uint16_t Record(std::uint8_t type, std::uint8_t count, std::span<const std::uint8_t> items,
                       std::uint16_t sizePointer, std::optional<std::size_t> occupied = {});
  std::uint16_t IdentRec(const Ident& id);
  std::uint16_t ChannelsRec(const std::vector<Channel>& chans);
  std::uint16_t GeneralRec(const std::string& order20, const std::string& serial10,
                           std::uint8_t flags);
  std::uint16_t TwoToneRec(const std::array<std::uint16_t, 8>& words);
  std::uint16_t SelcallRec();
  std::uint16_t ResponseRec();
  std::uint16_t EndRec();
  std::uint16_t Type50Rec(std::uint8_t count, std::uint8_t fill);
  // A history record with the given stamps in slots 0.. and the matching slot mask; the last
  // stamped slot becomes the filler slot.
  std::uint16_t HistoryRec(const std::vector<Stamp>& stamps);
  // Stamps the next free slot of the history record at addr (mask shifted once more).
  void AddStamp(std::uint16_t historyAddr, const Stamp& s);

  // Writes the filler into the last stamped history slot so that the word sum is the model's.
  void Seal();
  std::uint16_t fillerAddress() const { return filler_; }

 private:
  Model model_;
  Image img_;
  std::uint16_t chainStart_ = 0;
  std::uint16_t write_ = 0;
  std::uint16_t lastHeader_ = 0xFFFF;
  std::uint16_t filler_ = 0;
};

// Puts the filler word at addr (even: high byte first; odd: low byte first) so that the word
// sum of img becomes id. The two bytes are taken as FFh while summing.
void SealAt(Image& img, std::uint16_t addr, std::uint16_t id);
// The generation block sum word at genAt + genLen, recomputed.
void FixGenerationSum(Image& img, std::uint16_t genAt, std::uint8_t genLen);

// Records appended behind the last record of an expected image as a programming writes them:
// the link word of the record before points to the new header (type, FFFFh, the address of
// the item size, the item count), the items follow.
struct AppendedRecords {
  Image img;
  std::size_t write;  // where the next record goes
  std::size_t last;   // header of the last record
  // reserve: the bytes the record takes where that is more than its items (0: the items).
  void Record(std::uint8_t type, std::uint16_t sizePtr, std::uint8_t count,
              const std::vector<std::uint8_t>& body, std::size_t reserve = 0);
  void End();
  // `when` into the next free slot of the history record at h (mask shifted once more);
  // returns the address of the filler behind it.
  std::size_t StampHistory(std::size_t h, const Stamp& when,
                           std::uint8_t slotSize = kHistorySlotSize);
};

// ---- The ready-made images -------------------------------------------------------------

struct Golden {
  Model model = k4630;
  Image image;
  std::uint16_t chainStart = 0;
  std::uint16_t endOfChain = 0;     // where the next record goes
  std::uint16_t lastHeader = 0;     // header of the last record (the end record)
  std::uint16_t historyAt = 0;      // header of the last history record
  std::uint16_t fillerAt = 0;       // address of the filler word
  std::uint16_t channelsAt = 0;     // header of the last channels record with channels
  std::uint16_t generalAt = 0;
  std::uint16_t twoToneAt = 0;
  std::uint16_t selcallAt = 0;
  std::uint16_t responseAt = 0;
  std::uint16_t identAt = 0;
  std::vector<Stamp> stamps;        // in slot order
};

// Texts of the golden identity records.
Ident GoldenIdent(Model m);
inline constexpr const char* kGoldenOrder = "ORD 4600-0001-REV.03";   // 20 characters
inline constexpr const char* kGoldenSerial = "SN00012345";            // 10 characters

// The channels of the factory record and of the later record of the golden images, as items.
std::vector<Channel> GoldenFactoryChannels(Model m);
std::vector<Channel> GoldenLaterChannels(Model m);

// Factory records (ident, channels, general, two tone, selcall, history with one stamp,
// selcall response, end) and one later programming (channels, stamp in slot 1, end).
Golden Golden4630();
Golden Golden4633();
// Any model with the same record set (4630S, 4630B, 4633S use the generic texts).
Golden GoldenFor(Model m);
// A 4633 image whose last history record has all 8 slots used (mask 00h).
Golden GoldenFullHistory();
// A 4633 image holding n channels numbered 1..n in records of at most 255 items.
Golden GoldenManyChannels(Model m, int n);
// A 4633 image without general, two-tone, selcall and response records.
Golden GoldenNoGeneral();
// A golden image whose free space behind the chain is exactly `free` bytes.
Golden GoldenNearlyFull(Model m, std::uint16_t free);

// The 4633 golden image after a programming whose settings records came from no file: the
// built-in general, two-tone and selcall records, `when` in the history, the three response
// items, the end record and the filler that keeps the word sum.
Image Golden4633WithBuiltInSettings(const Stamp& when);

// The 4633 golden image broken so that verification fails at `step` (1 to 4): header kind 3,
// a word sum one off, a generation block whose sum word is wrong, a record of type 8. Every
// other check still passes.
Image Broken4633(int step);

// Pre-Issue 3.0 images. base is 0 or 4000h.
struct PreIssueChannel {
  std::uint8_t number = 1;
  std::uint32_t rxKHz = 0;  // 0xFFFFFFFF = none
  std::uint8_t rxHund = 0;
  std::uint32_t txKHz = 0;  // 0xFFFFFFFF = none
  std::uint8_t txHund = 0;
  std::uint8_t flags7 = 0xFF;
  std::uint8_t flags8 = 0xFF;
};
struct PreIssue {
  Image image;
  std::uint16_t base = 0;
  std::uint16_t tableAt = 0;  // T
  std::uint8_t itemLen = 10;
  std::vector<PreIssueChannel> channels;
};
struct PreIssueTexts {
  std::string order = "ORDER 3.0";
  std::string id = "EP46302A";
  std::string title = "4630 CHANNELS";
  std::string version = "V2.10 3/2/1987";
  std::string heading = "PRE-ISSUE HEADING";
};
PreIssue GoldenPreIssue(std::uint16_t base, int channelCount = 4,
                        const PreIssueTexts& texts = {}, std::uint8_t itemLen = 10);

}  // namespace golden
