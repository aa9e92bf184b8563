/*
 * Drives the serial port calls against a pseudo-terminal and checks bytes, queue limits, line
 * settings, statuses and waits. The fixture points DOS_COM1 at the slave side, a test sends or
 * takes bytes on the master side, and the port calls under test work on the slave. Ports are
 * addressed by number and stay open between calls, so the fixture closes all four after each test.
 * Transfers through the pty are not instantaneous, so helpers gather bytes under a deadline. The
 * wait tests also compare wall time with processor time, to tell a sleeping thread from a polling
 * one.
 */
#include "platform/serial/serial.h"
#include "platform/serial/open_failure.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos/clock.h"
#include "tests/support/scoped_env.h"
#include "tests/support/thread_cpu.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// A pty whose slave side stands in for the serial device; the test plays the far end on the
// master side.
class PtyPort {
 public:
  // A failed step returns early and leaves slave_ empty; the fixture's SetUp turns that empty name
  // into a test failure.
  PtyPort() {
    // O_NOCTTY keeps the pty from becoming the controlling terminal of the test process, where a
    // hang-up could signal it.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    // The slave cannot be opened until it has been granted and unlocked, so both steps come before
    // the name is used.
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    // ptsname returns a buffer that a later call may overwrite; the copy stays valid when a test
    // creates a second PtyPort.
    slave_ = ptsname(master_);
    // Keep the slave side open so that the master never reads EIO between opens.
    holder_ = ::open(slave_.c_str(), O_RDWR | O_NOCTTY);
  }
  // A negative descriptor means not open, so a half-built port or one already hung up is taken
  // down without closing a number twice.
  ~PtyPort() {
    if (holder_ >= 0) ::close(holder_);
    if (master_ >= 0) ::close(master_);
  }
  const std::string& slave() const { return slave_; }
  int master() const { return master_; }
  // The far end goes away: the device side sees a hang-up from now on.
  void hangUp() {
    // Closing the only master descriptor is what produces the hang-up; holder_ being open on the
    // slave side does not prevent it.
    if (master_ >= 0) ::close(master_);
    // The destructor would otherwise close this number again, by when it could belong to another
    // file. poll ignores a negative descriptor, so a later receive would just run out its time.
    master_ = -1;
  }

  // The whole block must go in one write. A failed assertion returns from this function only, and
  // the calling test goes on.
  void send(const Bytes& b) {
    ASSERT_EQ(::write(master_, b.data(), b.size()), static_cast<ssize_t>(b.size()));
  }
  // What the far end receives within the time limit (waits for I/O, at most `limitMs`).
  Bytes receive(std::size_t n, int limitMs = 2000) {
    Bytes out;
    const auto end = Clock::now() + std::chrono::milliseconds(limitMs);
    // Ends on the count or on the deadline, so the result may be shorter than n; callers notice by
    // comparing the contents or the size.
    while (out.size() < n && Clock::now() < end) {
      pollfd pfd{master_, POLLIN, 0};
      // Waiting in slices of 50 ms lets the loop look at the deadline again, so a silent line
      // overruns limitMs by about one slice at most.
      if (::poll(&pfd, 1, 50) <= 0) continue;
      std::uint8_t buf[512];
      // Never reads past n, so surplus bytes stay in the pty for the next call. For n = 600 the
      // first read asks for 512 bytes, and if it gets them the next asks for 88.
      const ssize_t got = ::read(master_, buf, std::min(sizeof buf, n - out.size()));
      if (got > 0) out.insert(out.end(), buf, buf + got);
    }
    return out;
  }

 private:
  int master_ = -1;
  int holder_ = -1;
  std::string slave_;
};

// Takes bytes from the kit until n arrived or the time limit passed (waiting for the pty).
Bytes takeBytes(int port, std::size_t n, int limitMs = 2000) {
  Bytes out;
  const auto end = Clock::now() + std::chrono::milliseconds(limitMs);
  while (out.size() < n && Clock::now() < end) {
    std::uint8_t b = 0;
    int remaining = -1;
    // Starting values that the call has to replace: an err left at 0xFFFF, or a remaining left at
    // -1 on an empty queue, fails the checks below.
    std::uint16_t err = 0xFFFF;
    const int st = serialGetChar(port, b, remaining, err);
    EXPECT_EQ(err, 0);
    if (st == serialkit::kOk) {
      out.push_back(b);
      continue;
    }
    // An empty queue is the one other status expected here. Anything else is recorded as a
    // failure, and the loop still runs on to its deadline.
    EXPECT_EQ(st, serialkit::kReceiveEmpty);
    EXPECT_EQ(remaining, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return out;
}

Bytes everyByte() {
  Bytes b;
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
  // end.
  for (int i = 0; i < 256; ++i) b.push_back(static_cast<std::uint8_t>(i));
  return b;
}

// Member order matters: the ScopedEnv members are built before pty and destroyed after it.
// TearDown runs before either goes, so the ports are closed while their pty still exists.
class SerialKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes the framework skip the test body, so no test runs on a pty that
    // could not be set up.
    ASSERT_FALSE(pty.slave().empty());
    // Runs after the member initialisers, so port 1 gets the pty and not the default that com1
    // prepared.
    setenv("DOS_COM1", pty.slave().c_str(), 1);
  }
  void TearDown() override {
    // The status is ignored on purpose: a port the test did not open just answers kNotOpen.
    for (int p = 1; p <= 4; ++p) serialClosePort(p);
  }
  // Every port starts at its default device, whatever the caller's environment names; the
  // caller's settings come back after the test.
  testsupport::ScopedEnv com1{"DOS_COM1", nullptr}, com2{"DOS_COM2", nullptr}, com3{"DOS_COM3", nullptr},
      com4{"DOS_COM4", nullptr};
  PtyPort pty;
};

// Without a setting, port n falls back to /dev/ttyS(n-1): port 2 gives ttyS1, port 4 gives ttyS3.
// DOS_COM3 takes effect although it is set in mid-test, so the environment is consulted at the
// call. Numbers 0 and 5 give an empty string, not null.
TEST_F(SerialKitTest, PortsMapToTheirDevices) {
  EXPECT_EQ(std::string(serialkit::portDevice(1)), pty.slave());
  EXPECT_STREQ(serialkit::portDevice(2), "/dev/ttyS1");
  EXPECT_STREQ(serialkit::portDevice(4), "/dev/ttyS3");
  setenv("DOS_COM3", "/dev/ttyUSB0", 1);
  EXPECT_STREQ(serialkit::portDevice(3), "/dev/ttyUSB0");
  EXPECT_STREQ(serialkit::portDevice(0), "");
  EXPECT_STREQ(serialkit::portDevice(5), "");
}

TEST_F(SerialKitTest, BytesGoOutUnchanged) {
  ASSERT_EQ(serialOpenPort(1, 256, 256, 0, 0), serialkit::kOk);
  const Bytes all = everyByte();  // includes CR, LF, XON, XOFF, Ctrl-C
  for (std::uint8_t b : all) ASSERT_EQ(serialPutChar(1, b), serialkit::kOk);
  // Output processing would turn LF into CR LF and make the block longer than 256 bytes; comparing
  // the whole block catches that as well as a lost or swapped byte.
  EXPECT_EQ(pty.receive(all.size()), all);
}

// On a line that is not raw, CR could arrive as LF, XON and XOFF could be swallowed and Ctrl-C
// could raise a signal, so all 256 values are sent.
TEST_F(SerialKitTest, BytesComeInUnchangedInOrder) {
  ASSERT_EQ(serialOpenPort(1, 256, 256, 0, 0), serialkit::kOk);
  std::uint8_t b = 0;
  int remaining = -1;
  std::uint16_t err = 0;
  EXPECT_EQ(serialGetChar(1, b, remaining, err), serialkit::kReceiveEmpty);
  const Bytes all = everyByte();
  pty.send(all);
  EXPECT_EQ(takeBytes(1, all.size()), all);
  // A byte left over here would mean that some input was doubled or expanded on the way.
  EXPECT_EQ(serialGetChar(1, b, remaining, err), serialkit::kReceiveEmpty);
}

TEST_F(SerialKitTest, RemainingCountsTheQueuedBytes) {
  ASSERT_EQ(serialOpenPort(1, 256, 256, 0, 0), serialkit::kOk);
  pty.send({1, 2, 3});
  Bytes first = takeBytes(1, 1);
  // Only byte 1 is taken; 2 and 3 are left for the checks on the count.
  ASSERT_EQ(first, Bytes{1});
  // Give the pty time to deliver everything, then the count must follow the queue.
  const auto end = Clock::now() + std::chrono::seconds(2);
  std::uint8_t b = 0;
  int remaining = -1;
  std::uint16_t err = 0;
  int st = serialkit::kReceiveEmpty;
  while (Clock::now() < end && (st = serialGetChar(1, b, remaining, err)) == serialkit::kReceiveEmpty)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(st, serialkit::kOk);
  EXPECT_EQ(b, 2);
  // remaining counts what is left after the byte just taken. With 2 and 3 both queued, taking 2
  // leaves 1; if 3 is still on its way the count is 0, which is just as correct.
  if (remaining == 1) {
    EXPECT_EQ(serialGetChar(1, b, remaining, err), serialkit::kOk);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(remaining, 0);
  } else {
    EXPECT_EQ(remaining, 0) << "the third byte had not arrived yet";
  }
}

TEST_F(SerialKitTest, ASmallReceiveQueueLosesNothing) {
  // Eleven bytes do not fit a queue of 4, so the surplus has to wait in the pty and be fetched as
  // room appears, in order.
  ASSERT_EQ(serialOpenPort(1, 4, 4, 0, 0), serialkit::kOk);
  const Bytes data = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110};
  pty.send(data);
  EXPECT_EQ(takeBytes(1, data.size()), data);
}

TEST_F(SerialKitTest, FlushInputDiscardsWhatWasReceived) {
  ASSERT_EQ(serialOpenPort(1, 256, 256, 0, 0), serialkit::kOk);
  pty.send({1, 2, 3, 4});
  ASSERT_EQ(takeBytes(1, 1), Bytes{1});
  // Without the pause, bytes 2 to 4 could arrive after the flush and be taken for new input.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let the pty deliver the rest
  EXPECT_EQ(serialFlushInput(1), serialkit::kOk);
  std::uint8_t b = 0;
  int remaining = -1;
  std::uint16_t err = 0;
  EXPECT_EQ(serialGetChar(1, b, remaining, err), serialkit::kReceiveEmpty);
  // The flush must drop old input only: a byte sent afterwards still comes through the open port.
  pty.send({9});
  EXPECT_EQ(takeBytes(1, 1), Bytes{9});
}

TEST_F(SerialKitTest, LineIsRaw9600EightNoneOneWithoutFlowControl) {
  ASSERT_EQ(serialOpenPort(1, 256, 256, 0, 0), serialkit::kOk);
  // Terminal settings belong to the device and not to a descriptor, so a second descriptor on the
  // slave shows what the port has set.
  const int fd = ::open(pty.slave().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios t{};
  ASSERT_EQ(tcgetattr(fd, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B9600);
  EXPECT_EQ(cfgetispeed(&t), B9600);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  // CLOCAL makes the line ignore the modem control lines, so a cable without carrier detect does
  // not block it.
  EXPECT_NE(t.c_cflag & CLOCAL, 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);

  // Each field differs from the settings found after the open, so a field that is not passed on
  // shows up. Parity 2 must leave PARODD clear, and 2 stop bits must set CSTOPB.
  LineParams lp;
  lp.baud = 4800;
  lp.parity = 2;
  lp.dataBits = 7;
  lp.stopBits = 2;
  EXPECT_EQ(serialSetLineParams(1, lp), serialkit::kOk);
  ASSERT_EQ(tcgetattr(fd, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B4800);
  // A pty always carries 8 bits without parity; speed and stop bits it keeps as set.
  EXPECT_EQ(t.c_cflag & (PARODD | CSTOPB), static_cast<tcflag_t>(CSTOPB));
  // Parity 2 and 7 data bits come back although the pty itself stays at 8 bits without parity, so
  // the record reflects what was set and not what the device reports.
  LineParams back;
  EXPECT_EQ(serialGetLineParams(1, back), serialkit::kOk);
  EXPECT_EQ(back.baud, 4800);
  EXPECT_EQ(back.parity, 2);
  EXPECT_EQ(back.dataBits, 7);

  // Each row spoils one field and keeps the others valid: the speed, the parity, the data bits
  // above and below the range, then the stop bits.
  struct Bad { std::int16_t baud, parity, dataBits, stopBits; } bad[] = {
      {1234, 0, 8, 1}, {9600, 3, 8, 1}, {9600, 0, 9, 1}, {9600, 0, 4, 1}, {9600, 0, 8, 3}};
  for (const auto& b : bad) {
    LineParams p;
    p.baud = b.baud;
    p.parity = b.parity;
    p.dataBits = b.dataBits;
    p.stopBits = b.stopBits;
    EXPECT_EQ(serialSetLineParams(1, p), serialkit::kBadArgument) << b.baud << " " << b.dataBits;
  }
  // The record must still hold the values from the accepted call, so a refusal may not apply the
  // valid fields of a bad record.
  EXPECT_EQ(serialGetLineParams(1, back), serialkit::kOk);
  EXPECT_EQ(back.baud, 4800) << "a refused record changes nothing";
  ::close(fd);
}

TEST_F(SerialKitTest, StatusesForBadPortsAndClosedPorts) {
  std::uint8_t b = 0;
  int remaining = 0;
  std::uint16_t err = 0;
  LineParams lp;
  // None of these ports is open either, yet the answer is kBadPort: the number is judged before
  // the open state.
  for (int port : {0, 5, -1}) {
    SCOPED_TRACE(port);
    EXPECT_EQ(serialOpenPort(port, 256, 256, 0, 0), serialkit::kBadPort);
    EXPECT_EQ(serialSetLineParams(port, lp), serialkit::kBadPort);
    EXPECT_EQ(serialClosePort(port), serialkit::kBadPort);
    EXPECT_EQ(serialPutChar(port, 1), serialkit::kBadPort);
    EXPECT_EQ(serialGetChar(port, b, remaining, err), serialkit::kBadPort);
    EXPECT_EQ(serialFlushInput(port), serialkit::kBadPort);
  }
  // Port 1 is a valid number but closed, so the same calls now answer kNotOpen. This relies on
  // earlier tests having closed it.
  EXPECT_EQ(serialSetLineParams(1, lp), serialkit::kNotOpen);
  EXPECT_EQ(serialGetLineParams(1, lp), serialkit::kNotOpen);
  EXPECT_EQ(serialClosePort(1), serialkit::kNotOpen);
  EXPECT_EQ(serialPutChar(1, 1), serialkit::kNotOpen);
  EXPECT_EQ(serialGetChar(1, b, remaining, err), serialkit::kNotOpen);
  EXPECT_EQ(serialFlushInput(1), serialkit::kNotOpen);
}

// Queue sizes of 0 and 70000 are refused, with a separate status for each direction, and both
// hardware arguments must be 0. Port 1 has a working device here, so the arguments alone cause the
// refusal.
TEST_F(SerialKitTest, OpenRefusesBadQueueSizesAndHardwareArguments) {
  struct Case { unsigned rx, tx; int h1, h2; int status; } cases[] = {
      {0, 256, 0, 0, serialkit::kBadReceiveSize},  {70000, 256, 0, 0, serialkit::kBadReceiveSize},
      {256, 0, 0, 0, serialkit::kBadTransmitSize}, {256, 70000, 0, 0, serialkit::kBadTransmitSize},
      {256, 256, 4, 0, serialkit::kBadArgument},   {256, 256, 0, 0x3F8, serialkit::kBadArgument},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(serialOpenPort(1, c.rx, c.tx, c.h1, c.h2), c.status) << c.rx << " " << c.tx;
    // A refused open must leave the port closed, not half set up.
    EXPECT_EQ(serialPutChar(1, 0), serialkit::kNotOpen);
  }
}

TEST_F(SerialKitTest, DeviceErrorsComeBackAsStatuses) {
  setenv("DOS_COM2", "/dev/no-such-serial-device", 1);
  EXPECT_EQ(serialOpenPort(2, 256, 256, 0, 0), serialkit::kNoDevice);
  setenv("DOS_COM2", "/dev/null", 1);  // not a serial line
  // /dev/null can be opened but has no terminal settings, so this failure comes after the device
  // was found.
  EXPECT_EQ(serialOpenPort(2, 256, 256, 0, 0), serialkit::kDeviceFailure);
  EXPECT_EQ(serialPutChar(2, 0), serialkit::kNotOpen);

  // The same device on two ports: the second finds it busy, and so does another program.
  setenv("DOS_COM2", pty.slave().c_str(), 1);
  ASSERT_EQ(serialOpenPort(1, 256, 256, 0, 0), serialkit::kOk);
  EXPECT_EQ(serialOpenPort(2, 256, 256, 0, 0), serialkit::kDeviceBusy);
  // Port 1 has to let go of the device first, or the lock taken below would fail.
  serialClosePort(1);
  const int other = ::open(pty.slave().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(other, 0);
  // A flock lock belongs to one opening of the file, so this descriptor competes with the port as
  // another program's would, although both are in one process.
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(serialOpenPort(1, 256, 256, 0, 0), serialkit::kDeviceBusy);
  ::close(other);
  // Closing the other descriptor dropped its lock, so the same open now succeeds.
  EXPECT_EQ(serialOpenPort(1, 256, 256, 0, 0), serialkit::kOk);
}

TEST(SerialOpenFailure, EachDeviceFaultIsNamed) {
  const struct {
    int status;
    const char* reason;
  } cases[] = {
      {serialkit::kBadPort, "there is no such port"},
      {serialkit::kNoDevice, "the device does not exist"},
      {serialkit::kDeviceBusy, "the device is in use by another program"},
      {serialkit::kNoPermission, "this user may not use the device"},
      {serialkit::kDeviceFailure, "the device is not a serial line"},
  };
  for (const auto& c : cases) EXPECT_STREQ(serialkit::openFailureReason(c.status), c.reason) << c.status;
  // Statuses that do not describe a device fault have no text, so a caller must be ready for a
  // null pointer.
  for (int status : {serialkit::kOk, serialkit::kNotOpen, serialkit::kBadReceiveSize, serialkit::kNoMemory})
    EXPECT_EQ(serialkit::openFailureReason(status), nullptr) << status;
}

TEST_F(SerialKitTest, DeviceWithoutPermission) {
  // A device only its owner may use, opened by somebody else (a child without root's rights).
  const std::string path = ::testing::TempDir() + "serial-no-permission-" + std::to_string(getpid());
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  ::close(fd);
  setenv("DOS_COM2", path.c_str(), 1);
  // Root passes over the mode bits, and giving up root cannot be undone, so the attempt is made in
  // a child process.
  const pid_t pid = fork();
  if (pid == 0) {
    // The groups go first and the user id last: after setuid the process would no longer have the
    // right to change its groups.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(100);
    // The open status travels back as the exit code. _exit keeps the child from running the exit
    // handlers and flushing the output buffers it inherited from the test program.
    _exit(serialOpenPort(2, 256, 256, 0, 0));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), serialkit::kNoPermission);
  ::unlink(path.c_str());
}

TEST_F(SerialKitTest, FullTransmitQueueIsReported) {
  ASSERT_EQ(serialOpenPort(1, 256, 16, 0, 0), serialkit::kOk);
  // Nobody reads the far end: the device fills up, then the queue.
  int sent = 0;
  int st = serialkit::kOk;
  while (sent < 4 * 1024 * 1024 && (st = serialPutChar(1, static_cast<std::uint8_t>(sent))) == 0) ++sent;
  EXPECT_EQ(st, serialkit::kTransmitFull);
  // Once the far end reads, the queue drains again and nothing was lost or reordered.
  Bytes got = pty.receive(static_cast<std::size_t>(sent), 200);
  std::uint8_t b = 0;
  int remaining = 0;
  std::uint16_t err = 0;
  const auto end = Clock::now() + std::chrono::seconds(5);
  // Reading the master makes room in the pty, but the bytes in the port's own queue need a call on
  // the port to move on, so the two steps alternate until all have come through.
  while (got.size() < static_cast<std::size_t>(sent) && Clock::now() < end) {
    serialGetChar(1, b, remaining, err);  // every call moves queued bytes on
    Bytes more = pty.receive(static_cast<std::size_t>(sent) - got.size(), 50);
    got.insert(got.end(), more.begin(), more.end());
  }
  ASSERT_EQ(got.size(), static_cast<std::size_t>(sent));
  for (int i = 0; i < sent; ++i)
    if (got[i] != static_cast<std::uint8_t>(i)) FAIL() << "byte " << i;
  // After draining, the port that reported a full queue must take bytes again.
  EXPECT_EQ(serialPutChar(1, 0xAB), serialkit::kOk);
}

TEST_F(SerialKitTest, CloseSendsWhatIsQueuedAndReopenWorks) {
  ASSERT_EQ(serialOpenPort(1, 256, 256, 0, 0), serialkit::kOk);
  for (std::uint8_t b : {0x11, 0x22, 0x33}) ASSERT_EQ(serialPutChar(1, b), serialkit::kOk);
  EXPECT_EQ(serialClosePort(1), serialkit::kOk);
  // The bytes can still be read after the close because holder_ keeps the slave side open.
  EXPECT_EQ(pty.receive(3), (Bytes{0x11, 0x22, 0x33}));
  EXPECT_EQ(serialPutChar(1, 0x44), serialkit::kNotOpen);
  ASSERT_EQ(serialOpenPort(1, 256, 256, 0, 0), serialkit::kOk);
  // The second open must not find the device busy on account of the first one.
  ASSERT_EQ(serialOpenPort(1, 256, 256, 0, 0), serialkit::kOk) << "opening an open port reopens it";
  EXPECT_EQ(serialPutChar(1, 0x55), serialkit::kOk);
  EXPECT_EQ(pty.receive(1), Bytes{0x55});
}

// What a far end that reads nothing leaves queued is given 2 s to go out at the close, during
// which the port sleeps until the device would take more (a look every millisecond would wake
// 2000 times); a far end that went away ends that wait at once.
TEST_F(SerialKitTest, CloseWaitsForAStalledLineAsleepAndBounded) {
  struct Case {
    const char* what;
    bool hangUp;
    double minMs, maxMs;
  } cases[] = {
      {"the far end reads nothing", false, 1990, 3000},
      {"the far end went away", true, 0, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own pty, since a hang-up cannot be undone. It outlives the close below, as
    // both belong to the same round.
    PtyPort stalled;
    setenv("DOS_COM1", stalled.slave().c_str(), 1);
    ASSERT_EQ(serialOpenPort(1, 256, 65535, 0, 0), serialkit::kOk);
    int status = serialkit::kOk;
    // Stops at the first refusal, when neither the pty nor the queue has room, so the close starts
    // with bytes it cannot send.
    for (int i = 0; i < 65535 && status == serialkit::kOk; ++i) status = serialPutChar(1, 0x55);
    if (c.hangUp) stalled.hangUp();
    // Read after the filling, so only the wake-ups of the close itself are counted.
    const long wakeUps = testsupport::threadWakeUps();
    const auto start = Clock::now();
    // The status is kOk even where the queued bytes could not be delivered.
    EXPECT_EQ(serialClosePort(1), serialkit::kOk);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    EXPECT_GE(ms, c.minMs);
    EXPECT_LE(ms, c.maxMs);
    EXPECT_LE(testsupport::threadWakeUps() - wakeUps, 5);
  }
}

// --- waiting for a byte ---------------------------------------------------------------------

struct WaitOutcome {
  int status = -1;
  double wallMs = 0;
  double cpuMs = 0;
};

WaitOutcome timedWait(int port, std::uint32_t maxMs, int wakeFd = -1) {
  WaitOutcome o;
  const auto start = Clock::now();
  // Read for the calling thread only, so the work of a peer thread that sends the byte does not
  // count.
  const double cpu = testsupport::threadCpuMs();
  o.status = serialWaitReceive(port, maxMs, wakeFd);
  o.cpuMs = testsupport::threadCpuMs() - cpu;
  o.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return o;
}

int hookCalls = 0;
// The hook is installed as a plain function pointer and can capture nothing, hence the counter at
// namespace scope; the test that uses it sets it back to 0.
void countHook() { ++hookCalls; }

// What ends a wait, and that the thread sleeps until then instead of looking again and again.
TEST_F(SerialKitTest, WaitBlocksUntilAByteTheTimeOrTheWakeDescriptor) {
  ASSERT_EQ(serialOpenPort(1, 256, 256, 0, 0), serialkit::kOk);
  int wake[2];
  // The pipe plays the keyboard: its read end is the wake descriptor, and a byte written to the
  // other end is a key.
  ASSERT_EQ(pipe(wake), 0);
  struct Case {
    const char* what;
    std::uint32_t maxMs;
    bool byteLater;   // the far end sends a byte after 300 ms
    bool wakeLater;   // the wake descriptor becomes readable after 300 ms
    bool hangUp;      // the far end went away before the wait
    bool bothFirst;   // a byte at the device and a key on the wake descriptor before the wait
    int status;
    double minMs, maxWallMs;
  };
  // The hang-up comes last because it ends the pty for good. A key gives the same status as
  // running out of time, so the wall time tells them apart: between 250 and 4000 ms is well short
  // of the 5000 allowed. When both inputs are ready, the byte at the port decides the status.
  const Case cases[] = {
      {"nothing comes", 400, false, false, false, false, serialkit::kReceiveEmpty, 395, 3000},
      {"a byte comes", 5000, true, false, false, false, serialkit::kOk, 250, 4000},
      {"a key comes", 5000, false, true, false, false, serialkit::kReceiveEmpty, 250, 4000},
      {"a byte and a key were there", 5000, false, false, false, true, serialkit::kOk, 0, 1000},
      {"the device hung up", 500, false, false, true, false, serialkit::kReceiveEmpty, 495, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // poll reports a hung-up device as ready at once and keeps doing so; the wait must still last
    // its full time without spinning.
    if (c.hangUp) pty.hangUp();
    if (c.bothFirst) {
      pty.send({0x5A});
      EXPECT_EQ(::write(wake[1], "k", 1), 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the byte reaches the port
    }
    // The 300 ms run from the start of this thread and not from the start of the wait, which is
    // why the cases accept 250 ms.
    std::thread peer([&] {
      if (!c.byteLater && !c.wakeLater) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      if (c.byteLater) pty.send({0x5A});
      if (c.wakeLater) {
        EXPECT_EQ(::write(wake[1], "k", 1), 1);
      }
    });
    const WaitOutcome o = timedWait(1, c.maxMs, wake[0]);
    // Joined before the checks, so the peer has finished with the pty and the pipe before the next
    // round uses them.
    peer.join();
    EXPECT_EQ(o.status, c.status);
    EXPECT_GE(o.wallMs, c.minMs);
    EXPECT_LE(o.wallMs, c.maxWallMs);
    // A wait that looked at the device in a loop would use about as much processor time as
    // it waited.
    if (!c.bothFirst) {
      EXPECT_LT(o.cpuMs, o.wallMs / 5) << "wall " << o.wallMs << " ms";
    }
    // The wait only reports the byte and leaves it queued. Taking it here also empties the queue
    // for the next case.
    if (c.byteLater || c.bothFirst) {
      std::uint8_t b = 0;
      int remaining = -1;
      std::uint16_t err = 0;
      EXPECT_EQ(serialGetChar(1, b, remaining, err), serialkit::kOk);
      EXPECT_EQ(b, 0x5A);
    }
    // A key left in the pipe would end the next case's wait at once.
    if (c.wakeLater || c.bothFirst) {
      char k = 0;
      EXPECT_EQ(::read(wake[0], &k, 1), 1) << "the input is left for its reader";
    }
  }
  ::close(wake[0]);
  ::close(wake[1]);
}

TEST_F(SerialKitTest, WaitShowsTheScreenBeforeItBlocksAndNotWhenAByteIsThere) {
  ASSERT_EQ(serialOpenPort(1, 256, 256, 0, 0), serialkit::kOk);
  dos::setBeforeWaitHook(&countHook);
  hookCalls = 0;
  EXPECT_EQ(serialWaitReceive(1, 0), serialkit::kReceiveEmpty) << "0 ms: a look, no wait";
  EXPECT_EQ(hookCalls, 0);
  // Nothing is queued and time is allowed, so this wait blocks and calls the hook once, however
  // often it wakes.
  EXPECT_EQ(serialWaitReceive(1, 20), serialkit::kReceiveEmpty);
  EXPECT_EQ(hookCalls, 1);
  pty.send({1, 2});
  EXPECT_EQ(serialWaitReceive(1, 2000), serialkit::kOk);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the second byte arrives
  std::uint8_t b = 0;
  int remaining = -1;
  std::uint16_t err = 0;
  ASSERT_EQ(serialGetChar(1, b, remaining, err), serialkit::kOk);
  EXPECT_EQ(b, 1);
  // The wait before may or may not have blocked, depending on how fast the pty was, so the count
  // starts afresh.
  hookCalls = 0;
  EXPECT_EQ(serialWaitReceive(1, 2000), serialkit::kOk) << "a queued byte ends the wait at once";
  EXPECT_EQ(hookCalls, 0);
  // The hook is not tied to this test's port and would go on being called in later tests.
  dos::setBeforeWaitHook(nullptr);
}

TEST_F(SerialKitTest, WaitOnAVirtualClockLooksOnceAndMovesTheClockOneMillisecond) {
  ASSERT_EQ(serialOpenPort(1, 256, 256, 0, 0), serialkit::kOk);
  dos::ScopedVirtualClock clock;
  EXPECT_EQ(serialWaitReceive(1, 0), serialkit::kReceiveEmpty);
  EXPECT_EQ(clock->monotonicMs(), 0u);
  // A wait of 60000 ms returns after one look and moves the virtual clock from 0 to 1 ms, so a
  // caller's own loop sets the pace.
  EXPECT_EQ(serialWaitReceive(1, 60000), serialkit::kReceiveEmpty);
  EXPECT_EQ(clock->monotonicMs(), 1u) << "a virtual wait neither hangs nor jumps to its end";
  pty.send({7});
  int status = serialkit::kReceiveEmpty;
  // The deadline uses the real clock: the pty needs real time to deliver, while the virtual waits
  // return straight away.
  const auto end = Clock::now() + std::chrono::seconds(2);
  while (status != serialkit::kOk && Clock::now() < end) status = serialWaitReceive(1, 1000);
  EXPECT_EQ(status, serialkit::kOk);
  // How many looks it took for the byte to arrive is not known, so the time is noted here and
  // compared after one more wait.
  const std::uint64_t at = clock->monotonicMs();
  EXPECT_EQ(serialWaitReceive(1, 1000), serialkit::kOk);
  EXPECT_EQ(clock->monotonicMs(), at) << "a queued byte costs no time";
}

TEST_F(SerialKitTest, WaitOnBadAndClosedPorts) {
  // The order of checks is that of the other calls: 0 and 5 are out of range, while port 1 is in
  // range but closed.
  EXPECT_EQ(serialWaitReceive(0, 10), serialkit::kBadPort);
  EXPECT_EQ(serialWaitReceive(5, 10), serialkit::kBadPort);
  EXPECT_EQ(serialWaitReceive(1, 10), serialkit::kNotOpen);
}

}  // namespace
