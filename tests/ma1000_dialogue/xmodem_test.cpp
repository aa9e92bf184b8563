// XMODEM both ways: against the real sx and rx of lrzsz over a pseudo-terminal line with line
// time, and against the simulated programmer for corrupted, refused, repeated and cancelled
// blocks, time-outs and the start characters.
#include "ma1000/xmodem.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "ma1000/ma1000_dialogue.h"
#include "ma1000/ma1000_read_program.h"
#include "platform/serial/kit1988.h"
#include "promcore/globals.h"
#include "promcore/screen_routines.h"
#include "tests/ma1000_dialogue/programmer_fixture.h"

namespace ma1000 {
namespace {

using ma1000_test::Printable;
using promser_test::Bytes;
using promser_test::Pattern;

constexpr char SOH = 0x01;
constexpr char EOT = 0x04;
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;
constexpr char CAN = 0x18;

// CRC-16 with polynomial 1021h, bit by bit, for the fixtures.
std::uint16_t crcOf(const std::string& data) {
  std::uint16_t crc = 0;
  for (unsigned char c : data) {
    crc ^= static_cast<std::uint16_t>(c << 8);
    for (int i = 0; i < 8; ++i) crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                                                      : static_cast<std::uint16_t>(crc << 1);
  }
  return crc;
}

// One block as it goes on the line.
std::string blockFrame(int number, const std::string& data, bool crc) {
  std::string f;
  f += SOH;
  f += static_cast<char>(number & 0xFF);
  f += static_cast<char>(255 - (number & 0xFF));
  f += data;
  if (crc) {
    const std::uint16_t c = crcOf(data);
    f += static_cast<char>(c >> 8);
    f += static_cast<char>(c & 0xFF);
  } else {
    unsigned sum = 0;
    for (unsigned char ch : data) sum += ch;
    f += static_cast<char>(sum & 0xFF);
  }
  return f;
}

std::string chunk(const Bytes& b, std::size_t from) {
  std::string s(128, '\0');
  for (std::size_t i = 0; i < 128 && from + i < b.size(); ++i) s[i] = static_cast<char>(b[from + i]);
  return s;
}

class XmodemTest : public ma1000_test::ProgrammerFixture {
 protected:
  void Open() {
    bool ok = true;
    OpenProgrammerPort(ok);
  }
  std::uint16_t Init(std::uint8_t checkType) {
    const std::uint16_t st = initxm(1, params_);
    if (checkType != 0) SetCheckType(checkType, params_);
    return st;
  }
  XmodemParams params_;
};

TEST_F(XmodemTest, BlockChecksAreTheArithmeticSumAndTheCrc16s) {
  const std::string text = "123456789";
  const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
  struct Case {
    std::uint8_t type;
    std::uint16_t check;
  } cases[] = {{0, 0xDD}, {1, 0x31C3}, {2, 0xFEE8}};
  for (const Case& c : cases) {
    ASSERT_EQ(Init(c.type), 0);
    std::uint16_t check = 0;
    std::uint16_t result = 99;
    EXPECT_TRUE(XmodemBlockCheck(data, text.size(), params_, check, result));
    EXPECT_EQ(check, c.check) << int(c.type);
    EXPECT_EQ(result, 0);
  }
  params_.CheckType = 3;
  std::uint16_t check = 0;
  std::uint16_t result = 0;
  EXPECT_FALSE(XmodemBlockCheck(data, text.size(), params_, check, result));
  EXPECT_EQ(result, kXmBadCheckType);
  ResetXmodemModule();
  params_.CheckType = 1;
  EXPECT_FALSE(XmodemBlockCheck(data, text.size(), params_, check, result));
  EXPECT_EQ(result, kXmNoCrcTable);
}

TEST_F(XmodemTest, SetUpChecksThePortAndTransfersNeedIt) {
  XmodemParams p;
  EXPECT_EQ(initxm(0, p), kXmBadPort);
  EXPECT_EQ(initxm(5, p), kXmBadPort);
  std::uint16_t sent = 7;
  std::uint8_t got = 7;
  EXPECT_EQ(sfilexm("eprom.dat", p, sent, 1), kXmNotInitialised);
  EXPECT_EQ(rfilexm("eprom.dat", p, got, 1), kXmNotInitialised);
  EXPECT_EQ(initxm(4, p), 0);
  EXPECT_EQ(p.Port, 4);
  EXPECT_EQ(p.Ack, 0x06);
  EXPECT_EQ(p.Nak, 0x15);
  EXPECT_EQ(p.Soh, 0x01);
  EXPECT_EQ(p.Eot, 0x04);
  EXPECT_EQ(p.Can, 0x18);
  EXPECT_EQ(p.FirstTimeout, 10);
  EXPECT_EQ(p.SecondTimeout, 1);
  EXPECT_EQ(p.ErrorLimit, 12);
  EXPECT_EQ(p.BlockSize, 128);
  EXPECT_EQ(p.CheckSize, 1);
  EXPECT_EQ(p.CheckType, 0);
}

// ---- against the simulator: sending ("W") -------------------------------------------------

TEST_F(XmodemTest, SendsA32KFileAs256BlocksWithEitherCheck) {
  for (bool receiverChecksum : {false, true}) {
    sim::Programmer& device = UseSimulator();
    device.faults().receiveWithCrc = !receiverChecksum;
    const Bytes file = Pattern(32768, receiverChecksum ? 7 : 8);
    WriteFile("tempy", file);
    Open();
    bool ok = true;
    SendProgrammerCommand("W", ok);
    // The set-up starts a fresh record (checksum) and follows the receiver's first character.
    promcore::ClearScreen();
    XmodemSendSetup(params_);
    EXPECT_EQ(params_.CheckType, receiverChecksum ? 0 : 1);
    EXPECT_EQ(params_.CheckSize, receiverChecksum ? 1 : 2);
    EXPECT_EQ(WindowRow(1).substr(0, 25), receiverChecksum ? std::string(25, ' ') : "CRC checking is installed");
    XmodemSendFile(ok, params_, "tempy", 1);
    CloseProgrammerPort();
    EXPECT_TRUE(ok);
    EXPECT_EQ(device.blocksReceived(), 256);
    EXPECT_TRUE(device.transferDone());
    EXPECT_TRUE(std::equal(file.begin(), file.end(), device.buffer().begin()));
    // The bar is full and its scale below it.
    EXPECT_EQ(WindowText(8, 16, 64), std::string(64, '\xDB'));
    EXPECT_EQ(WindowText(8, 17, 66), "0%" + std::string(60, ' ') + "100%");
  }
}

TEST_F(XmodemTest, SendBlockNumbersWrapAndAShortLastBlockIsPaddedWithZeros) {
  sim::Programmer& device = UseSimulator(65536);
  device.faults().receiveWithCrc = true;
  const Bytes file = Pattern(256 * 128 + 100, 9);  // 257 blocks, the last one short
  WriteFile("part.bin", file);
  Open();
  bool ok = true;
  SendProgrammerCommand("W", ok);
  Init(0);
  XmodemSendSetup(params_);
  device.clearLog();
  std::uint16_t blocks = 0;
  EXPECT_EQ(sfilexm("part.bin", params_, blocks, 1), 0);
  CloseProgrammerPort();
  EXPECT_EQ(blocks, 257);
  const std::string sent = device.pcBytes();
  // Block 256 goes as number 0, block 257 as 1.
  const std::size_t frame = 133;
  ASSERT_EQ(sent.size(), 257 * frame + 1) << Printable(sent.substr(0, 40));
  EXPECT_EQ(sent.substr(255 * frame, 3), std::string("\x01\x00\xFF", 3));
  EXPECT_EQ(sent.substr(256 * frame, 3), std::string("\x01\x01\xFE", 3));
  EXPECT_EQ(sent.substr(256 * frame, frame), blockFrame(1, chunk(file, 256 * 128), true));
  EXPECT_EQ(sent.back(), EOT);
  for (std::size_t i = 100; i < 128; ++i) EXPECT_EQ(device.buffer()[256 * 128 + i], 0x00);
}

TEST_F(XmodemTest, RefusedBlockIsSentAgainUntilTheErrorLimit) {
  struct Case {
    int nakTimes;
    std::uint16_t result;
    std::size_t sendsOfBlock2;
  } cases[] = {{1, 0, 2}, {12, 0, 13}, {1000, kXmSendErrorLimit, 13}};
  for (const Case& c : cases) {
    sim::Programmer& device = UseSimulator();
    device.faults().nakBlock = 2;
    device.faults().nakTimes = c.nakTimes;
    WriteFile("tempy", Pattern(4 * 128, 3));
    Open();
    bool ok = true;
    SendProgrammerCommand("W", ok);
    Init(1);
    XmodemSendSetup(params_);
    device.clearLog();
    std::uint16_t blocks = 0;
    EXPECT_EQ(sfilexm("tempy", params_, blocks, 1), c.result) << c.nakTimes;
    CloseProgrammerPort();
    const std::string sent = device.pcBytes();
    const std::string header2("\x01\x02\xFD", 3);
    std::size_t n = 0;
    for (std::size_t at = sent.find(header2); at != std::string::npos; at = sent.find(header2, at + 1)) ++n;
    EXPECT_EQ(n, c.sendsOfBlock2) << c.nakTimes;
    EXPECT_EQ(blocks, c.result == 0 ? 4 : 1);
  }
}

TEST_F(XmodemTest, ReceiverCancelEndsTheSendWith68AndErrorsAreShown) {
  sim::Programmer& device = UseSimulator();
  device.faults().cancelBlock = 3;
  WriteFile("tempy", Pattern(8 * 128, 4));
  Open();
  bool ok = true;
  SendProgrammerCommand("W", ok);
  Init(1);
  XmodemSendSetup(params_);
  XmodemSendFile(ok, params_, "tempy", 1);
  CloseProgrammerPort();
  EXPECT_FALSE(ok);
  EXPECT_TRUE(OnScreen("Error in sfilexm check = 68")) << ScreenDump();
}

TEST_F(XmodemTest, SendStartFailures) {
  // Silence: 13 waits of 10 s for the start character.
  {
    harness::PtyPair& port = UseBarePort();
    serving_.waitUs = 0;
    WriteFile("tempy", Pattern(128, 1));
    Open();
    Init(0);
    const std::uint64_t before = serving_.monotonicMs();
    std::uint16_t blocks = 0;
    EXPECT_EQ(sfilexm("tempy", params_, blocks, 1), kXmNoStart);
    const std::uint64_t waited = serving_.monotonicMs() - before;
    EXPECT_GE(waited, 13u * 10000u);
    EXPECT_LE(waited, 13u * 11000u);
    CloseProgrammerPort();
    EXPECT_EQ(port.read(100, 20), "");
  }
  // A receiver that starts with "C" while the record asks for the checksum.
  {
    harness::PtyPair& port = UseBarePort();
    Open();
    Init(0);
    port.write("C");
    std::uint16_t blocks = 0;
    EXPECT_EQ(sfilexm("tempy", params_, blocks, 1), kXmBadStart);
    CloseProgrammerPort();
  }
  // A missing file is found after the start character.
  {
    harness::PtyPair& port = UseBarePort();
    Open();
    Init(0);
    port.write(std::string(1, NAK));
    std::uint16_t blocks = 0;
    EXPECT_EQ(sfilexm("missing.bin", params_, blocks, 1), kXmCannotOpen);
    CloseProgrammerPort();
  }
}

TEST_F(XmodemTest, TimeOutsRunOverMidnight) {
  UseBarePort();
  serving_.waitUs = 0;
  serving_.setStart(dos::DateTime{2000, 1, 1, 6, 23, 59, 55, 0});
  WriteFile("tempy", Pattern(128, 1));
  Open();
  Init(0);
  std::uint16_t blocks = 0;
  EXPECT_EQ(sfilexm("tempy", params_, blocks, 1), kXmNoStart);
  EXPECT_GE(serving_.monotonicMs(), 13u * 10000u);
  EXPECT_LE(serving_.monotonicMs(), 13u * 11000u);
  CloseProgrammerPort();
}

TEST_F(XmodemTest, EndOfTransferNotAcknowledged) {
  harness::PtyPair& port = UseBarePort();
  serving_.waitUs = 0;
  WriteFile("tempy", Pattern(128, 1));
  Open();
  Init(0);
  // The start, an ACK for the block, then a NAK for the EOT.
  port.write(std::string(1, NAK));
  std::uint16_t blocks = 0;
  std::thread answer([&port] {
    const std::string block = port.read(132, 2000);
    port.write(std::string(1, ACK));
    const std::string eot = port.read(1, 2000);
    port.write(std::string(1, NAK));
  });
  // The answers come on another thread: give them real time.
  serving_.waitUs = 2000;
  const std::uint16_t result = sfilexm("tempy", params_, blocks, 1);
  answer.join();
  CloseProgrammerPort();
  EXPECT_EQ(result, kXmEotNotAcked);
  EXPECT_EQ(blocks, 1);
}

TEST_F(XmodemTest, AnswerToTheEndOfTransferIsAwaitedWithinTheErrorLimit) {
  {
    // Every answer comes 1.5 s late: past the second time-out, the EOT's ACK still counts.
    sim::Programmer& device = UseSimulator();
    device.faults().xmodemDelayMs = 1500;
    WriteFile("tempy", Pattern(128, 5));
    Open();
    bool ok = true;
    SendProgrammerCommand("W", ok);
    Init(1);
    XmodemSendSetup(params_);
    std::uint16_t blocks = 0;
    EXPECT_EQ(sfilexm("tempy", params_, blocks, 1), 0);
    CloseProgrammerPort();
    EXPECT_EQ(blocks, 1);
    EXPECT_TRUE(device.transferDone());
  }
  {
    // No answer at all: one wait of the second time-out per error, 13 in all, then 10.
    harness::PtyPair& port = UseBarePort();
    serving_.waitUs = 0;
    WriteFile("tempy", Pattern(128, 1));
    Open();
    Init(0);
    port.write(std::string(1, NAK) + std::string(1, ACK));  // the start and the block's ACK
    const std::uint64_t before = serving_.monotonicMs();
    std::uint16_t blocks = 0;
    EXPECT_EQ(sfilexm("tempy", params_, blocks, 1), kXmTimeout);
    const std::uint64_t waited = serving_.monotonicMs() - before;
    CloseProgrammerPort();
    EXPECT_EQ(blocks, 1);
    EXPECT_GE(waited, 13u * 1000u);
    EXPECT_LE(waited, 13u * 2000u + 1000u);
    // The block and one EOT, not sent again.
    const std::string sent = port.read(1000, 50);
    EXPECT_EQ(sent.size(), 133u) << Printable(sent);
    EXPECT_EQ(sent.back(), EOT);
  }
}

// ---- against the simulator: receiving ("R") -----------------------------------------------

class XmodemReceiveTest : public XmodemTest {
 protected:
  // The programmer's buffer holds `content` at 0; "R" sends it, received into `name`.
  std::uint16_t Receive(sim::Programmer& device, const Bytes& content, std::uint8_t checkType,
                        const std::string& name = "eprom.dat") {
    std::copy(content.begin(), content.end(), device.buffer().begin());
    Open();
    bool ok = true;
    std::string reply;
    SendProgrammerCommand("I5", ok);
    SendProgrammerCommand(content.size() == 65536 ? "FFFF" : "7FFF", ok);
    AwaitProgrammerReply(ok, reply, 800);
    SendProgrammerCommand("R", ok);
    EXPECT_TRUE(ok);
    XmodemReceiveSetup(params_);
    if (checkType != 0) SetCheckType(checkType, params_);
    device.clearLog();
    const std::uint16_t result = rfilexm(name, params_, blocks_, 1);
    CloseProgrammerPort();
    sim_->pump(serving_.monotonicMs(), 2000);  // what the PC sent last
    return result;
  }
  std::uint8_t blocks_ = 0;
};

TEST_F(XmodemReceiveTest, Receives32KWithEitherCheck) {
  for (std::uint8_t type : {0, 1}) {
    sim::Programmer& device = UseSimulator();
    const Bytes content = Pattern(32768, 20 + type);
    EXPECT_EQ(Receive(device, content, type), 0);
    EXPECT_EQ(ReadFile("eprom.dat"), content);
    EXPECT_EQ(blocks_, 0);  // 256 blocks handled, counted in 8 bits
    EXPECT_EQ(device.blocksSent(), 256);
    const std::string sent = device.pcBytes();
    EXPECT_EQ(sent.front(), type == 0 ? NAK : 'C');
    EXPECT_EQ(sent.substr(sent.size() - 2), std::string(2, ACK));  // the last block, then EOT
    EXPECT_EQ(WindowText(8, 16, 64), std::string(64, '\xDB'));
  }
}

TEST_F(XmodemReceiveTest, CorruptedBlockIsRefusedAndTakenAgain) {
  for (std::uint8_t type : {0, 1}) {
    sim::Programmer& device = UseSimulator();
    device.faults().corruptBlock = 2;
    device.faults().corruptTimes = 2;
    const Bytes content = Pattern(32768, 30 + type);
    EXPECT_EQ(Receive(device, content, type), 0);
    EXPECT_EQ(ReadFile("eprom.dat"), content);
    const std::string sent = device.pcBytes();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), NAK), type == 0 ? 3 : 2) << Printable(sent.substr(0, 10));
  }
}

TEST_F(XmodemReceiveTest, BlockCorruptedOnEveryTryFailsWithItsCheckAndCancels) {
  struct Case {
    std::uint8_t type;
    std::uint16_t result;
  } cases[] = {{0, kXmChecksumMismatch}, {1, kXmCrcMismatch}};
  for (const Case& c : cases) {
    const Bytes before = Pattern(32768, 1);
    WriteFile("eprom.dat", before);
    sim::Programmer& device = UseSimulator();
    device.faults().corruptBlock = 3;
    device.faults().corruptTimes = 1000;
    EXPECT_EQ(Receive(device, Pattern(32768, 2), c.type), c.result);
    const std::string sent = device.pcBytes();
    EXPECT_EQ(sent.back(), CAN);
    // 11 refusals, the 12th try is final.
    const std::size_t naks = static_cast<std::size_t>(std::count(sent.begin(), sent.end(), NAK));
    EXPECT_EQ(naks, c.type == 0 ? 12u : 11u);
    // The data file is as it was, and nothing else is left behind.
    EXPECT_EQ(ReadFile("eprom.dat"), before);
    EXPECT_EQ(Files(), std::vector<std::string>{"eprom.dat"});
  }
}

TEST_F(XmodemReceiveTest, BlockAfterARefusalLaterThanTheSecondTimeOutEndsTheTransfer) {
  const Bytes before = Pattern(32768, 8);
  WriteFile("eprom.dat", before);
  sim::Programmer& device = UseSimulator();
  device.faults().corruptBlock = 2;
  device.faults().corruptTimes = 1;
  device.faults().xmodemDelayMs = 2500;  // every block comes 2.5 s after its request
  EXPECT_EQ(Receive(device, Pattern(32768, 9), 1), kXmTimeout);
  EXPECT_EQ(device.pcBytes().back(), CAN);
  EXPECT_EQ(ReadFile("eprom.dat"), before);
}

TEST_F(XmodemReceiveTest, RepeatedBlockIsAcknowledgedAndNotWrittenTwice) {
  sim::Programmer& device = UseSimulator();
  device.faults().repeatBlock = 5;
  const Bytes content = Pattern(32768, 40);
  EXPECT_EQ(Receive(device, content, 1), 0);
  EXPECT_EQ(ReadFile("eprom.dat"), content);
  EXPECT_TRUE(device.transferDone());
}

TEST_F(XmodemReceiveTest, SenderCancelEndsWith67AndKeepsTheOldFile) {
  const Bytes before = Pattern(32768, 5);
  WriteFile("eprom.dat", before);
  sim::Programmer& device = UseSimulator();
  device.faults().cancelBlock = 4;
  EXPECT_EQ(Receive(device, Pattern(32768, 6), 1), kXmCancelled);
  EXPECT_EQ(ReadFile("eprom.dat"), before);
  EXPECT_EQ(Files(), std::vector<std::string>{"eprom.dat"});
}

TEST_F(XmodemReceiveTest, NoBlockWithinTheErrorLimitAndAnEmptyTransfer) {
  {
    harness::PtyPair& port = UseBarePort();
    serving_.waitUs = 0;
    Open();
    Init(1);
    std::uint8_t blocks = 0;
    EXPECT_EQ(rfilexm("eprom.dat", params_, blocks, 1), kXmNoBlock);
    CloseProgrammerPort();
    // One start character for each wait of 10 s, 13 in all; no file.
    const std::string sent = port.read(1000, 50);
    EXPECT_EQ(sent, std::string(13, 'C'));
    EXPECT_FALSE(Exists("eprom.dat"));
  }
  {
    // The sender has nothing: EOT answers the start character.
    harness::PtyPair& port = UseBarePort();
    serving_.waitUs = 2000;
    Open();
    Init(0);
    std::thread sender([&port] {
      port.read(1, 2000);
      port.write(std::string(1, EOT));
    });
    std::uint8_t blocks = 0;
    EXPECT_EQ(rfilexm("eprom.dat", params_, blocks, 1), 0);
    sender.join();
    CloseProgrammerPort();
    EXPECT_FALSE(Exists("eprom.dat"));
  }
}

// ---- against the real sx and rx of lrzsz ----------------------------------------------------

// A serial line to a peer program: what the PC side writes comes out of the peer's pty a few
// milliseconds later, and what the peer writes to its standard output (a pipe) comes out of
// the PC side's pty as late, in order, as on a real line where a character is on the wire for
// a while. lrzsz empties its terminal's input right after each answer it sends, and both its
// queues when it ends; a link with no line time, or the peer's output waiting in its own pty,
// would lose bytes there that no serial line loses.
class DelayLine {
 public:
  explicit DelayLine(std::chrono::milliseconds delay) : delay_(delay) {
    if (::pipe2(peerOut_, O_CLOEXEC) != 0) peerOut_[0] = peerOut_[1] = -1;
    if (ok()) relay_ = std::thread([this] { Run(); });
  }
  ~DelayLine() {
    stop_ = true;
    if (relay_.joinable()) relay_.join();
    for (int fd : peerOut_)
      if (fd >= 0) ::close(fd);
  }
  DelayLine(const DelayLine&) = delete;
  DelayLine& operator=(const DelayLine&) = delete;

  bool ok() const { return a_.ok() && b_.ok() && peerOut_[0] >= 0; }
  std::string error() const { return !a_.ok() ? a_.error() : !b_.ok() ? b_.error() : "pipe failed"; }
  // The PC side's device.
  const std::string& pathA() const { return a_.slavePath(); }
  // The peer's terminal (its standard input) and its standard output.
  const std::string& pathB() const { return b_.slavePath(); }
  int peerOutput() const { return peerOut_[1]; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Chunk {
    Clock::time_point due;
    std::string bytes;
  };
  void Run() {
    std::deque<Chunk> toB, toA;
    while (!stop_) {
      const Clock::time_point now = Clock::now();
      Deliver(toB, b_.masterFd(), now);
      Deliver(toA, a_.masterFd(), now);
      int waitMs = 5;
      for (const auto* q : {&toB, &toA})
        if (!q->empty()) {
          const auto left = std::chrono::ceil<std::chrono::milliseconds>(q->front().due - now);
          waitMs = std::clamp(static_cast<int>(left.count()), 0, waitMs);
        }
      pollfd p[3] = {{a_.masterFd(), POLLIN, 0}, {b_.masterFd(), POLLIN, 0}, {peerOut_[0], POLLIN, 0}};
      if (::poll(p, 3, waitMs) <= 0) continue;
      Take(p[0], toB);
      Take(p[1], toA);
      Take(p[2], toA);
    }
  }
  void Take(const pollfd& p, std::deque<Chunk>& queue) {
    if ((p.revents & POLLIN) == 0) return;
    char buf[4096];
    const ssize_t n = ::read(p.fd, buf, sizeof buf);
    if (n > 0) queue.push_back({Clock::now() + delay_, std::string(buf, static_cast<std::size_t>(n))});
  }
  static void Deliver(std::deque<Chunk>& queue, int fd, Clock::time_point now) {
    while (!queue.empty() && queue.front().due <= now) {
      harness::writeAll(fd, queue.front().bytes);
      queue.pop_front();
    }
  }

  harness::PtyPair a_;
  harness::PtyPair b_;
  int peerOut_[2] = {-1, -1};
  std::chrono::milliseconds delay_;
  std::atomic<bool> stop_{false};
  std::thread relay_;
};

class LrzszTest : public XmodemTest {
 protected:
  void SetUp() override {
    XmodemTest::SetUp();
    if (::access("/usr/bin/sx", X_OK) != 0 || ::access("/usr/bin/rx", X_OK) != 0)
      GTEST_SKIP() << "lrzsz (sx, rx) not installed";
    line_ = std::make_unique<DelayLine>(std::chrono::milliseconds(3));
    if (!line_->ok()) GTEST_SKIP() << line_->error();
    ::setenv("DOS_COM1", line_->pathA().c_str(), 1);
    dos::setClock(&system_);
  }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    line_.reset();
    XmodemTest::TearDown();
  }
  // Runs sx or rx in drive C:'s directory on the other end of the line.
  void Start(const std::string& command) {
    const std::string line = "cd '" + dir_ + "' && exec " + command + " <'" + line_->pathB() + "' 2>/dev/null";
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(line_->peerOutput(), 1);
      ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  // Ends the peer at once, before it can send anything more.
  void Kill() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::unique_ptr<DelayLine> line_;
  dos::SystemClock system_;
  pid_t pid_ = -1;
};

TEST_F(LrzszTest, ReceivesWhatSxSends) {
  for (std::uint8_t type : {0, 1}) {
    const Bytes content = Pattern(32768, 50 + type);
    WriteFile("out.bin", content);
    Open();
    Init(type);
    Start("sx -X out.bin");
    std::uint8_t blocks = 0;
    EXPECT_EQ(rfilexm("in.bin", params_, blocks, 1), 0) << int(type);
    CloseProgrammerPort();
    EXPECT_EQ(Wait(), 0);
    EXPECT_EQ(ReadFile("in.bin"), content) << int(type);
    std::remove(Host("in.bin").c_str());
  }
}

TEST_F(LrzszTest, RxTakesWhatIsSent) {
  struct Case {
    std::uint8_t type;
    const char* command;
    std::size_t size;
  } cases[] = {{0, "rx -X got.bin", 32768}, {1, "rx -X -c got.bin", 32768}, {1, "rx -X -c got.bin", 1000}};
  for (const Case& c : cases) {
    const Bytes content = Pattern(c.size, 60);
    WriteFile("send.bin", content);
    Open();
    Init(c.type);
    Start(c.command);
    std::uint16_t blocks = 0;
    EXPECT_EQ(sfilexm("send.bin", params_, blocks, 1), 0) << c.command;
    CloseProgrammerPort();
    EXPECT_EQ(Wait(), 0);
    Bytes expected = content;
    expected.resize((c.size + 127) / 128 * 128, 0x00);
    const Bytes got = ReadFile("got.bin");
    EXPECT_EQ(got.size(), expected.size()) << c.command;
    EXPECT_TRUE(got == expected) << c.command;
    EXPECT_EQ(blocks, expected.size() / 128);
    std::remove(Host("got.bin").c_str());
  }
}

TEST_F(LrzszTest, SetUpAfterTheReceiverStartedAgreesOnItsCheck) {
  // As the programming sends: the receiver is started first ("W"), then the set-up takes its
  // first start character and the record follows it, whatever check the record had before.
  // The send then waits for the receiver's next start character. rx sends that one only 13 s
  // later; a receiver of the same kind started afresh sends its first at once, and the sender
  // cannot tell the two apart: the receiver that answered the set-up ends without a word and
  // another one takes the send (the send's own wait for a late receiver is timed elsewhere).
  struct Case {
    std::uint8_t recordType;
    const char* command;
    std::uint8_t agreedType;
  } cases[] = {{0, "rx -X -c got.bin", 1}, {1, "rx -X got.bin", 0}};
  for (const Case& c : cases) {
    const Bytes content = Pattern(32768, 61);
    WriteFile("send.bin", content);
    Open();
    Init(c.recordType);
    Start(c.command);
    const auto started = std::chrono::steady_clock::now();
    XmodemSendSetup(params_);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.command;
    EXPECT_EQ(params_.CheckType, c.agreedType) << c.command;
    Kill();
    Start(c.command);
    std::uint16_t blocks = 0;
    EXPECT_EQ(sfilexm("send.bin", params_, blocks, 1), 0) << c.command;
    CloseProgrammerPort();
    EXPECT_EQ(Wait(), 0) << c.command;
    EXPECT_TRUE(ReadFile("got.bin") == content) << c.command;
    std::remove(Host("got.bin").c_str());
  }
}

}  // namespace
}  // namespace ma1000
