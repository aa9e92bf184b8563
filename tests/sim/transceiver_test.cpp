// The simulated transceiver on its own: its replies byte for byte, its memory, its faults,
// and the executable on a pty.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim/transceiver/transceiver.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Feeds a frame at a time and takes what is due then.
Bytes exchange(sim::Transceiver& t, const Bytes& frame, std::uint64_t at = 0) {
  // All bytes arrive at the same moment. A reply that a fault puts off is not returned here and
  // needs a takeDue with a later time.
  for (std::uint8_t b : frame) t.receive(b, at);
  return t.takeDue(at);
}

// The first byte counts the bytes between itself and the checksum, and the checksum brings the sum
// of the frame to a multiple of 256: 01h + 33h + CCh = 100h.
const Bytes kHello{0x01, 0x33, 0xCC};
const Bytes kAck{0x01, 0x4D, 0xB2};
const Bytes kNak{0x01, 0x48, 0xB7};
const Bytes kTypeRequest{0x01, 0x38, 0xC7};
const Bytes kListRequest{0x03, 0x36, 0x0F, 0xFF, 0xB9};
const Bytes kIdRequest{0x03, 0x36, 0x10, 0xFF, 0xB8};
const Bytes kClearAll{0x01, 0x35, 0xCA};
const Bytes kClearUnprotected{0x01, 0x34, 0xCB};

// pkChannel for channel 3, 2182.00 kHz, U E S, as the programmer sends it.
const Bytes kChannel3{0x0F, 0x0F, 0x80, 0x03, 0x08, 0x86, 0x00, 0x08, 0x86, 0x00,
                      0x07, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x3E};

TEST(SimTransceiver, HelloTypeAndEnd) {
  const struct {
    sim::Model model;
    Bytes typeReply;
  } cases[] = {
      {sim::Model::m5720, {0x0A, 0x11, 0x01, '6', '3', '-', '4', '8', '1', '5', '8', 0x44}},
      {sim::Model::m5860, {0x0A, 0x11, 0x01, '6', '3', '-', '4', '8', '1', '5', '7', 0x45}},
  };
  for (const auto& c : cases) {
    sim::Transceiver t(c.model);
    EXPECT_EQ(exchange(t, kHello), kAck);
    EXPECT_EQ(exchange(t, kTypeRequest), c.typeReply);
    // The type reply waits for an acknowledgement, which is itself acknowledged; a second one
    // finds nothing open and gets no answer.
    EXPECT_EQ(exchange(t, kAck), kAck);  // the end of the exchange
    EXPECT_EQ(exchange(t, kAck), Bytes{});  // nothing is waiting for an acknowledgement
  }
}

TEST(SimTransceiver, ChannelsAreStoredAndListedWithTheirComments) {
  sim::Transceiver t;
  EXPECT_EQ(exchange(t, kChannel3), kAck);
  ASSERT_EQ(t.channels().size(), 1u);
  // The record leaves out the count and the command byte, so record[8] is byte 10 of the frame.
  EXPECT_EQ(t.channels().at(3).record[8], 0x07);
  // Stored after channel 3 but listed before it. The two comment characters make the frame 12h =
  // 18 bytes: the command, 14 record bytes, the comment length and "AB". Channel 3 without a
  // comment has 10h.
  t.store(sim::makeChannel(1, 0x1234, 0x56, 0x789A, 0xBC, 0x3F, "AB"));
  // Listed in number order, each after the acknowledgement of the one before.
  EXPECT_EQ(exchange(t, kListRequest),
            (Bytes{0x12, 0x0F, 0x80, 0x01, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x3F, 0x00, 0x00, 0x00, 0xFF, 0xFF,
                   0x02, 'A', 'B', 0x32}));
  EXPECT_EQ(exchange(t, kAck), (Bytes{0x10, 0x0F, 0x80, 0x03, 0x08, 0x86, 0x00, 0x08, 0x86, 0x00, 0x07, 0x00,
                                      0x00, 0x00, 0xFF, 0xFF, 0x00, 0x3D}));
  EXPECT_EQ(exchange(t, kAck), kAck);
}

// pkChannel for a channel number at 3000.00 kHz, U E S, with its checksum.
Bytes channelFrame(std::uint8_t number) {
  // The frequency 3000 is 0BB8h, high byte first, and stands twice.
  Bytes f{0x0F, 0x0F, 0x80, number, 0x0B, 0xB8, 0x00, 0x0B, 0xB8, 0x00, 0x07, 0x00, 0x00, 0x00, 0xFF, 0xFF};
  unsigned sum = 0;
  for (std::uint8_t b : f) sum += b;
  // For channel 3 the bytes add up to 1068, which leaves 44 modulo 256, so the checksum is 212 =
  // D4h. If nothing were left over, 100h would be cut to 00h by the cast.
  f.push_back(static_cast<std::uint8_t>(0x100 - sum % 256));
  return f;
}

// The channel numbers of a listing of the memory, each frame acknowledged.
std::vector<int> listedNumbers(sim::Transceiver& t) {
  std::vector<int> numbers;
  Bytes reply = exchange(t, kListRequest);
  // The final acknowledgement is 3 bytes long and ends the loop; the size test also makes reading
  // reply[3] valid.
  while (reply.size() > 4 && reply[1] == 0x0F) {
    numbers.push_back(reply[3]);
    reply = exchange(t, kAck);
  }
  // A listing that stops with silence or an error reply fails here instead of passing as a short
  // one.
  EXPECT_EQ(reply, kAck);
  return numbers;
}

// Listed by number, or in the order programmed: a channel programmed again keeps its place,
// one cleared and programmed again goes last, protected ones keep theirs through a clear.
TEST(SimTransceiver, ListsItsChannelsByNumberOrInTheOrderProgrammed) {
  const struct {
    sim::AnswerOrder order;
    std::vector<int> programmed, again, afterClear;
  } cases[] = {
      {sim::AnswerOrder::Number, {3, 5, 9}, {3, 5, 9}, {3, 5, 9}},
      {sim::AnswerOrder::Programmed, {5, 3, 9}, {5, 3, 9}, {9, 5, 3}},
  };
  const Bytes five = channelFrame(5), three = channelFrame(3);
  for (const auto& c : cases) {
    sim::Transceiver t;
    t.setAnswerOrder(c.order);
    EXPECT_EQ(exchange(t, five), kAck);
    EXPECT_EQ(exchange(t, three), kAck);
    // Stored directly, as a protected channel, so that it survives the clear below.
    t.store(sim::makeChannel(9, 3000, 0, 3000, 0, 0x07, "", true));
    EXPECT_EQ(listedNumbers(t), c.programmed);
    EXPECT_EQ(exchange(t, five), kAck);
    EXPECT_EQ(listedNumbers(t), c.again);
    // Removes 5 and 3 and leaves the protected 9. Programmed again, 5 and 3 then follow it, which
    // turns the order 5, 3, 9 into 9, 5, 3.
    EXPECT_EQ(exchange(t, kClearUnprotected), kAck);
    EXPECT_EQ(exchange(t, five), kAck);
    EXPECT_EQ(exchange(t, three), kAck);
    EXPECT_EQ(listedNumbers(t), c.afterClear);
  }
}

TEST(SimTransceiver, NakResendsTheLastFrame) {
  sim::Transceiver t;
  t.store(sim::makeChannel(1, 3000, 0, 3000, 0, 0x07));
  const Bytes first = exchange(t, kListRequest);
  // Two empty replies would compare equal below and prove nothing.
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(exchange(t, kNak), first);
  // The repeat does not use up the pending acknowledgement: this one still ends the listing.
  EXPECT_EQ(exchange(t, kAck), kAck);
}

TEST(SimTransceiver, IdentificationAndErrors) {
  sim::Transceiver t;
  const std::uint8_t id[7] = {1, 2, 3, 4, 5, 6, 7};
  t.setIdentification(id);
  EXPECT_EQ(exchange(t, kIdRequest), (Bytes{0x0A, 0x10, 0x00, 0x07, 1, 2, 3, 4, 5, 6, 7, 0xC3}));
  EXPECT_EQ(exchange(t, kAck), kAck);

  // Apart from the first row, the checksums are right, so each reply is due to the content.
  // Channel 0 needs 41h and channel 16 needs 31h where channel 3 has 3Eh.
  const struct {
    const char* name;
    Bytes frame;
    Bytes reply;
  } errors[] = {
      {"bad checksum", {0x01, 0x33, 0xCD}, kNak},
      {"unknown command", {0x01, 0x37, 0xC8}, {0x01, 0x49, 0xB6}},
      {"unknown item", {0x03, 0x36, 0x11, 0xFF, 0xB7}, {0x01, 0x4A, 0xB5}},
      {"channel number 0", {0x0F, 0x0F, 0x80, 0x00, 0x08, 0x86, 0x00, 0x08, 0x86, 0x00, 0x07, 0x00, 0x00, 0x00,
                            0xFF, 0xFF, 0x41}, {0x01, 0x4A, 0xB5}},
      {"channel number 16", {0x0F, 0x0F, 0x80, 0x10, 0x08, 0x86, 0x00, 0x08, 0x86, 0x00, 0x07, 0x00, 0x00, 0x00,
                             0xFF, 0xFF, 0x31}, {0x01, 0x4A, 0xB5}},
  };
  for (const auto& e : errors) EXPECT_EQ(exchange(t, e.frame), e.reply) << e.name;

  // Channel 9 fills the single place, so channel 3, a new number, is refused.
  t.setCapacity(1);
  t.eraseAll();
  t.store(sim::makeChannel(9, 3000, 0, 3000, 0, 0x07));
  EXPECT_EQ(exchange(t, kChannel3), (Bytes{0x01, 0x4B, 0xB4}));  // memory full
}

TEST(SimTransceiver, ClearsKeepProtectedChannelsOnlyForTheUnprotectedClear) {
  sim::Transceiver t;
  t.store(sim::makeChannel(1, 3000, 0, 3000, 0, 0x07, "", true));
  t.store(sim::makeChannel(2, 3000, 0, 3000, 0, 0x07));
  // The narrower clear goes first; after a full clear there would be nothing left to tell the two
  // apart.
  EXPECT_EQ(exchange(t, kClearUnprotected), kAck);
  ASSERT_EQ(t.channels().size(), 1u);
  EXPECT_EQ(t.channels().begin()->first, 1);
  EXPECT_EQ(exchange(t, kClearAll), kAck);
  EXPECT_TRUE(t.channels().empty());
}

TEST(SimTransceiver, Faults) {
  const struct {
    const char* name;
    // The numbers after the kind are, as the cases show, the trigger, the count, a delay in ms,
    // the index of the dropped byte, the error code and how many triggers to skip. Trigger 51 is
    // 33h, the command in kHello; error code 75 is 4Bh.
    sim::Fault fault;
    Bytes now;
    Bytes later;  // due 10 s on
  } cases[] = {
      {"silence", {sim::FaultKind::Silence, 51, 1}, {}, {}},
      {"delay", {sim::FaultKind::Delay, 51, 1, 2000}, {}, kAck},
      {"bad checksum", {sim::FaultKind::BadChecksum, 51, 1}, {0x01, 0x4D, 0xB3}, {}},
      {"dropped byte", {sim::FaultKind::DropByte, 51, 1, 0, 1}, {0x01, 0xB2}, {}},
      {"error reply", {sim::FaultKind::ErrorReply, 51, 1, 0, 0, 75}, {0x01, 0x4B, 0xB4}, {}},
      {"other trigger", {sim::FaultKind::Silence, 56, 1}, kAck, {}},
      {"skipped once", {sim::FaultKind::Silence, 51, 1, 0, 0, 0, 1}, kAck, {}},
  };
  for (const auto& c : cases) {
    sim::Transceiver t;
    t.addFault(c.fault);
    EXPECT_EQ(exchange(t, kHello, 1000), c.now) << c.name;
    // The delayed reply to a frame at 1000 falls due at 3000 and is collected here. For silence
    // the result must stay empty: that reply is dropped, not postponed.
    EXPECT_EQ(t.takeDue(11000), c.later) << c.name;
  }
  // A fault of count 1 hits once; a negative count always.
  sim::Transceiver once;
  once.addFault({sim::FaultKind::Silence, 51, 1});
  EXPECT_EQ(exchange(once, kHello), Bytes{});
  EXPECT_EQ(exchange(once, kHello), kAck);
  sim::Transceiver always;
  always.addFault({sim::FaultKind::Silence, 51, -1});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(exchange(always, kHello), Bytes{});
}

TEST(SimTransceiver, WrongModelAndInvalidTypeReply) {
  sim::Transceiver t(sim::Model::m5720);
  t.setReportedType("XYZ");
  t.setTypeValid(false);
  // The flag after 11h is 00h for an invalid type, where a normal reply has 01h, and the short
  // name is filled up with spaces to eight characters.
  EXPECT_EQ(exchange(t, kTypeRequest), (Bytes{0x0A, 0x11, 0x00, 'X', 'Y', 'Z', ' ', ' ', ' ', ' ', ' ', 0x3A}));
}

TEST(SimTransceiver, AnUnfinishedFrameIsGivenUpAfterAPause) {
  sim::Transceiver t;
  // 0Fh announces 15 more bytes and a checksum, but only one follows. If the fragment were kept,
  // the later hello would be taken as its middle.
  t.receive(0x0F, 0);
  t.receive(0x0F, 10);
  // The rest never comes; a new frame later is understood.
  EXPECT_EQ(exchange(t, kHello, 5000), kAck);
}

TEST(SimTransceiver, LogsEveryByteBothWays) {
  sim::Transceiver t;
  exchange(t, kHello, 7);
  EXPECT_EQ(t.bytesFromPc(), kHello);
  EXPECT_EQ(t.bytesToPc(), kAck);
  // Three bytes in and three out, in order of time, so entry 3 is the first byte of the reply.
  ASSERT_EQ(t.log().size(), 6u);
  EXPECT_TRUE(t.log()[0].fromPc);
  EXPECT_EQ(t.log()[0].atMs, 7u);
  EXPECT_FALSE(t.log()[3].fromPc);
  EXPECT_EQ(t.idsFromPc(), Bytes{0x33});
}

// The executable prints its pty and answers on it.
TEST(SimTransceiverProgram, ServesOnThePtyItPrints) {
  const char* build = std::getenv("HFPROG_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const std::string program = std::string(build) + "/sim/transceiver/sim-transceiver";
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Standard output must point at the pipe before the exec, since the new program prints its pty
    // name there.
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execl(program.c_str(), program.c_str(), "--model", "5860", static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the write end still open here, fgets would wait for ever if the child ended without
  // printing.
  close(out[1]);
  FILE* f = fdopen(out[0], "r");
  char line[256] = {};
  // Waiting for the line also makes sure that the pty exists before it is opened.
  ASSERT_NE(fgets(line, sizeof line, f), nullptr);
  std::string path(line);
  while (!path.empty() && path.back() == '\n') path.pop_back();
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0) << path;
  termios tio{};
  tcgetattr(fd, &tio);
  // Without raw mode the terminal would hold bytes back until a line end and could echo or change
  // them.
  cfmakeraw(&tio);
  // With VMIN at 0, a read returns 0 once VTIME, counted in tenths of a second, has passed, and
  // that ends the loop below if the program stays silent.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 20;  // a reply within 2 s
  tcsetattr(fd, TCSANOW, &tio);
  ASSERT_EQ(write(fd, kTypeRequest.data(), kTypeRequest.size()), 3);
  Bytes got;
  std::uint8_t buf[64];
  // The reply may come in pieces, so reading goes on until its 12 bytes are there.
  while (got.size() < 12) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.insert(got.end(), buf, buf + n);
  }
  EXPECT_EQ(got, (Bytes{0x0A, 0x11, 0x01, '6', '3', '-', '4', '8', '1', '5', '7', 0x45}));
  close(fd);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  // SIGTERM must lead to an ordinary exit with code 0; a process killed by the signal would not
  // count as exited.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  fclose(f);
}

}  // namespace
