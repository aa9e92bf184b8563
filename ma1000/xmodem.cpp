/*
 * Moves files over a serial port in numbered, checked blocks, as sender or receiver, and draws the
 * progress of each transfer. A caller fills a parameter record with initxm, may switch it to a
 * CRC, and then runs sfilexm or rfilexm with it. The record carries the protocol characters,
 * limits and the running ErrorCount, while the initialised flag, the CRC table and the mark count
 * belong to the module and are shared by all records. Single answers come through timedRead and
 * block contents through readBytes; both charge silence to ErrorCount, which is what ends the
 * retry loops.
 */
#include "ma1000/xmodem.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/dos/clock.h"
#include "platform/dos/fatal.h"
#include "platform/dos/files.h"
#include "platform/serial/kit1988.h"
#include "promcore/screen_routines.h"

namespace ma1000 {

using namespace promcore;

namespace {

// The kit's status for "nothing waiting" has the same value as kXmTimeout. Both read loops consume
// it themselves, so a 10 that comes out of timedRead is a time-out that has run its course.
constexpr int kReceiveEmpty = 10;
constexpr std::int32_t kSecondsPerDay = 86400;
constexpr std::uint16_t kLineErrors = kit1988::kLineOverrun | kit1988::kLineBreak;
constexpr int kBarCells = 64;

bool gInitialised = false;
// One table serves every record; gCrcTableType tells which type it was built for.
std::unique_ptr<std::array<std::uint16_t, 256>> gCrcTable;
std::uint8_t gCrcTableType = 0;
int gMarks = 0;

// Milliseconds since midnight on the DOS time of day, and the module's seconds of them (a
// second more from its half on).
std::int64_t msOfDay() {
  const dos::DateTime t = dos::clock().now();
  return (t.hour * 3600 + t.minute * 60 + t.second) * 1000LL + t.hundredths * 10;
}
// Rounding moves each second's start half a second early: 1499 ms is second 1, 1500 ms is second
// 2. In the last half second of the day the result is 86400, which Deadline copes with because it
// compares rather than indexes.
std::int32_t secondsOfDay(std::int64_t ms) { return static_cast<std::int32_t>((ms + 500) / 1000); }

// A deadline on the seconds-of-day clock, also across midnight.
class Deadline {
 public:
  // A sum past the end of the day is folded into the next one: start 86395 with 10 seconds gives
  // 86405, kept as 5 with wrapped_ set.
  explicit Deadline(std::int32_t timeout) : start_(secondsOfDay(msOfDay())), at_(start_ + timeout) {
    if (at_ >= kSecondsPerDay) {
      at_ %= kSecondsPerDay;
      wrapped_ = true;
    }
  }
  bool passed() const { return passedAt(secondsOfDay(msOfDay())); }
  // How long until passed() holds (at least 1 ms): the seconds count passes the deadline
  // half a second after the deadline's second begins.
  std::uint32_t msLeft() const {
    const std::int64_t now = msOfDay();
    // The rounded count first exceeds at_ at this millisecond, so a sleep of this length ends when
    // passedAt turns true. For a deadline that wraps from 86395 to 5, at 86,396,000 ms the due
    // time is 5,500 plus a day, which leaves 9,500 ms.
    std::int64_t due = at_ * 1000LL + 500;
    if (wrapped_ && secondsOfDay(now) >= start_) due += kSecondsPerDay * 1000LL;  // midnight is ahead
    const std::int64_t left = due - now;
    return left < 1 ? 1 : static_cast<std::uint32_t>(left);
  }

 private:
  // The comparison is strict, so a 10-second time-out lasts over 10 and up to 11 seconds. Without
  // a wrap, a time before start_ means that midnight has gone by and the deadline with it. With a
  // wrap from 86395 to 5, seconds 86399 and 3 are still in time and 6 is late.
  bool passedAt(std::int32_t now) const {
    if (!wrapped_) return now > at_ || now < start_;
    return now < start_ && now > at_;
  }

  std::int32_t start_;
  std::int32_t at_;
  bool wrapped_ = false;
};

// Blocks per mark, so that a full image fills the 64 cells: 64 KB is 512 blocks, 8 a mark; 32 KB
// is 256, 4 a mark; 16 KB is 128, 2 a mark. The steps must divide 256, because the callers test a
// one-byte block number that wraps.
int barStep(int sizeCode) {
  switch (sizeCode) {
    case 0: return 8;
    case 2: return 2;
    default: return 4;
  }
}

void drawProgressBar() {
  WriteAt(std::string(kBarCells, '\xB1'), 8, 16, false);
  WriteAt("0%" + std::string(60, ' ') + "100%", 8, 17, false);
  SetPos(8, 16, false);
  gMarks = 0;
}

void addProgressMark() {
  // A file larger than its size code stops adding marks here instead of writing past column 71.
  if (gMarks >= kBarCells) return;
  WriteAt("\xDB", 8 + gMarks, 16, false);
  ++gMarks;
}

bool expectedChar(std::uint8_t c, std::initializer_list<std::uint8_t> set) {
  for (std::uint8_t e : set)
    if (c == e) return true;
  return false;
}

// One character within the time-out, out of an expected set.
int timedRead(XmodemParams& r, std::initializer_list<std::uint8_t> expected,
              std::int32_t timeout, std::uint8_t& c) {
  const Deadline deadline(timeout);
  for (;;) {
    std::uint16_t line = 0;
    const int st = kit1988::getChar(r.Port, c, line);
    if (st == kReceiveEmpty) {
      // The deadline counts only when nothing is waiting, so a character that arrived late but is
      // already there is still taken.
      if (deadline.passed()) {
        // Only a time-out is counted here. For other failures the caller must add to ErrorCount
        // itself if it retries, or its loop would have no end.
        ++r.ErrorCount;
        return kXmTimeout;
      }
      // Waking early does no harm: the loop polls again and works out the time left afresh.
      kit1988::waitForChar(r.Port, deadline.msLeft());
      continue;
    }
    if (st != 0) return st;
    if ((line & kLineErrors) != 0) return kXmReceiveError;
    if (!expectedChar(c, expected)) return kXmUnexpected;
    return 0;
  }
}

// Input is flushed before the character goes out, so that old bytes are not taken for the answer
// to it. All three kit calls run even if one fails, and the first non-zero status is returned.
int sendControl(const XmodemParams& r, std::uint8_t c) {
  int st = kit1988::flushInput(r.Port);
  const int out = kit1988::flushOutput(r.Port);
  if (st == 0) st = out;
  const int put = kit1988::putChars(r.Port, std::string(1, static_cast<char>(c)), 1, 1);
  if (st == 0) st = put;
  return st;
}

// Entry v is the remainder of byte v, worked from the high bit down with a zero start. For v = 1
// and polynomial 1021h, seven shifts bring 0100h to 8000h and the eighth pushes the bit out,
// leaving 1021h.
void buildCrcTable(std::uint16_t polynomial) {
  auto table = std::make_unique<std::array<std::uint16_t, 256>>();
  for (unsigned v = 0; v < 256; ++v) {
    std::uint16_t crc = static_cast<std::uint16_t>(v << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ polynomial : crc << 1);
    (*table)[v] = crc;
  }
  gCrcTable = std::move(table);
}

// The baud rate of the port as the kit has it set, for the waits of the block reads.
int portBaud(const XmodemParams& r, int& baud) {
  kit1988::PortOptions options;
  const int st = kit1988::retopa2(r.Port, options);
  // readBytes divides by the rate, so a zero or negative one must not get through.
  baud = options.baud > 0 ? options.baud : 9600;
  return st;
}

// Reads n bytes of a block: what is waiting is taken, then a wait about as long as the
// missing bytes take on the line (one BIOS tick at least, so that a fast line does not use
// up the error allowance without waiting at all).
int readBytes(XmodemParams& r, int baud, std::uint8_t* buf, std::size_t n) {
  std::size_t got = 0;
  for (;;) {
    // The count is not reset here: the header and the body of one attempt draw on the same
    // allowance. From 0 with a limit of 12, the thirteenth pass without a byte ends the read.
    if (r.ErrorCount > r.ErrorLimit) return kXmBlockErrorLimit;
    bool any = false;
    while (got < n) {
      std::uint8_t c = 0;
      std::uint16_t line = 0;
      const int st = kit1988::getChar(r.Port, c, line);
      if (st == kReceiveEmpty) break;
      if (st != 0) return st;
      if ((line & kLineErrors) != 0) return kXmReceiveError;
      buf[got++] = c;
      any = true;
    }
    if (got == n) return 0;
    // A pass that brought at least one byte is free, so a slow but steady sender does not use up
    // the limit.
    if (!any) ++r.ErrorCount;
    const double tenth = baud / 10.0;
    // A character is taken as ten bits, and 20 ticks stand for a second of about 18.2, which
    // leaves a small margin. For 130 missing bytes at 9600 baud, 20 * 130 / 960 is 2.7, so 3 ticks
    // or about 165 ms for some 135 ms of data.
    long ticks = std::lround(20.0 * static_cast<double>(n - got) / tenth);
    if (ticks < 1) ticks = 1;
    dos::delayMs(static_cast<std::uint32_t>(std::lround(ticks * 1000.0 / dos::kTicksPerSecond)));
  }
}

}  // namespace

bool XmodemBlockCheck(const std::uint8_t* Data, std::size_t Size, const XmodemParams& Params,
                      std::uint16_t& Check, std::uint16_t& Result) {
  Result = 0;
  if (Params.CheckType == 0) {
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < Size; ++i) sum = static_cast<std::uint8_t>(sum + Data[i]);
    Check = sum;
    return true;
  }
  if (Params.CheckType > 2) {
    Result = kXmBadCheckType;
    return false;
  }
  // The table must be of this record's type. Switching another record to the other CRC replaces
  // it, and this record then fails here until SetCheckType is called for it again.
  if (!gCrcTable || gCrcTableType != Params.CheckType) {
    Result = kXmNoCrcTable;
    return false;
  }
  // The CRC starts at zero, takes the high bit first and has no final inversion. A single byte 01h
  // of type 1 picks entry 1 and gives 1021h.
  std::uint16_t crc = 0;
  for (std::size_t i = 0; i < Size; ++i)
    crc = static_cast<std::uint16_t>((*gCrcTable)[(Data[i] ^ (crc >> 8)) & 0xFF] ^ (crc << 8));
  Check = crc;
  return true;
}

void ResetXmodemModule() {
  gInitialised = false;
  gCrcTable.reset();
  gCrcTableType = 0;
}

std::uint16_t initxm(int Port, XmodemParams& Params) {
  // The port is tested first, so a refused call leaves the record as it was.
  if (Port < 1 || Port > 4) return kXmBadPort;
  // Everything returns to its default, the check type included, so SetCheckType and changed limits
  // must come after this call.
  Params = XmodemParams{};
  Params.Port = static_cast<std::uint16_t>(Port);
  gInitialised = true;
  return 0;
}

void SetCheckType(std::uint8_t Type, XmodemParams& Params) {
  Params.CheckSize = 2;
  Params.CheckType = Type;
  if (Type == 1) {
    buildCrcTable(0x1021);
    gCrcTableType = 1;
  } else if (Type == 2) {
    buildCrcTable(0x8005);
    gCrcTableType = 2;
  }
}

// Waits for the receiver's start character, then sends each block until it is acknowledged, and
// closes with EOT. The file is opened only after the start character, so a name that cannot be
// opened is reported once a receiver has answered.
std::uint16_t sfilexm(const std::string& FileName, XmodemParams& r, std::uint16_t& Blocks,
                      int SizeCode) {
  drawProgressBar();
  Blocks = 0;
  if (!gInitialised) return kXmNotInitialised;
  const int step = barStep(SizeCode);
  // The start character must fit the record's check: a receiver that asks for the other kind gets
  // kXmBadStart, with no change of mode.
  const std::uint8_t start = r.CheckType != 0 ? static_cast<std::uint8_t>('C') : r.Nak;
  r.ErrorCount = 0;
  for (;;) {
    std::uint8_t c = 0;
    const int st = timedRead(r, {start}, r.FirstTimeout, c);
    if (st == 0) break;
    if (st == kXmTimeout) {
      // timedRead has already counted the time-out; with a limit of 12 the thirteenth gives up.
      if (r.ErrorCount <= r.ErrorLimit) continue;
      return kXmNoStart;
    }
    if (st == kXmUnexpected) return kXmBadStart;
    return static_cast<std::uint16_t>(st);
  }

  dos::File file;
  if (file.open(FileName, dos::OpenMode::Read) != 0) return kXmCannotOpen;
  std::uint16_t result = 0;
  std::uint8_t blockNo = 1;
  std::vector<std::uint8_t> frame;
  std::vector<std::uint8_t> data(r.BlockSize);
  bool done = false;
  while (!done) {
    std::size_t got = 0;
    // A read may bring less than asked for, so it is repeated until the block is full or the file
    // ends. Only the last block can then be short.
    while (got < data.size()) {
      std::size_t n = 0;
      if (file.read(data.data() + got, data.size() - got, n) != 0) {
        file.close();
        return kXmCannotRead;
      }
      if (n == 0) break;
      got += n;
    }
    // Reached for an empty file or one whose length is a multiple of the block size: EOT follows
    // with no empty block.
    if (got == 0) break;
    // The receiver gets whole blocks: 300 bytes go out as three blocks, 384 bytes, the last 84 of
    // them zero.
    for (std::size_t i = got; i < data.size(); ++i) data[i] = 0x00;

    std::uint16_t check = 0;
    std::uint16_t checkResult = 0;
    if (!XmodemBlockCheck(data.data(), data.size(), r, check, checkResult)) {
      file.close();
      return checkResult;
    }
    frame.clear();
    frame.push_back(r.Soh);
    frame.push_back(blockNo);
    frame.push_back(static_cast<std::uint8_t>(255 - blockNo));
    frame.insert(frame.end(), data.begin(), data.end());
    if (r.CheckSize == 2) frame.push_back(static_cast<std::uint8_t>(check >> 8));
    frame.push_back(static_cast<std::uint8_t>(check & 0xFF));

    r.ErrorCount = 0;
    for (;;) {
      kit1988::flushOutput(r.Port);
      unsigned used = 0;
      // The kit may use up what is left of this block's limit, for example 9 when 3 of 12 errors
      // are spent; what it used is added to the count below.
      const unsigned allowance = r.ErrorCount < r.ErrorLimit ? r.ErrorLimit - r.ErrorCount : 0;
      const int put = kit1988::putBlock(r.Port, frame.data(), frame.size(), allowance, used);
      r.ErrorCount = static_cast<std::uint16_t>(r.ErrorCount + used);
      std::uint8_t c = 0;
      int st = put;
      if (st == 0) {
        st = timedRead(r, {r.Ack, r.Nak, r.Can}, r.FirstTimeout, c);
        // Silence is waited out without sending the block again. A NAK, a stray character or a
        // line error goes round the outer loop and repeats the same frame.
        while (st == kXmTimeout && r.ErrorCount <= r.ErrorLimit)
          st = timedRead(r, {r.Ack, r.Nak, r.Can}, r.FirstTimeout, c);
      }
      if (st == 0 && c == r.Ack) break;
      ++r.ErrorCount;
      if (st == 0 && c == r.Can) {
        file.close();
        return kXmSendCancelled;
      }
      if (r.ErrorCount > r.ErrorLimit) {
        file.close();
        return kXmSendErrorLimit;
      }
    }
    ++Blocks;
    blockNo = static_cast<std::uint8_t>(blockNo + 1);
    // The number has already moved on, so with a step of 4 the first mark comes after block 3, and
    // block 255 wraps to 0, which also gives a mark.
    if (blockNo % step == 0) addProgressMark();
    done = got < data.size();
  }

  if (sendControl(r, r.Eot) != 0) {
    result = kXmEotFailed;
  } else {
    // A receiver confirms EOT only after a quiet second (so that line noise is not taken for
    // the end), which is as long as this wait: a time-out waits again, as for the start
    // character and the answers to blocks, while the error count is within the limit.
    std::uint8_t c = 0;
    // ErrorCount is not reset for this wait, so errors from the last block shorten it.
    int st = timedRead(r, {r.Ack}, r.SecondTimeout, c);
    while (st == kXmTimeout && r.ErrorCount <= r.ErrorLimit)
      st = timedRead(r, {r.Ack}, r.SecondTimeout, c);
    if (st == 0) result = r.ErrorCount > r.ErrorLimit ? kXmEndErrorLimit : 0;
    else if (st == kXmTimeout) result = kXmTimeout;
    else result = kXmEotNotAcked;
  }
  // A close error is reported only when the transfer has no earlier failure to report.
  if (file.close() != 0 && result == 0) result = kXmSendCannotClose;
  return result;
}

// Asks for the first block, then takes each one, writes it and acknowledges it until EOT. Failures
// before the file is opened return directly; later ones leave the loop with a result, so that the
// file is abandoned and the sender gets a CAN.
std::uint16_t rfilexm(const std::string& FileName, XmodemParams& r, std::uint8_t& Blocks,
                      int SizeCode) {
  Blocks = 0;
  if (!gInitialised) return kXmNotInitialised;
  int baud = 9600;
  if (const int st = portBaud(r, baud); st != 0) return static_cast<std::uint16_t>(st);
  r.ErrorCount = 0;
  const std::uint8_t start = r.CheckType != 0 ? static_cast<std::uint8_t>('C') : r.Nak;
  std::uint8_t first = 0;
  for (;;) {
    kit1988::flushInput(r.Port);
    sendControl(r, start);
    const int st = timedRead(r, {r.Soh, r.Eot, r.Can}, r.FirstTimeout, first);
    if (st == 0 && first == r.Can) return kXmCancelled;
    if (st == 0) break;
    // Only a time-out counts itself; noise on the line counts as well, so that it cannot
    // hold the receive for ever.
    if (st != kXmTimeout) ++r.ErrorCount;
    if (r.ErrorCount > r.ErrorLimit) return kXmNoBlock;
  }
  // An EOT in place of the first block ends with 0 before the file is opened, so an existing one
  // stays.
  if (first == r.Eot) return 0;

  dos::AtomicFile file;
  if (file.open(FileName) != 0) return kXmCannotCreate;
  drawProgressBar();
  const int step = barStep(SizeCode);
  const std::size_t body = static_cast<std::size_t>(r.BlockSize) + r.CheckSize;
  std::vector<std::uint8_t> buf(body);
  std::uint8_t lastGood = 0;
  int result = 0;
  for (;;) {
    // Repeated blocks count too, and the byte wraps: 256 blocks give 0.
    ++Blocks;
    const std::uint8_t expected = static_cast<std::uint8_t>(lastGood + 1);
    int blockResult = kXmBlockErrorLimit;
    for (int attempt = 1; attempt <= r.ErrorLimit; ++attempt) {
      r.ErrorCount = 0;
      std::uint8_t head[2] = {0, 0};
      // SOH was taken by the timedRead before this, so an attempt begins at the block number.
      int st = readBytes(r, baud, head, 2);
      if (st != 0) {
        blockResult = st;
        break;
      }
      if (head[0] == expected && head[1] == static_cast<std::uint8_t>(255 - expected)) {
        st = readBytes(r, baud, buf.data(), body);
        if (st != 0) {
          blockResult = st;
          break;
        }
        std::uint16_t check = 0;
        std::uint16_t checkResult = 0;
        if (!XmodemBlockCheck(buf.data(), r.BlockSize, r, check, checkResult)) {
          blockResult = checkResult;
          break;
        }
        const std::uint16_t came =
            r.CheckSize == 2 ? static_cast<std::uint16_t>(buf[r.BlockSize] << 8 | buf[r.BlockSize + 1])
                             : buf[r.BlockSize];
        if (came == check) {
          blockResult = 0;
          break;
        }
        // The last attempt reports the mismatch instead of asking once more.
        if (attempt == r.ErrorLimit) {
          blockResult = r.CheckType == 0 ? kXmChecksumMismatch : kXmCrcMismatch;
          break;
        }
      } else if (head[0] == static_cast<std::uint8_t>(expected - 1) &&
                 head[1] == static_cast<std::uint8_t>(255 - head[0])) {
        // The previous number means that the sender missed the ACK. The body is read off the line
        // and dropped, and the ACK below lets the sender move on without its data being written
        // twice.
        readBytes(r, baud, buf.data(), body);
        ++r.ErrorCount;
        blockResult = kXmRepeatedBlock;
        break;
      }
      sendControl(r, r.Nak);
      kit1988::flushInput(r.Port);
      std::uint8_t c = 0;
      // The next attempt expects to start behind an SOH, so anything else here, a time-out
      // included, ends the receive.
      st = timedRead(r, {r.Soh, r.Can}, r.SecondTimeout, c);
      if (st == 0 && c == r.Can) {
        blockResult = kXmCancelled;
        break;
      }
      if (st != 0) {
        blockResult = st;
        break;
      }
      blockResult = kXmBlockErrorLimit;
    }

    if (blockResult == 0) {
      if (const int st = file.write(buf.data(), r.BlockSize); st != 0) {
        file.abandon();
        dos::runtimeError(101);
      }
      lastGood = expected;
    } else if (blockResult != kXmRepeatedBlock) {
      result = blockResult;
      break;
    }
    // Sent after the write, so an acknowledged block has already been handed to the file.
    sendControl(r, r.Ack);
    std::uint8_t c = 0;
    const int st = timedRead(r, {r.Soh, r.Eot, r.Can}, r.FirstTimeout, c);
    if (st == 0 && c == r.Can) {
      result = kXmCancelled;
      break;
    }
    if (st != 0) {
      result = st;
      break;
    }
    // Repeats add no mark. With a step of 4, blocks 4, 8 and so on up to 256, whose number is 0,
    // give 64 marks.
    if (blockResult == 0 && lastGood % step == 0) addProgressMark();
    if (c == r.Eot) {
      // If this ACK cannot be sent, the status makes the transfer a failure and the file is not
      // committed.
      result = sendControl(r, r.Ack);
      break;
    }
  }
  if (result == 0) {
    if (file.commit() != 0) result = kXmCannotClose;
  } else {
    file.abandon();
  }
  if (result != 0) sendControl(r, r.Can);
  return static_cast<std::uint16_t>(result);
}

}  // namespace ma1000
