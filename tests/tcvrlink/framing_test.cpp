// The serial port and the framing layer against a bare pty whose other end the test works
// byte by byte, on a virtual clock.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "link_fixture.h"
#include "tcvrlink/packetlink.h"
#include "tests/harness/pty_pair.h"
#include "tests/support/thread_cpu.h"

namespace {

using Bytes = std::string;

// Fixture for the tests that need a working line. Each test builds its own PacketLink after the
// fixture is complete, because the port is opened in the link's constructor from DOS_COM1 and
// needs the pty to be there already.
class FramingTest : public ::testing::Test {
 protected:
  // com1 takes its value from pty, so pty must stay declared before com1: members are initialised
  // in declaration order, whatever the initialiser list says.
  FramingTest() : com1("DOS_COM1", pty.slavePath().c_str()) {}

  // Bytes the link put on the line so far.
  std::string line() { return pty.read(4096, 20); }

  linktest::PumpClock clock;
  linktest::RecordingUi ui;
  harness::PtyPair pty;
  linktest::ScopedEnv com1;
};

// A frame is length, identifier, payload and checksum. The length counts the identifier and the
// payload but not the checksum, and the checksum brings the sum of the whole frame to 0 modulo
// 256: 01h + 33h + CCh = 100h.
TEST_F(FramingTest, SendingHelloPutsItsThreeBytesOnTheLine) {
  PacketLink link;
  PacketBuffer p;
  p.id = pkHello;
  const std::uint64_t before = clock.elapsedMs();
  EXPECT_EQ(link.sendPacket(p), 0);
  EXPECT_EQ(line(), Bytes("\x01\x33\xCC", 3));
  EXPECT_EQ(link.outputPackets, 1);
  // sendPacket fills in length and checksum in the caller's record; the test set only the
  // identifier.
  EXPECT_EQ(p.length, 1);
  EXPECT_EQ(p.checksum, 0xCC);
  // 50 ms before every byte.
  EXPECT_GE(clock.elapsedMs() - before, 150u);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(FramingTest, SendingDiscardsWhatWasStillReceived) {
  PacketLink link;
  // The tail of an earlier reply is waiting at the port.
  ASSERT_TRUE(pty.write(Bytes("\x07\x07\x07", 3)));
  // Bytes written at one end of a pty need not be readable at the other at once. FIONREAD is asked
  // for up to about a tenth of a second until all three have arrived; otherwise the send could
  // discard nothing and the tail would turn up afterwards.
  int waiting = 0;
  for (int i = 0; i < 1000 && waiting < 3; ++i) {
    if (::ioctl(pty.slaveFd(), FIONREAD, &waiting) != 0) break;
    if (waiting < 3) ::usleep(100);
  }
  ASSERT_EQ(waiting, 3);
  PacketBuffer p;
  p.id = pkAck;
  link.sendPacket(p);
  // A surviving byte of the tail would come back as 07h; FFh without one is the time-out.
  EXPECT_EQ(link.readByte(1), 0xFF);
  // The discarding ends with the send: a reply that comes later is still received whole.
  ASSERT_TRUE(pty.write(Bytes("\x01\x4D\xB2", 3)));
  EXPECT_EQ(link.receivePacket(p, 10), replyEnd);
}

TEST_F(FramingTest, UnknownIdentifierIsReportedAndSentWithLengthZero) {
  PacketLink link;
  PacketBuffer p;
  p.id = 70;
  link.sendPacket(p);
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"Command pkt code 70 not recognised."});
  EXPECT_EQ(ui.boxes[0].options, mfError | mfOKButton);
  // The identifier still goes out, and the checksum covers it: 00h + 46h + BAh = 100h. The
  // explicit count 3 is needed because the literal starts with a NUL, which would otherwise give
  // an empty string.
  EXPECT_EQ(line(), Bytes("\x00\x46\xBA", 3));
}

// One reception: the bytes the far end sends and everything the link is expected to do about them.
struct Reception {
  const char* name;
  Bytes wire;
  std::int16_t replyClass;
  // A frame that is accepted counts as input, even one that reports an error; one that is damaged,
  // cut short or absent counts as a retry instead.
  std::int32_t input, retry;
  std::vector<std::string> boxes;
  Bytes answer;  // what the link puts on the line in reply
};

// Only the replyData rows expect an answer on the line. In the last row the length 3 promises an
// identifier and two payload bytes, so 69h is taken as payload and nothing is left for the
// checksum.
TEST_F(FramingTest, RepliesAndTheirClasses) {
  const Reception cases[] = {
      {"ack ends the exchange", Bytes("\x01\x4D\xB2", 3), replyEnd, 1, 0, {}, ""},
      {"bad checksum", Bytes("\x01\x4D\xB3", 3), replyNothing, 0, 1, {}, ""},
      {"end packet 78 with payload", Bytes("\x03\x4E\x12\x34\x69", 5), replyEnd, 1, 0, {}, ""},
      {"end packets 76 and 79", Bytes("\x01\x4C\xB3", 3), replyEnd, 1, 0, {}, ""},
      {"data packet is acknowledged", Bytes("\x02\x16\x05\xE3", 4), replyData, 1, 0, {}, Bytes("\x01\x4D\xB2", 3)},
      {"type reply is acknowledged", Bytes("\x02\x11\x01\xEC", 4), replyData, 1, 0, {}, Bytes("\x01\x4D\xB2", 3)},
      {"unexpected identifier", Bytes("\x01\x47\xB8", 3), replyEnd, 1, 0, {"Received unexpected packet ID 71"}, ""},
      {"error 70", Bytes("\x01\x46\xB9", 3), replyError, 1, 0, {"Transceiver could not complete operation."}, ""},
      {"error 72", Bytes("\x01\x48\xB7", 3), replyError, 1, 0, {"Serial communication error."}, ""},
      {"error 73", Bytes("\x01\x49\xB6", 3), replyError, 1, 0, {"Command not recognised by transceiver."}, ""},
      {"error 74", Bytes("\x01\x4A\xB5", 3), replyError, 1, 0, {"Invalid instance."}, ""},
      {"error 75", Bytes("\x01\x4B\xB4", 3), replyError, 1, 0, {"Transceiver memory full."}, ""},
      {"nothing at all", Bytes(), replyNothing, 0, 1, {}, ""},
      {"length byte FFh counts as nothing", Bytes("\xFF", 1), replyNothing, 0, 1, {}, ""},
      {"identifier missing", Bytes("\x01", 1), replyNothing, 0, 1, {}, ""},
      {"a payload byte missing", Bytes("\x03\x4E\x12\x69", 4), replyNothing, 0, 1, {}, ""},
  };
  for (const Reception& c : cases) {
    // A new link for each case starts the packet counters from zero; the boxes and the line belong
    // to the fixture and are emptied by hand.
    PacketLink link;
    ui.boxes.clear();
    line();
    ASSERT_TRUE(pty.write(c.wire)) << c.name;
    PacketBuffer p;
    EXPECT_EQ(link.receivePacket(p, 10), c.replyClass) << c.name;
    EXPECT_EQ(link.inputPackets, c.input) << c.name;
    EXPECT_EQ(link.retryPackets, c.retry) << c.name;
    EXPECT_EQ(ui.texts(), c.boxes) << c.name;
    for (const linktest::Box& b : ui.boxes) EXPECT_EQ(b.options, mfError | mfOKButton) << c.name;
    EXPECT_EQ(line(), c.answer) << c.name;
  }
}

// The length 4 covers the identifier and three payload bytes, so receivedPayload() is one less
// than p.length. The bytes add up to 300h, whose low byte is 0.
TEST_F(FramingTest, ReceivedFrameLandsInTheRecord) {
  PacketLink link;
  ASSERT_TRUE(pty.write(Bytes("\x04\x16\xAA\xBB\xCC\xB5", 6)));
  PacketBuffer p;
  EXPECT_EQ(link.receivePacket(p, 10), replyData);
  EXPECT_EQ(p.length, 4);
  EXPECT_EQ(p.id, 22);
  EXPECT_EQ(p.payload[0], 0xAA);
  EXPECT_EQ(p.payload[1], 0xBB);
  EXPECT_EQ(p.payload[2], 0xCC);
  EXPECT_EQ(p.checksum, 0xB5);
  EXPECT_EQ(link.receivedPayload(), 3u);
}

TEST_F(FramingTest, ReadByteTimesOutJustAfterItsTime) {
  PacketLink link;
  const std::uint64_t before = clock.elapsedMs();
  // The time-out is given in tenths of a second, so 10 is one second.
  EXPECT_EQ(link.readByte(10), 0xFF);
  const std::uint64_t waited = clock.elapsedMs() - before;
  // Elapsed hundredths above 100 on a tick count of 18.2 Hz: a little more than a second.
  EXPECT_GT(waited, 1000u);
  EXPECT_LT(waited, 1100u);
  // Running out of time is an ordinary result and shows no box, unlike a read error.
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(FramingTest, ReadByteAcrossMidnight) {
  // Starts within the last second of the day, so a wait of more than a second ends after midnight,
  // where the tick count has begun again. The link is built after this clock, and the wait is
  // measured on it.
  linktest::PumpClock late(dos::DateTime{2000, 1, 1, 1, 23, 59, 59, 60});
  PacketLink link;
  const std::uint64_t before = late.elapsedMs();
  EXPECT_EQ(link.readByte(10), 0xFF);
  const std::uint64_t waited = late.elapsedMs() - before;
  // The BIOS day has 1,573,040 ticks, a little less than the clock's: the wait may come out
  // a tick or two longer, never shorter.
  EXPECT_GT(waited, 1000u);
  EXPECT_LT(waited, 1300u);
}

TEST_F(FramingTest, ReadByteGivesFFhAsAnyOtherByte) {
  PacketLink link;
  ASSERT_TRUE(pty.write(Bytes("\xFF\x00", 2)));
  EXPECT_EQ(link.readByte(10), 0xFF);
  // The return value alone cannot tell a received FFh from a time-out. Getting 00h next shows that
  // the first read really took the FFh off the line.
  EXPECT_EQ(link.readByte(10), 0x00);
}

TEST_F(FramingTest, ReadByteWithoutTimeOutEndsAtAKeyAndLeavesIt) {
  PacketLink link;
  int polls = 0;
  // With a time-out of 0 only a byte or a key ends the wait. The key is reported from the 50th
  // look on, and the count of exactly 50 shows that the read stops at the first look that finds
  // one.
  ui.peekKey = [&](ushort&) { return ++polls >= 50; };
  EXPECT_EQ(link.readByte(0), 0xFF);
  EXPECT_EQ(polls, 50);
}

TEST(SerialPortErrors, PortThatCannotOpenIsReportedAndEveryUseAfterwards) {
  linktest::PumpClock clock;
  linktest::RecordingUi ui;
  linktest::ScopedEnv com1("DOS_COM1", "/nonexistent/tty-for-km");
  // The constructor opens the port and reports the failure itself, so the recording ui and the
  // variable must be in place first. The link remains usable as an object, and each later use
  // reports error 3.
  PacketLink link;
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"Could not open Serial Port. Error 60 - COM1 "
                                                  "(/nonexistent/tty-for-km): the device does not exist."});
  EXPECT_EQ(ui.boxes[0].options, mfError);  // no buttons: closed with Esc
  ui.boxes.clear();
  EXPECT_EQ(link.writeByte(0x33), 3);
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"Serial Comms write error 3"});
  ui.boxes.clear();
  // FFh is also what a time-out returns; here the box tells the two apart.
  EXPECT_EQ(link.readByte(5), 0xFF);
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"Serial Comms read error 3"});
  EXPECT_EQ(ui.boxes[0].options, mfError);
}

TEST(SerialPortErrors, TheDeviceIsNamedInTheScreensCharacterSet) {
  linktest::PumpClock clock;
  linktest::RecordingUi ui;
  // The two UTF-8 bytes C3h BCh are expected as the single byte 81h, the u umlaut of code page
  // 437. The letter r after each escape is no hex digit, so it ends the escape.
  linktest::ScopedEnv com1("DOS_COM1", "/nonexistent/f\xC3\xBCr-km");  // UTF-8 u umlaut
  PacketLink link;
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"Could not open Serial Port. Error 60 - COM1 "
                                                  "(/nonexistent/f\x81r-km): the device does not exist."});
}

// On the host's clock: a read that waits sleeps on the port instead of looking at it again
// and again, and still ends when its byte, its time-out or its key comes.
TEST(SerialPortWaits, ReadByteSleepsUntilItsByteItsTimeOrItsKey) {
  // No PumpClock here, so the waits take real time.
  linktest::RecordingUi ui;
  harness::PtyPair pty;
  ASSERT_TRUE(pty.ok()) << pty.error();
  linktest::ScopedEnv com1("DOS_COM1", pty.slavePath().c_str());
  SerialPort port(1, 9600, 0, 8, 1);
  ASSERT_TRUE(ui.boxes.empty());
  using Steady = std::chrono::steady_clock;
  struct Case {
    const char* what;
    std::int16_t timeout;
    int byteAfterMs;  // -1: the far end stays silent
    int keyAfterMs;   // -1: no key
    std::uint8_t result;
    // The upper limit of 1500 ms lies well below the 4 s time-out, so the second case can pass
    // only if the byte itself ended the read.
    double minMs, maxMs;
  };
  const Case cases[] = {
      {"silent far end, 1 s", 10, -1, -1, 0xFF, 1000, 1300},
      {"a byte after 300 ms, 4 s", 40, 300, -1, 0x42, 250, 1500},
      {"no time-out, a key after 300 ms", 0, -1, 300, 0xFF, 250, 1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Steady::time_point start = Steady::now();
    // Set anew for each case, since it refers to this pass's start and c.
    ui.peekKey = [&](ushort&) {
      return c.keyAfterMs >= 0 && Steady::now() - start >= std::chrono::milliseconds(c.keyAfterMs);
    };
    // The byte has to come from another thread, because readByte holds this one until it returns.
    std::thread farEnd([&] {
      if (c.byteAfterMs < 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(c.byteAfterMs));
      EXPECT_TRUE(pty.write(Bytes("\x42", 1)));
    });
    // Processor time is taken for this thread alone, so the far end's work does not count.
    const double cpu = testsupport::threadCpuMs();
    const std::uint8_t got = port.readByte(c.timeout);
    const double cpuMs = testsupport::threadCpuMs() - cpu;
    const double wallMs = std::chrono::duration<double, std::milli>(Steady::now() - start).count();
    // Joined before the checks and before start and c go out of scope; destroying a thread that is
    // still joinable would end the program.
    farEnd.join();
    EXPECT_EQ(got, c.result);
    EXPECT_GE(wallMs, c.minMs);
    EXPECT_LE(wallMs, c.maxMs);
    // Looking at the port again and again would take about as much processor time as the
    // wait took.
    EXPECT_LT(cpuMs, wallMs / 5) << "wall " << wallMs << " ms";
  }
  EXPECT_TRUE(ui.boxes.empty());
}

}  // namespace
