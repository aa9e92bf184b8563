// VERIFY EPROM: the four checks an image must pass before anything is appended to it —
// the header, the whole-image word sum, the generation block and the record chain. The chain
// walk fills RecordDescriptors, ImageWriteAddress and LastRecordHeader for the encoder.
#pragma once

#include <bitset>
#include <cstdint>

#include "promcore/eprom_image.h"

namespace promcore {

// Header bytes 45 and 46-47 as the last verification read them.
extern std::uint8_t HeaderKind;
extern std::uint16_t HeaderWord;
// Where the record chain of the last verified image starts (behind the generation block).
extern std::uint16_t ImageChainStart;

struct HeaderCheck {
  bool chainFormat = false;  // format bits 2-0 are 001b (000b: no generation block is searched)
  bool downward = false;
  std::uint8_t generationLength = 0;
};

// Step 1. Also sets HeaderKind and HeaderWord.
bool CheckImageHeader(HeaderCheck& check);
// Step 2: ImageSum := ImageWordSum; true when it is the radio type's ModelIdWord.
bool CheckModelIdWord();
// Whether the n bytes from s add up to the big-endian word at s + n.
bool TrySumAt(std::uint32_t s, std::uint8_t n);
// Step 3: the first start address, in the search direction, whose bytes match their sum word;
// the chain starts behind that word.
bool FindGenerationBlock(std::uint8_t n, bool downward, std::uint16_t& chainStart);

// Follows the next fields of the chain. It ends at a next field of FFFFh, and stops on a
// header or record body that does not lie inside the image and on a header it has passed before.
class ChainWalk {
 public:
  enum class Stop { None, End, OutsideImage, Loop };
  explicit ChainWalk(std::uint16_t start) : next_(start) {}
  // The next record; false once the walk has stopped.
  bool Next(std::uint16_t& address, RecordHeader& header);
  Stop stop() const { return stop_; }

 private:
  std::uint32_t next_;
  Stop stop_ = Stop::None;
  std::bitset<kImageEnd> seen_;
};

// Step 4 from ImageWriteAddress (the chain start). False on an unknown record type and on a
// chain that leaves the image or loops.
bool WalkRecordChain();
// Fills the descriptor of the record's type; ImageWriteAddress := the end of the record.
void NoteRecord(RecordDescriptor& descriptor, std::uint16_t address, const RecordHeader& header);
// The error screen for the failed step.
void ShowVerifyError(int step);
// Runs the four steps with their screens. Returns the step that failed (0 when the image
// verified); Failed tells the same. With Failed set on entry nothing is checked (result -1).
int VerifyEpromImage(bool& Failed, bool ShowOkBox);

}  // namespace promcore
