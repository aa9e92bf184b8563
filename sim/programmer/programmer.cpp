/*
 * Plays the device's end of a serial line: received bytes drive three modes (command lines, XMODEM
 * receive, XMODEM send), and answers go into a queue of bytes with due times. There is no clock
 * here: the caller passes the time in milliseconds, which must not run backwards. receive() hands
 * a byte to the handler of the current mode, takeDue() releases what is due, and nextDue() tells
 * how long a caller may wait. Transfers work on buffer_, while the socket commands and pressGo()
 * compare it with eprom_ or move data between the two.
 */
#include "sim/programmer/programmer.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace sim {

namespace {

constexpr std::uint8_t SOH = 0x01;
constexpr std::uint8_t EOT = 0x04;
constexpr std::uint8_t ACK = 0x06;
constexpr std::uint8_t NAK = 0x15;
constexpr std::uint8_t CAN = 0x18;
constexpr std::uint8_t ESC = 0x1B;
constexpr std::size_t kBlock = 128;
constexpr std::uint64_t kStartRepeatMs = 1000;
constexpr int kMaxStarts = 30;
constexpr std::uint64_t kStallMs = 1000;
constexpr int kMaxTries = 20;

// Part names that I1 accepts. They must be in upper case, because runLine() raises the argument
// before the exact comparison. A signature reported by DS is not checked against this list.
const char* const kParts[] = {"27256",  "NMC27C256", "HN27C256", "UPD27C256",
                              "27512",  "MBM27C512", "AM27C512", "UPD27C512"};

// Commands whose argument comes on a line of its own: the first line is answered with "=", and the
// command runs when the next line arrives.
bool argumentCommand(const std::string& c) {
  return c == "I1" || c == "I2" || c == "I5" || c == "IA" || c == "I9";
}

// Reads one to four hex digits of either case, so the result cannot exceed FFFFh. "1f" gives 1 *
// 16 + 15 = 31. On failure v may already hold a partial value, so callers must use it only after
// true.
bool parseHex4(const std::string& s, std::uint32_t& v) {
  if (s.empty() || s.size() > 4) return false;
  v = 0;
  for (char ch : s) {
    const int c = std::toupper(static_cast<unsigned char>(ch));
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return false;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  return true;
}

}  // namespace

// Sum modulo 256: a block of 128 bytes of FFh adds up to 7F80h and yields 80h.
std::uint8_t simChecksum(const std::uint8_t* data, std::size_t n) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += data[i];
  return static_cast<std::uint8_t>(sum & 0xFF);
}

// Bit by bit: CRC-16 with polynomial 1021h, starting at 0, no reflection.
std::uint16_t simCrc16(const std::uint8_t* data, std::size_t n) {
  unsigned crc = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Message bits enter highest first and are compared with the bit about to be shifted out, so
    // no zero bytes need to be appended. The single byte 01h leaves 1021h.
    for (int bit = 7; bit >= 0; --bit) {
      const unsigned in = (data[i] >> bit) & 1u;
      const unsigned top = (crc >> 15) & 1u;
      crc = (crc << 1) & 0xFFFFu;
      if ((in ^ top) != 0) crc ^= 0x1021u;
    }
  }
  return static_cast<std::uint16_t>(crc);
}

// epromSize must be from 1 to 65,536: zero would wrap the last address, and a larger chip would
// run past buffer_ in LB and pressGo(). Chip and buffer both start blank.
Programmer::Programmer(std::size_t epromSize)
    : eprom_(epromSize, 0xFF), buffer_(65536, 0xFF), last_(static_cast<std::uint32_t>(epromSize - 1)) {}

void Programmer::queue(const std::string& bytes, std::uint64_t dueMs) {
  if (faults_.silent) return;
  // A byte never becomes due before those queued ahead of it, which keeps out_ sorted and replies
  // in order. With a reply due at 500, an echo asked for at 100 also leaves at 500.
  dueMs = std::max(dueMs, lastDueMs_);
  lastDueMs_ = dueMs;
  for (char c : bytes) out_.emplace_back(dueMs, static_cast<std::uint8_t>(c));
}

std::string Programmer::takeDue(std::uint64_t nowMs) {
  // Timers run first, so a start character or NAK that falls due now can leave in this same call.
  tick(nowMs);
  std::string due;
  while (!out_.empty() && out_.front().first <= nowMs) {
    due += static_cast<char>(out_.front().second);
    log_.push_back({false, out_.front().second, nowMs});
    out_.pop_front();
  }
  return due;
}

// Besides queued bytes this counts the two timers of tick(), under the same conditions; a caller
// sleeping until this time would otherwise miss them. The largest 64-bit value means nothing is
// scheduled.
std::uint64_t Programmer::nextDue() const {
  std::uint64_t next = out_.empty() ? std::numeric_limits<std::uint64_t>::max() : out_.front().first;
  if (mode_ == Mode::Receive && !faults_.silent) {
    if (awaitingStart_ && !faults_.noXmodemStart) next = std::min(next, nextStartMs_);
    if (!frame_.empty()) next = std::min(next, frameStartMs_ + kStallMs);
  }
  return next;
}

// An unasked message goes out at once, without the reply delay and without the closing "+" of a
// command reply.
void Programmer::sendMessage(const std::string& text, std::uint64_t nowMs) {
  queue("'" + text + "'", nowMs);
}

std::string Programmer::pcBytes() const {
  std::string s;
  for (const LoggedByte& b : log_)
    if (b.fromPc) s += static_cast<char>(b.byte);
  return s;
}

std::string Programmer::deviceBytes() const {
  std::string s;
  for (const LoggedByte& b : log_)
    if (!b.fromPc) s += static_cast<char>(b.byte);
  return s;
}

void Programmer::receive(const std::uint8_t* data, std::size_t n, std::uint64_t nowMs) {
  tick(nowMs);
  for (std::size_t i = 0; i < n; ++i) {
    log_.push_back({true, data[i], nowMs});
    // Tested for each byte, because a command in this same batch can make the line go dead; the
    // rest is then logged but ignored. The mode is looked up per byte for the same reason.
    if (faults_.silent) continue;
    switch (mode_) {
      case Mode::Command: onCommandByte(data[i], nowMs); break;
      case Mode::Receive: onReceiveByte(data[i], nowMs); break;
      case Mode::Send: onSendByte(data[i], nowMs); break;
    }
  }
}

void Programmer::tick(std::uint64_t now) {
  if (faults_.silent || mode_ != Mode::Receive) return;
  if (awaitingStart_ && !faults_.noXmodemStart && now >= nextStartMs_) {
    // After 30 unanswered start characters, the next due time gives up and returns to command
    // mode.
    if (startsSent_ >= kMaxStarts) {
      awaitingStart_ = false;
      mode_ = Mode::Command;
      return;
    }
    ++startsSent_;
    nextStartMs_ = now + kStartRepeatMs;
    queue(std::string(1, static_cast<char>(crc_ ? 'C' : NAK)), now + faults_.xmodemDelayMs);
  }
  // The limit runs from the block's first byte, not its latest. Dropping the partial frame lets
  // the next SOH begin a new block, and the NAK asks the sender to repeat.
  if (!frame_.empty() && now >= frameStartMs_ + kStallMs) {
    // A block that stopped half-way.
    frame_.clear();
    queue(std::string(1, static_cast<char>(NAK)), now + faults_.xmodemDelayMs);
  }
}

// ---- commands -------------------------------------------------------------------------------

void Programmer::onCommandByte(std::uint8_t b, std::uint64_t now) {
  // ESC drops both the half-typed line and a command still waiting for its argument, then gives
  // the "+" prompt.
  if (b == ESC) {
    line_.clear();
    pendingCommand_.clear();
    queue("+", now + faults_.replyDelayMs);
    return;
  }
  // Line feeds are dropped, so lines ending in CR or CR LF work alike.
  if (b == '\n') return;
  if (b == '\r') {
    const std::string line = line_;
    line_.clear();
    runLine(line, now);
    return;
  }
  if (!faults_.noEcho) queue(std::string(1, static_cast<char>(b)), now + faults_.echoDelayMs);
  // Characters past the 80th are still echoed but not kept, which bounds the line.
  if (line_.size() < 80) line_ += static_cast<char>(b);
}

void Programmer::runLine(const std::string& line, std::uint64_t now) {
  std::string upper = line;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // goneAt must be in upper case to match, and it is compared with one line alone, not with a
  // command joined to its argument. Bytes already queued still go out.
  if (!faults_.goneAt.empty() && upper == faults_.goneAt) {
    faults_.silent = true;
    return;
  }
  if (!pendingCommand_.empty()) {
    const std::string command = pendingCommand_;
    pendingCommand_.clear();
    commands_.push_back(command + " " + upper);
    // The "." is queued before the command runs, so it precedes the reply whatever the delays.
    queue(".", now + faults_.ackDelayMs);
    execute(command, upper, now);
    return;
  }
  if (argumentCommand(upper)) {
    pendingCommand_ = upper;
    queue("=", now + faults_.ackDelayMs);
    return;
  }
  commands_.push_back(upper);
  queue(".", now + faults_.ackDelayMs);
  execute(upper, "", now);
}

void Programmer::replyOk(const std::string& text, std::uint64_t now) {
  queue("\r\n" + text + "+", now + faults_.replyDelayMs);
}

void Programmer::replyError(const std::string& text, std::uint64_t now) {
  queue("\r\n'" + text + "'\r\n+", now + faults_.replyDelayMs);
}

void Programmer::execute(const std::string& command, const std::string& argument, std::uint64_t now) {
  // Delays and errors are looked up first with the argument, as "I1 27512", then by the command
  // alone, so the more specific entry wins. A delay shifts now, and with it the reply or the start
  // of a receive.
  const std::string key = argument.empty() ? command : command + " " + argument;
  if (auto it = faults_.commandDelays.find(key); it != faults_.commandDelays.end()) {
    now += it->second;
  } else if (auto cmd = faults_.commandDelays.find(command); cmd != faults_.commandDelays.end()) {
    now += cmd->second;
  }
  // The socket is read before error replies are considered, so a command made to fail still
  // refreshes eprom_.
  if (readSocket && (command == "LB" || command == "DB" || command == "PB")) readSocket(eprom_);
  if (auto it = faults_.errorReplies.find(key); it != faults_.errorReplies.end()) {
    replyError(it->second, now);
    return;
  }
  if (auto it = faults_.errorReplies.find(command); it != faults_.errorReplies.end()) {
    replyError(it->second, now);
    return;
  }
  if (command == "DS") {
    if (signature_.empty()) {
      replyError("NO SIGNATURE", now);
    } else {
      part_ = signature_;
      replyOk(signature_ + "\r\n", now);
    }
  } else if (command == "I1") {
    if (std::find(std::begin(kParts), std::end(kParts), argument) == std::end(kParts)) {
      replyError("UNKNOWN DEVICE", now);
    } else {
      part_ = argument;
      replyOk("", now);
    }
  } else if (command == "IA") {
    algorithm_ = argument;
    replyOk("", now);
  } else if (command == "I9") {
    replyOk("", now);
  } else if (command == "I2" || command == "I5") {
    std::uint32_t v = 0;
    if (!parseHex4(argument, v)) {
      replyError("BAD ADDRESS", now);
      return;
    }
    (command == "I2" ? start_ : last_) = v;
    replyOk("", now);
  } else if (command == "LB") {
    // With a 32,768-byte chip, the buffer from 8000h up keeps what it held.
    std::copy(eprom_.begin(), eprom_.end(), buffer_.begin());
    replyOk("", now);
  } else if (command == "DB") {
    if (std::all_of(eprom_.begin(), eprom_.end(), [](std::uint8_t v) { return v == 0xFF; }))
      replyOk("", now);
    else
      replyError("NOT BLANK", now);
  } else if (command == "PB") {
    bool ok = true;
    const std::size_t first = start_;
    // last_ counts from the start address here: start 1000h and last 7FFFh reach 9000h, cut to
    // 8000h for a 32,768-byte chip.
    const std::size_t end = std::min<std::size_t>(first + last_ + 1, eprom_.size());
    // Programming can clear bits but not set them. A cell of F0h can take 30h, but not 31h, whose
    // bit 0 is already cleared. The whole range is checked before a cell changes.
    for (std::size_t a = first; a < end; ++a)
      if ((eprom_[a] & buffer_[a]) != buffer_[a]) ok = false;
    if (!ok) {
      replyError("PROGRAM FAIL", now);
      return;
    }
    // Kept so that a refused write to the socket leaves eprom_ matching the chip.
    const std::vector<std::uint8_t> before = eprom_;
    for (std::size_t a = first; a < end; ++a) eprom_[a] = buffer_[a];
    if (writeSocket && !writeSocket(eprom_)) {
      eprom_ = before;
      replyError("PROGRAM FAIL", now);
      return;
    }
    replyOk("", now);
  } else if (command == "Y96,F5") {
    // No command clears copy mode again; pressGo() depends on it.
    copyMode_ = true;
    replyOk("", now);
  } else if (command == "W") {
    startReceive(now);
  } else if (command == "R") {
    startSend(now);
  } else {
    replyError("UNKNOWN COMMAND", now);
  }
}

bool Programmer::pressGo(std::uint64_t nowMs, std::string& what) {
  if (!copyMode_ || mode_ != Mode::Command || faults_.silent) {
    what = "GO ignored: not in copy mode";
    return false;
  }
  if (readSocket) readSocket(eprom_);
  const std::vector<std::uint8_t> before = eprom_;
  bool changed = false;
  for (std::size_t a = 0; a < eprom_.size(); ++a) {
    // Unlike PB, this programs first and verifies afterwards: a cell of 0Fh given F1h becomes 01h
    // and is then reported.
    const std::uint8_t programmed = static_cast<std::uint8_t>(eprom_[a] & buffer_[a]);
    if (programmed != eprom_[a]) changed = true;
    eprom_[a] = programmed;
  }
  // Restoring the old contents also makes the verify below fail, since a changed cell must have
  // differed from the buffer.
  if (changed && writeSocket && !writeSocket(eprom_)) eprom_ = before;
  for (std::size_t a = 0; a < eprom_.size(); ++a) {
    if (eprom_[a] != buffer_[a]) {
      char text[32];
      std::snprintf(text, sizeof text, "VERIFY ERROR AT %04X", static_cast<unsigned>(a));
      sendMessage(text, nowMs);
      what = std::string("copy failed: ") + text;
      return false;
    }
  }
  what = "copy made";
  return true;
}

// ---- XMODEM receive ("W") -------------------------------------------------------------------

void Programmer::startReceive(std::uint64_t now) {
  mode_ = Mode::Receive;
  crc_ = faults_.receiveWithCrc;
  frame_.clear();
  expectedBlock_ = 1;
  blocksReceived_ = 0;
  startsSent_ = 0;
  awaitingStart_ = true;
  transferDone_ = false;
  nakCount_.clear();
  // The first start character is set 50 ms after the "." so that it follows the acknowledgement.
  nextStartMs_ = now + faults_.ackDelayMs + 50;
}

void Programmer::onReceiveByte(std::uint8_t b, std::uint64_t now) {
  const std::uint64_t answerAt = now + faults_.xmodemDelayMs;
  // EOT and CAN count only between blocks; inside one they may be ordinary data.
  if (frame_.empty()) {
    if (b == EOT) {
      queue(std::string(1, static_cast<char>(ACK)), answerAt);
      mode_ = Mode::Command;
      awaitingStart_ = false;
      transferDone_ = true;
      return;
    }
    if (b == CAN) {
      mode_ = Mode::Command;
      awaitingStart_ = false;
      return;
    }
    if (b != SOH) return;  // noise between blocks
    awaitingStart_ = false;
    frameStartMs_ = now;
  }
  frame_ += static_cast<char>(b);
  // 132 bytes with a checksum, 133 with a CRC.
  const std::size_t need = 3 + kBlock + (crc_ ? 2 : 1);
  if (frame_.size() < need) return;

  const auto* f = reinterpret_cast<const std::uint8_t*>(frame_.data());
  const int number = f[1];
  // The third byte is the complement of the block number: block 1 needs FEh.
  const bool headerOk = f[2] == static_cast<std::uint8_t>(255 - number);
  bool checkOk = false;
  if (crc_) {
    const std::uint16_t crc = simCrc16(f + 3, kBlock);
    checkOk = f[3 + kBlock] == (crc >> 8) && f[4 + kBlock] == (crc & 0xFF);
  } else {
    checkOk = f[3 + kBlock] == simChecksum(f + 3, kBlock);
  }
  // Copied before the frame is cleared, because f points into it.
  std::string data(frame_.begin() + 3, frame_.begin() + 3 + kBlock);
  frame_.clear();

  // The block number on the line is one byte, so block 256 arrives as 0 and block 257 as 1, while
  // expectedBlock_ keeps the full count.
  const int expectedByte = expectedBlock_ & 0xFF;
  if (faults_.cancelBlock == expectedBlock_ && number == expectedByte) {
    queue(std::string(2, static_cast<char>(CAN)), answerAt);
    mode_ = Mode::Command;
    return;
  }
  // A good block is refused until its count reaches nakTimes; later repeats are stored normally.
  if (headerOk && checkOk && number == expectedByte &&
      faults_.nakBlock == expectedBlock_ && nakCount_[expectedBlock_] < faults_.nakTimes) {
    ++nakCount_[expectedBlock_];
    queue(std::string(1, static_cast<char>(NAK)), answerAt);
    return;
  }
  if (headerOk && checkOk && number == expectedByte) {
    // With start 1000h, block 3 goes to 1000h + 2 * 128 = 1100h. Addresses wrap at 64 KB.
    const std::size_t at = (start_ + static_cast<std::size_t>(expectedBlock_ - 1) * kBlock) & 0xFFFF;
    for (std::size_t i = 0; i < kBlock; ++i)
      buffer_[(at + i) & 0xFFFF] = static_cast<std::uint8_t>(data[i]);
    ++blocksReceived_;
    ++expectedBlock_;
    queue(std::string(1, static_cast<char>(ACK)), answerAt);
    return;
  }
  // The sender may have missed the ACK. Acknowledging again without storing lets it move on and
  // keeps the block count right.
  if (headerOk && checkOk && number == ((expectedBlock_ - 1) & 0xFF)) {
    queue(std::string(1, static_cast<char>(ACK)), answerAt);  // a repeat of the last block
    return;
  }
  queue(std::string(1, static_cast<char>(NAK)), answerAt);
}

// ---- XMODEM send ("R") ----------------------------------------------------------------------

void Programmer::startSend(std::uint64_t /*now*/) {
  // Nothing is sent yet: the transfer waits, without a time limit, for the receiver's "C" or NAK.
  mode_ = Mode::Send;
  sendBlock_ = 0;
  blocksSent_ = 0;
  tries_ = 0;
  transferDone_ = false;
  corruptCount_.clear();
  repeated_ = false;
  // Rounds last_ + 1 bytes up to whole blocks: 127 gives 1, 128 gives 2, 32,767 gives 256.
  totalBlocks_ = static_cast<int>((static_cast<std::size_t>(last_) + kBlock) / kBlock);
}

std::string Programmer::frameFor(int block, bool corrupt) const {
  std::string frame;
  frame += static_cast<char>(SOH);
  frame += static_cast<char>(block & 0xFF);
  frame += static_cast<char>(255 - (block & 0xFF));
  std::uint8_t data[kBlock];
  const std::size_t at = start_ + static_cast<std::size_t>(block - 1) * kBlock;
  for (std::size_t i = 0; i < kBlock; ++i) data[i] = buffer_[(at + i) & 0xFFFF];
  if (crc_) {
    // The check is taken before the byte is changed, so the receiver can detect the damage. Only
    // the local copy changes, and a later repeat can be correct.
    const std::uint16_t crc = simCrc16(data, kBlock);
    if (corrupt) data[5] ^= 0x5A;
    frame.append(reinterpret_cast<const char*>(data), kBlock);
    frame += static_cast<char>(crc >> 8);
    frame += static_cast<char>(crc & 0xFF);
  } else {
    const std::uint8_t sum = simChecksum(data, kBlock);
    if (corrupt) data[5] ^= 0x5A;
    frame.append(reinterpret_cast<const char*>(data), kBlock);
    frame += static_cast<char>(sum);
  }
  return frame;
}

void Programmer::sendBlock(std::uint64_t now) {
  const std::uint64_t at = now + faults_.xmodemDelayMs;
  // One past the last block stands for EOT, so a NAK at that point repeats the EOT.
  if (sendBlock_ > totalBlocks_) {
    queue(std::string(1, static_cast<char>(EOT)), at);
    return;
  }
  if (faults_.cancelBlock == sendBlock_) {
    queue(std::string(2, static_cast<char>(CAN)), at);
    mode_ = Mode::Command;
    return;
  }
  bool corrupt = false;
  if (faults_.corruptBlock == sendBlock_ && corruptCount_[sendBlock_] < faults_.corruptTimes) {
    ++corruptCount_[sendBlock_];
    corrupt = true;
  }
  queue(frameFor(sendBlock_, corrupt), at);
}

void Programmer::onSendByte(std::uint8_t b, std::uint64_t now) {
  if (sendBlock_ == 0) {
    if (b != 'C' && b != NAK) return;
    // The receiver's first character chooses the check: "C" for CRC, NAK for the checksum.
    crc_ = b == 'C';
    sendBlock_ = 1;
    tries_ = 0;
    sendBlock(now);
    return;
  }
  if (b == CAN) {
    mode_ = Mode::Command;
    return;
  }
  if (b == ACK) {
    if (faults_.repeatBlock == sendBlock_ && !repeated_) {
      // As if this ACK was lost on the line: the same block goes again.
      repeated_ = true;
      sendBlock(now);
      return;
    }
    // This ACK answers the EOT, so the transfer is complete.
    if (sendBlock_ > totalBlocks_) {
      mode_ = Mode::Command;
      transferDone_ = true;
      return;
    }
    ++blocksSent_;
    ++sendBlock_;
    tries_ = 0;
    sendBlock(now);
    return;
  }
  if (b == NAK || b == 'C') {
    // A block may be repeated 20 times; the 21st refusal in a row cancels the transfer. An ACK
    // that moves on resets the count.
    if (++tries_ > kMaxTries) {
      queue(std::string(2, static_cast<char>(CAN)), now);
      mode_ = Mode::Command;
      return;
    }
    sendBlock(now);
  }
}

}  // namespace sim
