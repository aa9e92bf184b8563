/*
 * Turns a byte stream from the PC into reply bytes with due times, without any clock or port of
 * its own. receive collects bytes into a frame and handleFrame acts on it. Each answer passes
 * through reply, where faults are applied, and waits in outgoing_ until the caller collects it
 * with takeDue. Listings run as a dialogue: frames wait in dataQueue_ and sendNextData releases
 * one per acknowledgement, closing with an acknowledgement of its own. Nothing here locks, so a
 * device shared between threads needs the caller's mutex.
 */
#include "sim/transceiver/transceiver.h"

#include <algorithm>

namespace sim {
namespace {

constexpr std::uint8_t kChannel = 15, kIdentification = 16, kTypeReply = 17;
constexpr std::uint8_t kHello = 51, kClearUnprotected = 52, kClearAll = 53, kRequest = 54,
                       kTypeRequest = 56;
constexpr std::uint8_t kNak = 72, kUnknownCommand = 73, kInvalidInstance = 74, kMemoryFull = 75,
                       kAck = 77;
// A frame whose bytes stop coming for this long is given up.
constexpr std::uint64_t kFrameGapMs = 1500;

bool sumsToZero(const std::vector<std::uint8_t>& frame) {
  unsigned sum = 0;
  for (std::uint8_t b : frame) sum += b;
  return sum % 256 == 0;
}

// The checksum is the negated sum of the bytes before it. An acknowledgement without payload
// becomes 01 4D B2: 1 + 77 = 78, and 256 - 78 = 178.
std::vector<std::uint8_t> makeFrame(std::uint8_t id, const std::vector<std::uint8_t>& payload) {
  std::vector<std::uint8_t> frame(payload.size() + 2);
  frame[0] = static_cast<std::uint8_t>(payload.size() + 1);
  frame[1] = id;
  std::copy(payload.begin(), payload.end(), frame.begin() + 2);
  unsigned sum = 0;
  for (std::uint8_t b : frame) sum += b;
  frame.push_back(static_cast<std::uint8_t>(-static_cast<int>(sum % 256)));
  return frame;
}

}  // namespace

const char* modelType(Model model) { return model == Model::m5860 ? "63-48157" : "63-48158"; }

Channel makeChannel(std::uint16_t number, std::uint16_t txKHz, std::uint8_t txHundredths, std::uint16_t rxKHz,
                    std::uint8_t rxHundredths, std::uint8_t options, std::string comment, bool isProtected) {
  Channel c;
  // The number takes the low 6 bits here and the whole next byte: 300 (012Ch) gives 81h, 2Ch.
  // Channel::number() masks the top bit away again.
  c.record[0] = static_cast<std::uint8_t>(0x80 | ((number >> 8) & 0x3F));
  c.record[1] = static_cast<std::uint8_t>(number & 0xFF);
  c.record[2] = static_cast<std::uint8_t>(txKHz >> 8);
  c.record[3] = static_cast<std::uint8_t>(txKHz & 0xFF);
  c.record[4] = txHundredths;
  c.record[5] = static_cast<std::uint8_t>(rxKHz >> 8);
  c.record[6] = static_cast<std::uint8_t>(rxKHz & 0xFF);
  c.record[7] = rxHundredths;
  c.record[8] = options;
  c.record[9] = 0;
  c.record[10] = 0;
  c.record[11] = 0;
  c.record[12] = 0xFF;
  c.record[13] = 0xFF;
  c.comment = std::move(comment);
  c.isProtected = isProtected;
  return c;
}

Transceiver::Transceiver(Model model) : model_(model), reportedType_(modelType(model)) {}

void Transceiver::setIdentification(const std::uint8_t (&bytes)[7]) {
  std::copy(std::begin(bytes), std::end(bytes), identification_);
}

void Transceiver::store(const Channel& channel) { keep(channel); }

void Transceiver::keep(const Channel& channel) {
  const std::uint16_t number = channel.number();
  if (channels_.find(number) == channels_.end()) {
    // Erasing or clearing channels leaves their numbers in programmedOrder_. Dropping the stale
    // entry first moves a returning number to the end and keeps it from being listed twice.
    std::erase(programmedOrder_, number);
    programmedOrder_.push_back(number);
  }
  channels_[number] = channel;
}

// The pointers lead into channels_ and hold only until those channels are erased; handleFrame
// copies them into frames at once.
std::vector<const Channel*> Transceiver::listed() const {
  std::vector<const Channel*> out;
  if (answerOrder_ == AnswerOrder::Number) {
    for (const auto& [number, channel] : channels_) out.push_back(&channel);
    return out;
  }
  for (std::uint16_t number : programmedOrder_) {
    const auto it = channels_.find(number);
    if (it != channels_.end()) out.push_back(&it->second);
  }
  return out;
}

// A number not held is ignored and not remembered, so protection has to be set again once the
// channel has been stored.
void Transceiver::setProtected(std::uint16_t number, bool isProtected) {
  auto it = channels_.find(number);
  if (it != channels_.end()) it->second.isProtected = isProtected;
}

std::vector<std::uint8_t> Transceiver::bytesFromPc() const {
  std::vector<std::uint8_t> out;
  for (const LogEntry& e : log_)
    if (e.fromPc) out.push_back(e.byte);
  return out;
}

std::vector<std::uint8_t> Transceiver::bytesToPc() const {
  std::vector<std::uint8_t> out;
  for (const LogEntry& e : log_)
    if (!e.fromPc) out.push_back(e.byte);
  return out;
}

std::vector<std::uint8_t> Transceiver::idsFromPc() const {
  std::vector<std::uint8_t> ids;
  for (const auto& f : frames_)
    if (f.size() > 1) ids.push_back(f[1]);
  return ids;
}

void Transceiver::receive(std::uint8_t byte, std::uint64_t nowMs) {
  log_.push_back(LogEntry{true, byte, nowMs});
  // The difference is unsigned, so nowMs must not run backwards: the result would wrap to a huge
  // gap and drop the partial frame. A gap of exactly kFrameGapMs is still accepted.
  if (!partial_.empty() && nowMs - lastByteMs_ > kFrameGapMs) partial_.clear();
  lastByteMs_ = nowMs;
  partial_.push_back(byte);
  // L counts the identifier and the payload; a frame is L + 2 bytes, and never less than
  // length, identifier and checksum.
  const std::size_t length = partial_[0];
  // A length byte of 0 is treated as 1, so handleFrame can rely on at least 3 bytes and read
  // frame[1] unchecked.
  const std::size_t total = std::max<std::size_t>(length, 1) + 2;
  if (partial_.size() < total) return;
  std::vector<std::uint8_t> frame;
  frame.swap(partial_);
  frames_.push_back(frame);
  handleFrame(frame, nowMs);
}

std::vector<std::uint8_t> Transceiver::takeDue(std::uint64_t nowMs) {
  std::vector<std::uint8_t> out;
  // Bytes go out in order: a late byte holds back those behind it.
  std::size_t n = 0;
  while (n < outgoing_.size() && outgoing_[n].dueMs <= nowMs) {
    out.push_back(outgoing_[n].byte);
    // The log carries the time of collection, not the due time, and bytes still waiting do not
    // appear in it.
    log_.push_back(LogEntry{false, outgoing_[n].byte, nowMs});
    ++n;
  }
  outgoing_.erase(outgoing_.begin(), outgoing_.begin() + static_cast<std::ptrdiff_t>(n));
  return out;
}

void Transceiver::reply(std::vector<std::uint8_t> frame, std::uint8_t trigger, std::uint64_t nowMs) {
  // Remembered before any fault touches it, so a kNak from the PC brings back the undamaged frame,
  // even after a silenced reply.
  lastSent_ = frame;
  std::uint64_t due = nowMs;
  for (Fault& f : faults_) {
    if (f.count == 0 || (f.trigger != 0 && f.trigger != trigger)) continue;
    // A fault that lets a reply through leaves it to the faults behind it. With skip 2 and count
    // 1, the first two matching replies pass and the third is hit.
    if (f.skip > 0) {
      --f.skip;
      continue;
    }
    if (f.count > 0) --f.count;
    switch (f.kind) {
      case FaultKind::Silence:
        return;
      case FaultKind::Delay:
        due += f.delayMs;
        break;
      case FaultKind::BadChecksum:
        frame.back() = static_cast<std::uint8_t>(frame.back() + 1);
        break;
      case FaultKind::DropByte:
        // An index past the end drops the last byte, the checksum.
        frame.erase(frame.begin() + static_cast<std::ptrdiff_t>(std::min(f.byteIndex, frame.size() - 1)));
        break;
      case FaultKind::ErrorReply:
        // The error takes the reply's place entirely: it is what a kNak repeats, and the rest of a
        // listing is abandoned, so a following kAck gets no answer.
        frame = makeFrame(f.errorId, {});
        lastSent_ = frame;
        dataQueue_.clear();
        awaitingAck_ = false;
        break;
    }
    break;
  }
  // Behind anything still waiting to go out.
  if (!outgoing_.empty()) due = std::max(due, outgoing_.back().dueMs);
  for (std::uint8_t b : frame) outgoing_.push_back(Pending{b, due});
}

void Transceiver::replyPacket(std::uint8_t id, const std::vector<std::uint8_t>& payload, std::uint8_t trigger,
                              std::uint64_t nowMs) {
  reply(makeFrame(id, payload), trigger, nowMs);
}

// With two channels queued, the request brings the first, one kAck the second, the next kAck the
// closing kAck, and a further one nothing. An empty queue gives the closing kAck at once.
void Transceiver::sendNextData(std::uint8_t trigger, std::uint64_t nowMs) {
  if (dataQueue_.empty()) {
    awaitingAck_ = false;
    replyPacket(kAck, {}, trigger, nowMs);
    return;
  }
  std::vector<std::uint8_t> frame = dataQueue_.front();
  dataQueue_.erase(dataQueue_.begin());
  awaitingAck_ = true;
  reply(std::move(frame), trigger, nowMs);
}

std::vector<std::uint8_t> Transceiver::channelFrame(const Channel& channel) const {
  std::vector<std::uint8_t> payload(channel.record, channel.record + 14);
  const std::size_t length = std::min<std::size_t>(channel.comment.size(), 20);
  payload.push_back(static_cast<std::uint8_t>(length));
  payload.insert(payload.end(), channel.comment.begin(), channel.comment.begin() + static_cast<std::ptrdiff_t>(length));
  return makeFrame(kChannel, payload);
}

void Transceiver::storeChannel(const std::vector<std::uint8_t>& frame, std::uint64_t nowMs) {
  Channel c;
  // The last byte of the frame is the checksum and is never taken as data; a short record is
  // filled up with zeros, a longer one cut.
  for (std::size_t i = 0; i < 14; ++i) c.record[i] = i + 2 < frame.size() - 1 ? frame[i + 2] : 0;
  const std::uint16_t number = c.number();
  if (number == 0 || number > highestNumber_) {
    replyPacket(kInvalidInstance, {}, kChannel, nowMs);
    return;
  }
  auto it = channels_.find(number);
  // A full memory refuses only new numbers; a channel already held can still be rewritten.
  if (it == channels_.end() && channels_.size() >= capacity_) {
    replyPacket(kMemoryFull, {}, kChannel, nowMs);
    return;
  }
  if (it != channels_.end()) {
    // Rewriting a channel replaces its record only. Protection does not prevent the rewrite, but
    // it carries over, so kClearUnprotected still spares the channel.
    c.comment = it->second.comment;
    c.isProtected = it->second.isProtected;
  }
  keep(c);
  replyPacket(kAck, {}, kChannel, nowMs);
}

void Transceiver::handleFrame(const std::vector<std::uint8_t>& frame, std::uint64_t nowMs) {
  const std::uint8_t id = frame[1];
  // Checked before the queue is touched, so a damaged frame does not end a listing in progress.
  if (!sumsToZero(frame)) {
    replyPacket(kNak, {}, id, nowMs);
    return;
  }
  // Any other intact frame, even an unknown command, abandons the listing; its bytes already in
  // outgoing_ still go out.
  if (id != kAck && id != kNak) {
    dataQueue_.clear();
    awaitingAck_ = false;
  }
  switch (id) {
    case kHello:
      replyPacket(kAck, {}, id, nowMs);
      break;
    case kTypeRequest: {
      std::vector<std::uint8_t> payload{static_cast<std::uint8_t>(typeValid_ ? 1 : 0)};
      std::string type = reportedType_;
      type.resize(8, ' ');
      payload.insert(payload.end(), type.begin(), type.end());
      // Sent through the queue rather than directly, so the PC's kAck is answered with the closing
      // kAck.
      dataQueue_.push_back(makeFrame(kTypeReply, payload));
      sendNextData(id, nowMs);
      break;
    }
    case kRequest: {
      // Codes end at FFh or before the checksum. In 03 36 0F FF B9 the only item is 0Fh, the
      // channel list.
      for (std::size_t i = 2; i + 1 < frame.size() && frame[i] != 0xFF; ++i) {
        if (frame[i] == kChannel) {
          for (const Channel* channel : listed()) dataQueue_.push_back(channelFrame(*channel));
        } else if (frame[i] == kIdentification) {
          std::vector<std::uint8_t> payload{0x00, 0x07};
          payload.insert(payload.end(), std::begin(identification_), std::end(identification_));
          dataQueue_.push_back(makeFrame(kIdentification, payload));
        } else {
          // Items before the bad code may have queued frames already; without this a refused
          // request would leave them behind.
          dataQueue_.clear();
          replyPacket(kInvalidInstance, {}, id, nowMs);
          return;
        }
      }
      sendNextData(id, nowMs);
      break;
    }
    case kClearAll:
      channels_.clear();
      replyPacket(kAck, {}, id, nowMs);
      break;
    case kClearUnprotected:
      std::erase_if(channels_, [](const auto& entry) { return !entry.second.isProtected; });
      replyPacket(kAck, {}, id, nowMs);
      break;
    case kChannel:
      storeChannel(frame, nowMs);
      break;
    case kAck:
      if (awaitingAck_) sendNextData(id, nowMs);
      break;
    case kNak:
      // The repeat does not advance dataQueue_. It counts as a reply to kNak, so faults set for
      // the original command's identifier do not apply to it.
      if (!lastSent_.empty()) reply(lastSent_, id, nowMs);
      break;
    default:
      replyPacket(kUnknownCommand, {}, id, nowMs);
      break;
  }
}

}  // namespace sim
