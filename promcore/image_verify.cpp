/*
 * Puts the image in memory through four tests in a fixed order and stops at the first that fails,
 * whose number goes to the error screen and back to the caller. The header supplies the length and
 * search direction for the generation block, and the block's position supplies the start of the
 * record chain. ImageWriteAddress carries that start into the chain walk and is moved by it to the
 * end of each record passed, so after a good run it lies behind the last record visited.
 */
#include "promcore/image_verify.h"

#include <string>

#include "promcore/globals.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"

namespace promcore {

std::uint8_t HeaderKind = 0;
std::uint16_t HeaderWord = 0;
std::uint16_t ImageChainStart = 0;

// Fills check even when the result is false. Format 09h passes with chainFormat set; 08h passes
// here too, but leaves chainFormat clear, so VerifyEpromImage then fails at step 3.
bool CheckImageHeader(HeaderCheck& check) {
  const ImageHeader h = ReadImageHeader();
  HeaderKind = h.kind;
  HeaderWord = h.word;
  check.generationLength = h.generationLength;
  check.downward = SearchesDownward(h.format);
  check.chainFormat = (h.format & 0x07) == 1;
  const bool low = (h.format & 0x07) <= 1;
  return (h.format & 0x38) == 0x08 && low && h.kind <= 2;
}

bool CheckModelIdWord() {
  // The sum is kept in ImageSum because ShowVerifyError picks its model text from it after a
  // mismatch.
  ImageSum = ImageWordSum();
  return ImageSum == RadioLimits.ModelIdWord;
}

bool TrySumAt(std::uint32_t s, std::uint8_t n) {
  // The range covers the n bytes plus the two bytes of the sum word. With n = 2, bytes 80h and 90h
  // add up to 0110h, which must stand at s + 2.
  if (!InImage(s, n + 2u)) return false;
  std::uint32_t sum = 0;
  for (std::uint32_t i = 0; i < n; ++i) sum += ImageByte(s + i);
  return (sum & 0xFFFF) == ImageWord(s + n);
}

bool FindGenerationBlock(std::uint8_t n, bool downward, std::uint16_t& chainStart) {
  // The highest start whose sum word still fits below 32768: with n = 16 it is 32750, and the word
  // occupies 32766 and 32767.
  const std::uint32_t last = 32766u - n;
  // A running sum over the window of n bytes; each start address is tested as TrySumAt would.
  std::uint32_t sum = 0;
  std::uint32_t s = downward ? last : 0;
  for (std::uint32_t i = 0; i < n; ++i) sum += ImageByte(s + i);
  for (;;) {
    if ((sum & 0xFFFF) == ImageWord(s + n)) {
      chainStart = static_cast<std::uint16_t>(s + n + 2);
      return true;
    }
    if (downward) {
      if (s == 0) return false;
      --s;
      // s has already moved down, so the byte at s enters the window and the one at s + n leaves
      // it.
      sum = sum + ImageByte(s) - ImageByte(s + n);
    } else {
      if (s == last) return false;
      // Here s still has its old value: its byte leaves and the one at s + n enters. The increment
      // must come after this line.
      sum = sum - ImageByte(s) + ImageByte(s + n);
      ++s;
    }
  }
}

bool ChainWalk::Next(std::uint16_t& address, RecordHeader& header) {
  if (stop_ != Stop::None) return false;
  if (next_ == kNoNextRecord) {
    stop_ = Stop::End;
    return false;
  }
  // The item size pointer is checked before ImageByte reads through it to work out the body size.
  if (!ReadRecordHeader(next_, header) || header.itemSizePointer >= kImageEnd) {
    stop_ = Stop::OutsideImage;
    return false;
  }
  const std::uint32_t body =
      RecordBodySize(header.type, header.count, ImageByte(header.itemSizePointer));
  if (!InImage(next_ + kRecordHeaderSize, body)) {
    stop_ = Stop::OutsideImage;
    return false;
  }
  // Tested only after the header was read, because bitset::test throws on an index outside its
  // range. A record that points to itself is returned once and gives Loop on the next call.
  if (seen_.test(next_)) {
    stop_ = Stop::Loop;
    return false;
  }
  seen_.set(next_);
  address = static_cast<std::uint16_t>(next_);
  next_ = header.next;
  return true;
}

// A later record of the same type overwrites the descriptor, so it ends up describing the last one
// in chain order.
void NoteRecord(RecordDescriptor& d, std::uint16_t address, const RecordHeader& header) {
  d.type = header.type;
  d.address = address;
  d.itemSizePointer = header.itemSizePointer;
  d.itemSize = ImageByte(header.itemSizePointer);
  d.count = header.count;
  d.present = true;
  ImageWriteAddress = static_cast<std::uint16_t>(
      address + kRecordHeaderSize + RecordBodySize(header.type, header.count, d.itemSize));
}

bool WalkRecordChain() {
  for (auto& d : RecordDescriptors) d.present = false;
  LastRecordHeader = ImageWriteAddress;
  // The walk keeps its own position from here on, so NoteRecord can move ImageWriteAddress without
  // disturbing it.
  ChainWalk walk(ImageWriteAddress);
  std::uint16_t a = 0;
  RecordHeader h;
  while (walk.Next(a, h)) {
    const int i = DescriptorIndex(h.type);
    if (i < 0) return false;
    NoteRecord(RecordDescriptors[static_cast<std::size_t>(i)], a, h);
    LastRecordHeader = a;
  }
  return walk.stop() == ChainWalk::Stop::End;
}

namespace {

std::string Model() { return RadioModelName(RadioType); }

}  // namespace

void ShowVerifyError(int step) {
  if (step == 2) {
    PromptReturnToContinue();
    const char* real = nullptr;
    switch (ImageSum) {
      case 0x4630: real = " This is an 4630(S) EPROM !"; break;
      case 0xB630: real = " This is an 4630B EPROM !"; break;
      case 0x4633: real = " This is an 4633 EPROM !"; break;
      case 0xC633: real = " This is an 4633S EPROM !"; break;
      default: break;
    }
    if (real != nullptr) WriteAt(real, 1, 3, true);
  }
  AlertBeep();
  std::string notThis = "This is not an " + Model() + " EPROM.";
  if (RadioType == 0) notThis += " (It maybe a Pre-Issue 3.0 EPROM)";
  WriteAt(notThis, 1, 4, false);
  WriteAt("Retry with current eprom or insert", 1, 5, false);
  WriteAt("another " + Model() + " CMOS EPROM.", 1, 6, false);
  WriteAt(" Verify Error : " + std::to_string(step), 1, 8, false);
  WriteAt("       Hit a Key...     ", 1, 9, true);
  WaitAnyKey();
}

int VerifyEpromImage(bool& Failed, bool ShowOkBox) {
  if (Failed) {
    ClearTitleLine();
    return -1;
  }
  ShowTitle(" VERIFY EPROM ");
  ClearMenuArea();
  Failed = false;
  WriteAt(" VERIFYING " + Model() + " EPROM ", 22, 12, true);

  int step = 0;
  HeaderCheck header;
  if (!CheckImageHeader(header)) {
    step = 1;
  } else if (!CheckModelIdWord()) {
    step = 2;
  } else {
    std::uint16_t start = 0;
    if (!header.chainFormat ||
        !FindGenerationBlock(header.generationLength, header.downward, start)) {
      step = 3;
    } else {
      // Set only once the block is found; after a failure in steps 1 to 3 both addresses and the
      // record descriptors keep their earlier values.
      ImageWriteAddress = start;
      ImageChainStart = start;
      if (!WalkRecordChain()) step = 4;
    }
  }

  if (step != 0) {
    Failed = true;
    ShowVerifyError(step);
  } else if (ShowOkBox) {
    ClearMenuArea();
    AlertBeep();
    WriteAt(" EPROM Verified Correctly ! ", 20, 11, true);
    WriteAt("  Hit any key to continue   ", 20, 12, true);
    WaitAnyKey();
  }
  ClearTitleLine();
  return step;
}

}  // namespace promcore
