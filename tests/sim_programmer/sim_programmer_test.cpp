// The simulated MA1000 on its own: its answers byte for byte, XMODEM frames built here from
// the layout, its faults, and the sim-programmer executable on a pseudo-terminal.
#include "sim/programmer/programmer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace sim {
namespace {

// XMODEM's control bytes. SOH opens a block and EOT ends the transfer; the receiver answers ACK or
// NAK, and CAN gives up. Before the first block a NAK asks for checksum blocks, while a plain 'C'
// asks for CRC blocks.
constexpr char SOH = 0x01;
constexpr char EOT = 0x04;
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;
constexpr char CAN = 0x18;

// Bitwise CRC-16 with polynomial 0x1021, start value 0 and the high bit first, as XMODEM uses it.
// It is written apart from simCrc16, so a mistake in the device's own routine cannot hide in the
// expected frames.
std::uint16_t crcOf(const std::string& data) {
  std::uint16_t crc = 0;
  for (unsigned char c : data) {
    crc ^= static_cast<std::uint16_t>(c << 8);
    for (int i = 0; i < 8; ++i)
      crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021) : static_cast<std::uint16_t>(crc << 1);
  }
  return crc;
}

// Layout: SOH, block number, its complement to 255, the data, then the check. Block 1 starts 01 01
// FE; with 128 data bytes it is 132 bytes long with a checksum and 133 with a CRC. The number is
// cut to 8 bits, so block 256 would carry 0.
std::string frame(int number, const std::string& data, bool crc) {
  std::string f{SOH, static_cast<char>(number & 0xFF), static_cast<char>(255 - (number & 0xFF))};
  f += data;
  if (crc) {
    const std::uint16_t c = crcOf(data);
    // The CRC goes out high byte first.
    f += static_cast<char>(c >> 8);
    f += static_cast<char>(c & 0xFF);
  } else {
    unsigned sum = 0;
    for (unsigned char ch : data) sum += ch;
    f += static_cast<char>(sum & 0xFF);
  }
  return f;
}

// One block's worth of test bytes. Neighbouring bytes differ by 7 and seeds shift the start by 13,
// so data(1) begins 13, 20, 27 and data(2) begins 26, 33, 40; swapped or shifted blocks therefore
// show up in a comparison.
std::string data(int seed) {
  std::string d(128, '\0');
  for (int i = 0; i < 128; ++i) d[static_cast<std::size_t>(i)] = static_cast<char>((i * 7 + seed * 13) & 0xFF);
  return d;
}

// Sends and returns what the device answered by then.
std::string talk(Programmer& p, const std::string& bytes, std::uint64_t now = 0) {
  // Both calls use the same time, so a reply that falls due later stays queued and must be fetched
  // with takeDue at a later time.
  p.receive(bytes, now);
  return p.takeDue(now);
}

TEST(SimProgrammer, PromptEchoAcknowledgementAndReplies) {
  Programmer p;
  p.setSignature("NMC27C256");
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"\x1b", "+"},
      {"DS\r\n", "DS.\r\nNMC27C256\r\n+"},
      {"I1\r\n", "I1="},
      {"HN27C256\r\n", "HN27C256.\r\n+"},
      {"I2\r\n8000\r\n", "I2=8000.\r\n+"},
      {"I1\r\nXYZ\r\n", "I1=XYZ.\r\n'UNKNOWN DEVICE'\r\n+"},
      {"Q\r\n", "Q.\r\n'UNKNOWN COMMAND'\r\n+"},
      {"Y96,F5\r\n", "Y96,F5.\r\n+"},
  };
  // The cases share one device and depend on their order: "I1" leaves it waiting at "I1=", and the
  // next line is taken as the value, not as a command.
  for (const Case& c : cases) EXPECT_EQ(talk(p, c.in), c.out) << c.in;
  // The rejected XYZ has not replaced the part chosen before it.
  EXPECT_EQ(p.partName(), "HN27C256");
  EXPECT_EQ(p.startAddress(), 0x8000u);
  EXPECT_TRUE(p.copyMode());
  // The literal is split after \x1b because D is a hex digit and would otherwise become part of
  // the escape.
  EXPECT_EQ(p.pcBytes().substr(0, 5), "\x1b" "DS\r\n");
  EXPECT_EQ(p.deviceBytes().substr(0, 4), "+DS.");
}

TEST(SimProgrammer, BlankCheckAndProgrammingOnlyClearBits) {
  Programmer p;
  EXPECT_EQ(talk(p, "DB\r\n"), "DB.\r\n+");
  p.buffer()[10] = 0x0F;
  EXPECT_EQ(talk(p, "PB\r\n"), "PB.\r\n+");
  // Programming can turn a 1 bit into 0 but not back, so 0x0F goes into an erased 0xFF cell.
  EXPECT_EQ(p.eprom()[10], 0x0F);
  EXPECT_EQ(talk(p, "DB\r\n"), "DB.\r\n'NOT BLANK'\r\n+");
  p.buffer()[10] = 0xF0;  // would need bits set again
  EXPECT_EQ(talk(p, "PB\r\n"), "PB.\r\n'PROGRAM FAIL'\r\n+");
  // The failed run leaves the cell alone: it still holds 0x0F, not 0x00, which is what 0x0F & 0xF0
  // would give.
  EXPECT_EQ(p.eprom()[10], 0x0F);
  EXPECT_EQ(talk(p, "LB\r\n"), "LB.\r\n+");
  // LB copies the EPROM over the buffer, replacing the 0xF0 written there above.
  EXPECT_EQ(p.buffer()[10], 0x0F);
}

TEST(SimProgrammer, FaultsSilenceDelaysNoEchoAndErrorReplies) {
  Programmer p;
  p.faults().silent = true;
  EXPECT_EQ(talk(p, "\x1b" "DS\r\n"), "");
  EXPECT_EQ(p.pcBytes(), "\x1b" "DS\r\n");  // still logged
  // Assigning a fresh ProgrammerFaults switches off every fault at once, here the silence.
  p.faults() = ProgrammerFaults{};
  p.faults().noEcho = true;
  p.faults().replyDelayMs = 500;
  p.faults().errorReplies["LB"] = "READ FAIL";
  // Without echo only the "." that accepts the command comes at once. The rest is held back 500
  // ms, so it is not there at 1499 and is there at 1500.
  EXPECT_EQ(talk(p, "LB\r\n", 1000), ".");
  EXPECT_EQ(p.takeDue(1499), "");
  EXPECT_EQ(p.takeDue(1500), "\r\n'READ FAIL'\r\n+");
}

TEST(SimProgrammer, SlowCommandsAndALineThatGoesDead) {
  Programmer p;
  p.faults().commandDelays["LB"] = 4000;
  // For a command with a value the key is the command, a space and the value, so this delay
  // applies to I1 only when 27512 is entered.
  p.faults().commandDelays["I1 27512"] = 700;
  EXPECT_EQ(talk(p, "LB\r\n", 1000), "LB.");
  EXPECT_EQ(p.takeDue(4999), "");
  EXPECT_EQ(p.takeDue(5000), "\r\n+");
  EXPECT_EQ(talk(p, "I1\r\n27512\r\n", 6000), "I1=27512.");
  EXPECT_EQ(p.takeDue(6700), "\r\n+");
  EXPECT_EQ(talk(p, "DB\r\n", 7000), "DB.\r\n+");  // no delay of its own
  // Dead from "PB" on: its echo still comes, then nothing, also not to an ESC.
  p.faults().goneAt = "PB";
  // The "." is missing too, so the line dies between the echo and the acceptance.
  EXPECT_EQ(talk(p, "PB\r\n", 8000), "PB");
  EXPECT_EQ(talk(p, "\x1b" "DB\r\n", 9000), "");
  EXPECT_EQ(p.takeDue(99000), "");
  EXPECT_EQ(p.pcBytes().substr(p.pcBytes().size() - 5), "\x1b" "DB\r\n");  // still logged
}

TEST(SimProgrammer, GoInCopyModeProgramsTheMasterIntoTheSocket) {
  Programmer p;
  std::vector<std::uint8_t> socket(32768, 0xFF);
  int writes = 0;
  bool writable = true;
  // These callbacks stand in for the chip in the socket. The flag returned by writeSocket says
  // whether the chip took the data; with writable false the call is counted but the socket keeps
  // its contents.
  p.readSocket = [&socket](std::vector<std::uint8_t>& eprom) { eprom = socket; };
  p.writeSocket = [&socket, &writes, &writable](const std::vector<std::uint8_t>& eprom) {
    ++writes;
    if (writable) socket = eprom;
    return writable;
  };
  std::string what;
  EXPECT_FALSE(p.pressGo(0, what));  // not in copy mode
  EXPECT_EQ(what, "GO ignored: not in copy mode");
  // The master in the socket, loaded; then copy mode.
  for (std::size_t i = 0; i < socket.size(); ++i) socket[i] = static_cast<std::uint8_t>(i * 5);
  const std::vector<std::uint8_t> master = socket;
  // LB must come while the master is still in the socket, since GO later programs from the buffer
  // it fills.
  EXPECT_EQ(talk(p, "LB\r\nY96,F5\r\n"), "LB.\r\n+Y96,F5.\r\n+");
  const std::vector<std::uint8_t> blank(32768, 0xFF);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> chip;  // put in before the press
    bool writable;                   // the chip takes programming
    bool good;
    std::string message;
    int writes;
  } cases[] = {
      {"blank chip", blank, true, true, "", 1},
      {"a copy already", master, true, true, "", 0},
      {"chip with other data", std::vector<std::uint8_t>(32768, 0x00), true, false, "'VERIFY ERROR AT 0001'", 0},
      // Programmed, but the chip keeps what it held: the verify finds it.
      {"blank chip that cannot be written", blank, false, false, "'VERIFY ERROR AT 0000'", 1},
  };
  for (const Case& c : cases) {
    socket = c.chip;
    writable = c.writable;
    writes = 0;
    EXPECT_EQ(p.pressGo(100, what), c.good) << c.name << ": " << what;
    EXPECT_EQ(p.takeDue(100), c.message) << c.name;
    EXPECT_TRUE(socket == (c.good ? master : c.chip)) << c.name;
    EXPECT_TRUE(p.eprom() == socket) << c.name;
    // A write is expected only for a blank chip. A finished copy needs none, and the all-zero chip
    // is not written because its bits cannot be set again.
    EXPECT_EQ(writes, c.writes) << c.name;
  }
}

TEST(SimProgrammer, ReceivesBlocksWithChecksumOrCrc) {
  for (bool crc : {false, true}) {
    Programmer p;
    p.faults().receiveWithCrc = crc;
    EXPECT_EQ(talk(p, "W\r\n", 0), "W.");
    // The receiver opens the transfer, and its first byte tells the sender which check to use.
    EXPECT_EQ(p.takeDue(100), std::string(1, crc ? 'C' : NAK));
    EXPECT_EQ(p.takeDue(1100), std::string(1, crc ? 'C' : NAK));  // repeated until a block comes
    EXPECT_EQ(talk(p, frame(1, data(1), crc), 1200), std::string(1, ACK));
    // A repeated block is acknowledged again, as its first ACK may have been lost, but is neither
    // stored nor counted a second time; the count and buffer below show it.
    EXPECT_EQ(talk(p, frame(1, data(1), crc), 1300), std::string(1, ACK));  // a repeat
    std::string bad = frame(2, data(2), crc);
    // Index 10 lies behind the three header bytes, so it is data byte 7 that changes. The header
    // stays valid and only the check can refuse the block.
    bad[10] ^= 0x01;
    EXPECT_EQ(talk(p, bad, 1400), std::string(1, NAK));
    EXPECT_EQ(talk(p, frame(2, data(2), crc), 1500), std::string(1, ACK));
    EXPECT_EQ(talk(p, std::string(1, EOT), 1600), std::string(1, ACK));
    EXPECT_TRUE(p.transferDone());
    EXPECT_EQ(p.blocksReceived(), 2);
    EXPECT_EQ(std::string(p.buffer().begin(), p.buffer().begin() + 256), data(1) + data(2));
  }
}

TEST(SimProgrammer, ReceiverFaultsRefuseAndCancel) {
  Programmer p;
  p.faults().nakBlock = 1;
  p.faults().nakTimes = 2;
  p.faults().cancelBlock = 2;
  talk(p, "W\r\n");
  // Takes the opening NAK out of the queue, so that it does not mix with the answers checked
  // below.
  p.takeDue(100);
  // The frame is intact; the fault alone refuses it twice, and the third try gets through.
  EXPECT_EQ(talk(p, frame(1, data(1), false), 200), std::string(1, NAK));
  EXPECT_EQ(talk(p, frame(1, data(1), false), 300), std::string(1, NAK));
  EXPECT_EQ(talk(p, frame(1, data(1), false), 400), std::string(1, ACK));
  EXPECT_EQ(talk(p, frame(2, data(2), false), 500), std::string(2, CAN));
  // A block that stops half-way is refused after a second.
  Programmer q;
  talk(q, "W\r\n");
  q.takeDue(100);
  EXPECT_EQ(talk(q, frame(1, data(1), false).substr(0, 50), 200), "");
  EXPECT_EQ(q.takeDue(1200), std::string(1, NAK));
}

TEST(SimProgrammer, SendsItsBufferInTheReceiversCheck) {
  for (bool crc : {false, true}) {
    Programmer p;
    // Fills the first 256 bytes with data(1) and data(2), so the frames to expect can be built by
    // the same helper.
    for (int i = 0; i < 256; ++i) p.buffer()[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(data(i / 128 + 1)[static_cast<std::size_t>(i % 128)]);
    p.faults().corruptBlock = 2;
    p.faults().corruptTimes = 1;
    // The end address 00FF limits the transfer to 256 bytes, which is two blocks.
    EXPECT_EQ(talk(p, "I5\r\n00FF\r\nR\r\n"), "I5=00FF.\r\n+R.");
    EXPECT_EQ(talk(p, std::string(1, crc ? 'C' : NAK)), frame(1, data(1), crc));
    const std::string corrupted = talk(p, std::string(1, ACK));
    // The damaged block keeps its length and differs only in content. The fault is then used up,
    // so the NAK below brings the correct block.
    EXPECT_EQ(corrupted.size(), frame(2, data(2), crc).size());
    EXPECT_NE(corrupted, frame(2, data(2), crc));
    EXPECT_EQ(talk(p, std::string(1, NAK)), frame(2, data(2), crc));
    EXPECT_EQ(talk(p, std::string(1, ACK)), std::string(1, EOT));
    EXPECT_EQ(talk(p, std::string(1, ACK)), "");
    EXPECT_TRUE(p.transferDone());
    EXPECT_EQ(p.blocksSent(), 2);
  }
}

TEST(SimProgrammer, BlockChecksOfTheDevice) {
  const std::string text = "123456789";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  // 0x31C3 is the well-known check value of this CRC for the digits 1 to 9. Their plain sum is
  // 477, or 0x1DD, of which the checksum keeps 0xDD.
  EXPECT_EQ(simCrc16(bytes, text.size()), 0x31C3);
  EXPECT_EQ(simChecksum(bytes, text.size()), 0xDD);
}

// ---- the executable ---------------------------------------------------------------------------

std::string readSome(int fd, std::size_t want, int timeoutMs) {
  std::string got;
  while (got.size() < want) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) break;
    char buf[256];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

TEST(SimProgrammerExecutable, HelpPrintsTheUsageAndEndsWell) {
  const char* build = std::getenv("HFPROG_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const std::string exe = std::string(build) + "/sim/programmer/sim-programmer";
  for (const char* option : {"--help", "--no-such-option"}) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = ::fork();
    // The child sends both stdout and stderr into the pipe, so the usage is found whichever it
    // goes to. A failed exec ends with 127, which matches neither expected status.
    if (pid == 0) {
      ::dup2(out[1], 1);
      ::dup2(out[1], 2);
      ::close(out[0]);
      ::execl(exe.c_str(), exe.c_str(), option, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    // More is asked for than the usage holds, so reading goes on until the child's exit closes the
    // pipe. That works because the parent has closed its own write end.
    const std::string text = readSome(out[0], 1 << 16, 5000);
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << option;
    EXPECT_EQ(WEXITSTATUS(status), std::string(option) == "--help" ? 0 : 2) << option;
    EXPECT_EQ(text.rfind("usage: sim-programmer", 0), 0u) << option << ": " << text;
    EXPECT_NE(text.find("--gone-at"), std::string::npos) << text;
  }
}

// sim-programmer started with the arguments, its terminal opened raw; ended by SIGTERM.
class SimOnPty {
 public:
  // A constructor cannot report failure here, so fd_ stays -1 if any step up to opening the
  // terminal fails; tests must check fd() first.
  explicit SimOnPty(const std::vector<std::string>& args) {
    const char* build = std::getenv("HFPROG_BUILD_DIR");
    if (build == nullptr) return;
    const std::string exe = std::string(build) + "/sim/programmer/sim-programmer";
    // argv only points into exe and args, which both outlive the execv call. The list must end
    // with a null pointer.
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::execv(exe.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    // The read end stays open for the object's lifetime, because a simulator that prints with no
    // reader left would get SIGPIPE.
    out_ = out[0];
    std::string path = readSome(out_, 1, 5000);
    while (!path.empty() && path.find('\n') == std::string::npos) path += readSome(out_, 1, 1000);
    if (path.find('\n') == std::string::npos) return;
    path.resize(path.find('\n'));
    // O_NOCTTY keeps this terminal from becoming the controlling terminal of the test process.
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd_ < 0) return;
    // Raw mode turns off echo, line buffering and the translation of CR and LF, which would
    // otherwise alter the bytes being compared.
    termios t{};
    ::tcgetattr(fd_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd_, TCSANOW, &t);
  }
  ~SimOnPty() {
    if (fd_ >= 0) ::close(fd_);
    // The test matters because kill with pid -1 would signal every process it may reach. Waiting
    // afterwards reaps the child.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }
  // A copy would close the same descriptors and signal the same process a second time.
  SimOnPty(const SimOnPty&) = delete;
  SimOnPty& operator=(const SimOnPty&) = delete;

  int fd() const { return fd_; }
  pid_t pid() const { return pid_; }
  // Sends the bytes; what came back within the time, at most `want` bytes.
  std::string talk(const std::string& bytes, std::size_t want, int timeoutMs = 2000) {
    if (::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return {};
    return readSome(fd_, want, timeoutMs);
  }
  // Ends the simulator by SIGTERM; its exit status.
  int stop() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // The child is reaped and its number may be reused, so the destructor must not signal it
    // again. The value returned is the raw wait status, to be read with WIFEXITED and WEXITSTATUS.
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int fd_ = -1;
};

TEST(SimProgrammerExecutable, PrintsItsTerminalAndAnswersOnIt) {
  SimOnPty sim({"--signature", "27C512", "--eprom", "64"});
  ASSERT_GE(sim.fd(), 0);
  EXPECT_EQ(sim.talk("\x1b", 1), "+");
  const std::string expected = "DS.\r\n27C512\r\n+";
  // Passing the exact length lets the read return as soon as the answer is complete, not after the
  // timeout.
  EXPECT_EQ(sim.talk("DS\r\n", expected.size()), expected);
  const int status = sim.stop();
  // The simulator must catch SIGTERM and exit by itself; death by the signal would fail here.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The EPROM of --image as a read-only file is a chip that cannot be written: a GO in copy
// mode leaves the file as it was (contents, mode, the file itself) and the verify fails.
TEST(SimProgrammerExecutable, AReadOnlyImageFileIsAChipThatCannotBeWritten) {
  // mkdtemp writes the final name into this array, so it cannot be a string constant.
  char dirTemplate[] = "/tmp/sim-programmer-XXXXXX";
  ASSERT_NE(::mkdtemp(dirTemplate), nullptr);
  const std::string dir = dirTemplate;
  const std::string chip = dir + "/chip.bin";
  // Puts a new file in place of the old one, as if chips were swapped. The mode is set after
  // writing, since a 0444 file could not normally be opened for it. Returns the contents, or an
  // empty string on failure.
  auto writeChip = [&chip](std::uint8_t (*byteAt)(std::size_t), mode_t mode) {
    std::string bytes(32768, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(byteAt(i));
    ::unlink(chip.c_str());
    const int f = ::open(chip.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const bool written = f >= 0 && ::write(f, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (f >= 0) ::close(f);
    ::chmod(chip.c_str(), mode);
    return written ? bytes : std::string();
  };
  const std::string master = writeChip([](std::size_t i) { return static_cast<std::uint8_t>(i * 5); }, 0644);
  ASSERT_FALSE(master.empty());
  {
    // The inner scope ends the simulator before the files and the directory are removed.
    SimOnPty sim({"--signature", "27C256", "--image", chip});
    ASSERT_GE(sim.fd(), 0);
    // The master loaded from the socket, copy mode; then a blank, read-only chip in.
    const std::string loaded = "LB.\r\n+Y96,F5.\r\n+";
    // Waiting for both prompts makes sure the master is in the buffer before the file is replaced.
    EXPECT_EQ(sim.talk("LB\r\nY96,F5\r\n", loaded.size()), loaded);
    const std::string blank = writeChip([](std::size_t) { return std::uint8_t{0xFF}; }, 0444);
    ASSERT_FALSE(blank.empty());
    struct stat before {};
    ASSERT_EQ(::stat(chip.c_str(), &before), 0);
    ASSERT_EQ(::kill(sim.pid(), SIGUSR1), 0);  // GO
    const std::string message = "'VERIFY ERROR AT 0000'";
    std::string got = readSome(sim.fd(), message.size(), 3000);
    EXPECT_NE(got.find(message), std::string::npos) << got;
    struct stat after {};
    ASSERT_EQ(::stat(chip.c_str(), &after), 0);
    // An unchanged inode shows that the file was not replaced by a new one under the same name,
    // which a writable directory would allow even for a read-only file.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0444u);
    std::string now(32768, '\0');
    const int f = ::open(chip.c_str(), O_RDONLY);
    ASSERT_GE(f, 0);
    EXPECT_EQ(::read(f, now.data(), now.size()), static_cast<ssize_t>(now.size()));
    ::close(f);
    EXPECT_TRUE(now == blank);
  }
  ::unlink(chip.c_str());
  ::unlink((chip + ".tmp").c_str());
  ::rmdir(dir.c_str());
}

}  // namespace
}  // namespace sim
