// A simulated HF transceiver of model 5720 or 5860 as seen through its microphone socket:
// it takes frames from the programming PC, keeps a channel memory with protected channels,
// answers every command the PC sends, and can be made to misbehave (silence, late replies,
// damaged or shortened frames, error replies, the wrong model).
//
// Frames in both directions: L, identifier, L - 1 payload bytes, checksum; all L + 2 bytes
// sum to 0 modulo 256. Everything here is independent of the programmer's own code.
//
// Time is whatever the caller says it is (milliseconds on any scale), so the simulator runs
// on a test's virtual clock as well as on the real one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sim {

enum class Model { m5720, m5860 };

// The type identifier a model reports.
const char* modelType(Model model);

// One stored channel: the 14 bytes of the channel record as the PC sent them, and a comment
// kept by the transceiver (the PC never sends one).
struct Channel {
  std::uint8_t record[14] = {};
  std::string comment;
  bool isProtected = false;
  std::uint16_t number() const { return static_cast<std::uint16_t>(((record[0] & 0x3F) << 8) | record[1]); }
};

// Builds a channel record: Tx and Rx as kHz and hundredths (Rx equal to Tx when the channel
// has no separate Rx), the option byte (sideband bits 2-3, emergency bit 4, selcall bit 5).
Channel makeChannel(std::uint16_t number, std::uint16_t txKHz, std::uint8_t txHundredths, std::uint16_t rxKHz,
                    std::uint8_t rxHundredths, std::uint8_t options, std::string comment = {},
                    bool isProtected = false);

enum class FaultKind {
  Silence,      // no reply at all
  Delay,        // the reply comes delayMs late
  BadChecksum,  // the reply's checksum is wrong
  DropByte,     // byte number byteIndex of the reply frame is left out
  ErrorReply,   // an error packet errorId comes instead of the reply
};

// A fault hits the replies to frames of identifier `trigger` from the PC (0: any frame),
// `count` times (negative: always), after letting the first `skip` of them through.
struct Fault {
  FaultKind kind = FaultKind::Silence;
  std::uint8_t trigger = 0;
  int count = 1;
  std::uint32_t delayMs = 0;
  std::size_t byteIndex = 0;
  std::uint8_t errorId = 0;
  int skip = 0;
};

// The order in which the transceiver lists its channels: by channel number, or in the order
// they were programmed (a channel programmed again under its number keeps its place).
enum class AnswerOrder { Number, Programmed };

struct LogEntry {
  bool fromPc = true;
  std::uint8_t byte = 0;
  std::uint64_t atMs = 0;
};

class Transceiver {
 public:
  explicit Transceiver(Model model = Model::m5720);

  // A byte from the PC at time nowMs.
  void receive(std::uint8_t byte, std::uint64_t nowMs);
  // The reply bytes due by nowMs, in order; they are logged as sent.
  std::vector<std::uint8_t> takeDue(std::uint64_t nowMs);
  // True when reply bytes are waiting (due or not).
  bool hasPending() const { return !outgoing_.empty(); }

  // --- the transceiver's memory and identity ----------------------------------------------
  void setModel(Model model) { model_ = model; reportedType_ = modelType(model); }
  // The type text reported instead of the model's own (exactly 8 characters are sent).
  void setReportedType(const std::string& type) { reportedType_ = type; }
  // Whether the type reply is marked valid (its first byte non-zero).
  void setTypeValid(bool valid) { typeValid_ = valid; }
  void setIdentification(const std::uint8_t (&bytes)[7]);
  void store(const Channel& channel);
  void setProtected(std::uint16_t number, bool isProtected);
  void erase(std::uint16_t number) { channels_.erase(number); }
  void eraseAll() { channels_.clear(); }
  // The number of channels the memory holds (default 15).
  void setCapacity(std::size_t channels) { capacity_ = channels; }
  // Channel numbers the transceiver accepts: 1 to this (default 15).
  void setHighestNumber(std::uint16_t number) { highestNumber_ = number; }
  const std::map<std::uint16_t, Channel>& channels() const { return channels_; }
  void setAnswerOrder(AnswerOrder order) { answerOrder_ = order; }

  void addFault(const Fault& fault) { faults_.push_back(fault); }
  void clearFaults() { faults_.clear(); }

  // --- what went over the line ------------------------------------------------------------
  const std::vector<LogEntry>& log() const { return log_; }
  std::vector<std::uint8_t> bytesFromPc() const;
  std::vector<std::uint8_t> bytesToPc() const;
  // The complete frames received from the PC, each as its bytes (damaged ones included).
  const std::vector<std::vector<std::uint8_t>>& framesFromPc() const { return frames_; }
  // Identifiers of the frames received from the PC, in order.
  std::vector<std::uint8_t> idsFromPc() const;
  void clearLog() { log_.clear(); frames_.clear(); }

 private:
  struct Pending {
    std::uint8_t byte;
    std::uint64_t dueMs;
  };

  void handleFrame(const std::vector<std::uint8_t>& frame, std::uint64_t nowMs);
  void reply(std::vector<std::uint8_t> frame, std::uint8_t trigger, std::uint64_t nowMs);
  void replyPacket(std::uint8_t id, const std::vector<std::uint8_t>& payload, std::uint8_t trigger,
                   std::uint64_t nowMs);
  void sendNextData(std::uint8_t trigger, std::uint64_t nowMs);
  void storeChannel(const std::vector<std::uint8_t>& frame, std::uint64_t nowMs);
  std::vector<std::uint8_t> channelFrame(const Channel& channel) const;
  // Keeps a channel in the memory, under its number.
  void keep(const Channel& channel);
  // The channels in the order they are listed.
  std::vector<const Channel*> listed() const;

  Model model_;
  std::string reportedType_;
  bool typeValid_ = true;
  std::uint8_t identification_[7] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE};
  std::map<std::uint16_t, Channel> channels_;
  // Channel numbers in the order they came into the memory; numbers no longer held are
  // skipped (and dropped when the number comes in again).
  std::vector<std::uint16_t> programmedOrder_;
  AnswerOrder answerOrder_ = AnswerOrder::Number;
  std::size_t capacity_ = 15;
  std::uint16_t highestNumber_ = 15;
  std::vector<Fault> faults_;

  std::vector<std::uint8_t> partial_;
  std::uint64_t lastByteMs_ = 0;
  std::vector<Pending> outgoing_;
  std::vector<std::uint8_t> lastSent_;
  // Data frames still to send, each after the PC acknowledged the one before.
  std::vector<std::vector<std::uint8_t>> dataQueue_;
  bool awaitingAck_ = false;

  std::vector<LogEntry> log_;
  std::vector<std::vector<std::uint8_t>> frames_;
};

}  // namespace sim
