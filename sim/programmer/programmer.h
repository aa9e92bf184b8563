// A simulated MA1000 EPROM programmer as the PC sees it on the serial line: ESC gives the
// prompt "+", command characters are echoed, a command line ends with CR LF and is answered
// "." (or "=" when the command takes an argument on the next line), then the reply text ends
// with "+"; an error text stands between apostrophes. "W" receives the buffer by XMODEM,
// "R" sends it, each with checksum or CRC-16.
//
// The device keeps a 64 KB buffer and an EPROM of 32 KB or 64 KB that programming can only
// clear bits of. In copy mode ("Y96,F5") each press of its GO button programs the buffer into
// the EPROM in the socket and verifies it. Faults can be injected: silence, delays, missing
// echo, error replies, a line that goes dead, corrupted, refused or cancelled XMODEM blocks.
// Every byte both ways is logged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sim {

struct ProgrammerFaults {
  bool silent = false;           // takes everything, answers nothing
  bool noEcho = false;           // command characters are not echoed
  std::uint32_t echoDelayMs = 0;
  std::uint32_t ackDelayMs = 0;     // before "." / "="
  std::uint32_t replyDelayMs = 0;   // before the reply text and its "+"
  // Command (as typed, upper case, or with its argument as "I1 27512") -> more time before
  // its reply: a slow master load ("LB"), a long programming ("PB").
  std::map<std::string, std::uint32_t> commandDelays;
  // The line goes dead when this command line comes (its echo is the last answer): from then
  // on everything is taken and nothing answered, as with a cable pulled half-way.
  std::string goneAt;
  std::uint32_t xmodemDelayMs = 0;  // before every XMODEM answer, block and start character
  bool noXmodemStart = false;    // after "W": no start character ever
  bool receiveWithCrc = false;   // after "W": start with "C" (CRC), not NAK (checksum)
  // Command (as typed, upper case) -> error text of its reply.
  std::map<std::string, std::string> errorReplies;
  // Sending ("R"): block n goes out with a changed data byte its first `corruptTimes` times.
  int corruptBlock = 0;
  int corruptTimes = 0;
  // Receiving ("W"): block n is answered NAK its first `nakTimes` times (a large number:
  // always).
  int nakBlock = 0;
  int nakTimes = 0;
  // Receiving or sending: CAN at block n.
  int cancelBlock = 0;
  // Sending: the first ACK of block n is taken as lost; the same block is sent again.
  int repeatBlock = 0;
};

struct LoggedByte {
  bool fromPc = false;
  std::uint8_t byte = 0;
  std::uint64_t ms = 0;
};

class Programmer {
 public:
  explicit Programmer(std::size_t epromSize = 32768);

  // Bytes from the PC at the given time; the answers are queued with their due times.
  void receive(const std::uint8_t* data, std::size_t n, std::uint64_t nowMs);
  void receive(const std::string& bytes, std::uint64_t nowMs) {
    receive(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), nowMs);
  }
  // Timed work (repeated start characters, a stalled block) up to nowMs.
  void tick(std::uint64_t nowMs);
  // The answer bytes due by nowMs, in order; they are logged as sent.
  std::string takeDue(std::uint64_t nowMs);
  // Time of the next answer byte or timed step, or UINT64_MAX.
  std::uint64_t nextDue() const;
  // A message between apostrophes, as the programmer sends one when a copy fails.
  void sendMessage(const std::string& text, std::uint64_t nowMs);
  // Any bytes, sent as they are.
  void send(const std::string& bytes, std::uint64_t nowMs) { queue(bytes, nowMs); }
  // The operator presses GO. In copy mode the buffer is programmed into the EPROM in the
  // socket and verified; a failure is reported as a message between apostrophes ("VERIFY
  // ERROR AT hhhh"), a good copy with none. False when no good copy was made; `what` says
  // what happened (for the simulator's own log).
  bool pressGo(std::uint64_t nowMs, std::string& what);

  // The EPROM in the socket: when set, `readSocket` refreshes eprom() before the device uses
  // the chip (LB, DB, PB, GO: another chip may have been put in), and `writeSocket` is told
  // each change that programming made. A chip that `writeSocket` cannot write (false) keeps
  // what it held, as a real chip that takes no programming: PB fails, GO's verify fails.
  std::function<void(std::vector<std::uint8_t>&)> readSocket;
  std::function<bool(const std::vector<std::uint8_t>&)> writeSocket;

  ProgrammerFaults& faults() { return faults_; }
  std::vector<std::uint8_t>& eprom() { return eprom_; }
  std::vector<std::uint8_t>& buffer() { return buffer_; }
  void setSignature(const std::string& part) { signature_ = part; }  // empty: none readable
  const std::string& partName() const { return part_; }
  const std::string& algorithm() const { return algorithm_; }
  std::uint32_t startAddress() const { return start_; }
  std::uint32_t lastOffset() const { return last_; }
  bool copyMode() const { return copyMode_; }
  const std::vector<std::string>& commands() const { return commands_; }
  int blocksReceived() const { return blocksReceived_; }
  int blocksSent() const { return blocksSent_; }
  bool transferDone() const { return transferDone_; }

  const std::vector<LoggedByte>& log() const { return log_; }
  std::string pcBytes() const;      // everything the PC sent, in order
  std::string deviceBytes() const;  // everything sent to the PC, in order
  void clearLog() { log_.clear(); }

 private:
  enum class Mode { Command, Receive, Send };

  void queue(const std::string& bytes, std::uint64_t dueMs);
  void onCommandByte(std::uint8_t b, std::uint64_t now);
  void runLine(const std::string& line, std::uint64_t now);
  void execute(const std::string& command, const std::string& argument, std::uint64_t now);
  void replyOk(const std::string& text, std::uint64_t now);
  void replyError(const std::string& text, std::uint64_t now);
  void startReceive(std::uint64_t now);
  void onReceiveByte(std::uint8_t b, std::uint64_t now);
  void startSend(std::uint64_t now);
  void onSendByte(std::uint8_t b, std::uint64_t now);
  void sendBlock(std::uint64_t now);
  std::string frameFor(int block, bool corrupt) const;

  ProgrammerFaults faults_;
  std::vector<std::uint8_t> eprom_;
  std::vector<std::uint8_t> buffer_;
  std::string signature_;
  std::string part_;
  std::string algorithm_;
  std::uint32_t start_ = 0;
  std::uint32_t last_ = 0;
  bool copyMode_ = false;
  std::vector<std::string> commands_;

  Mode mode_ = Mode::Command;
  std::string line_;
  std::string pendingCommand_;  // a command waiting for its argument line

  // XMODEM, both ways.
  bool crc_ = false;
  std::string frame_;
  std::uint64_t frameStartMs_ = 0;
  int expectedBlock_ = 1;
  int blocksReceived_ = 0;
  int blocksSent_ = 0;
  int tries_ = 0;
  std::uint64_t nextStartMs_ = 0;
  int startsSent_ = 0;
  int sendBlock_ = 0;  // 1-based block being sent; past the end: EOT
  int totalBlocks_ = 0;
  bool awaitingStart_ = false;
  bool transferDone_ = false;
  std::map<int, int> corruptCount_;
  std::map<int, int> nakCount_;
  bool repeated_ = false;

  std::deque<std::pair<std::uint64_t, std::uint8_t>> out_;
  std::uint64_t lastDueMs_ = 0;
  std::vector<LoggedByte> log_;
};

// The device's own block checks.
std::uint8_t simChecksum(const std::uint8_t* data, std::size_t n);
std::uint16_t simCrc16(const std::uint8_t* data, std::size_t n);

}  // namespace sim
