// The waits of the MA1000 dialogue and of XMODEM on the host's clock, against a far end played
// on a pseudo-terminal: each wait sleeps until the programmer's character (or the key it also
// waits for) comes and goes on at once, and one that nothing ends keeps its whole time-out.
// On the virtual clock of the other tests a wait of the serial kit lasts its whole time too.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "ma1000/ma1000_dialogue.h"
#include "ma1000/ma1000_read_program.h"
#include "ma1000/xmodem.h"
#include "platform/crt/crt.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "platform/serial/kit1988.h"
#include "promcore/globals.h"
#include "tests/ma1000_dialogue/programmer_fixture.h"
#include "tests/support/keys_only_backend.h"
#include "tests/support/thread_cpu.h"

namespace ma1000 {
namespace {

using Steady = std::chrono::steady_clock;

// A keyboard whose keys arrive on a pipe, as a terminal's arrive on standard input.
class PipeKeyboard final : public testsupport::KeysOnlyBackend {
 public:
  PipeKeyboard() {
    if (::pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  ~PipeKeyboard() override {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  int writeEnd() const { return fds_[1]; }

  bool poll(scr::InputEvent& ev, int waitMs) override {
    pollfd p{fds_[0], POLLIN, 0};
    if (::poll(&p, 1, waitMs < 0 ? 0 : waitMs) <= 0) return false;
    unsigned char c = 0;
    if (::read(fds_[0], &c, 1) != 1) return false;
    ev = scr::InputEvent{};
    ev.kind = scr::InputEvent::Kind::Key;
    ev.key = scr::keyWordOf(c);
    return true;
  }
  int inputDescriptor() override { return fds_[0]; }

 private:
  int fds_[2] = {-1, -1};
};

class ProgrammerWaitTest : public ma1000_test::ProgrammerFixture {
 protected:
  void SetUp() override {
    ProgrammerFixture::SetUp();
    port_ = &UseBarePort();
    dos::setClock(nullptr);  // the host's clock: the waits sleep for real
    auto keyboard = std::make_unique<PipeKeyboard>();
    keyboard_ = keyboard.get();
    scr::setBackend(std::move(keyboard));
    crt::init();
    bool ok = true;
    OpenProgrammerPort(ok);
  }
  void TearDown() override {
    CloseProgrammerPort();
    ProgrammerFixture::TearDown();
  }

  // The far end echoes every character but CR and LF, as the programmer does, and answers a
  // command line with `answer` after `afterMs`.
  void EchoThenAnswer(const std::string& answer, int afterMs) {
    std::string line;
    while (line.find('\n') == std::string::npos) {
      const std::string got = port_->read(1, 3000);
      if (got.empty()) return;
      line += got;
      if (got != "\r" && got != "\n") port_->write(got);
    }
    if (answer.empty()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
    port_->write(answer);
  }

  harness::PtyPair* port_ = nullptr;
  PipeKeyboard* keyboard_ = nullptr;
};

TEST_F(ProgrammerWaitTest, EachWaitSleepsUntilItsCharacterOrKeyAndKeepsItsTimeOut) {
  std::string reply;
  bool ok = true;
  XmodemParams params;
  struct Case {
    const char* what;
    std::function<void()> step;     // the wait, run with Ok true; Ok tells how it ended
    std::function<void()> farEnd;   // the programmer's (and the operator's) side, on a thread
    bool ok;                        // Ok after the step
    long minMs, maxMs;              // wall time of the step
    long maxWakeUps;                // looking every 10 ms (100 ms) would wake far more often
  };
  const Case cases[] = {
      {"a reply in time", [&] { AwaitProgrammerReply(ok, reply, 500); },
       [&] {
         std::this_thread::sleep_for(std::chrono::milliseconds(300));
         port_->write("\r\n+");
       },
       true, 280, 450, 5},
      {"no reply: the whole time-out of 1 s", [&] { AwaitProgrammerReply(ok, reply, 100); }, [] {},
       false, 1000, 1400, 5},
      {"the acknowledgement of a command after 1.2 s",
       [&] { SendProgrammerCommand("DB", ok); }, [&] { EchoThenAnswer(".", 1200); }, true, 1300, 1700,
       9},
      {"Esc typed 1.5 s into the wait of a line gone dead",
       [&] { SendProgrammerCommand("LB", ok); },
       [&] {
         EchoThenAnswer("", 0);
         std::this_thread::sleep_for(std::chrono::milliseconds(1500));
         EXPECT_EQ(::write(keyboard_->writeEnd(), "\x1b", 1), 1);
       },
       false, 1500, 1800, 9},
      {"the receiver's start character after 0.5 s: CRC",
       [&] {
         XmodemSendSetup(params);
         ok = params.CheckType == 1;
       },
       [&] {
         std::this_thread::sleep_for(std::chrono::milliseconds(500));
         port_->write("C");
       },
       true, 480, 700, 5},
      {"the end of a transfer that has not begun, after 0.8 s",
       [&] {
         std::uint8_t blocks = 0;
         initxm(promcore::ComPort, params);
         ok = rfilexm("rx.bin", params, blocks, 1) == 0;
       },
       [&] {
         std::this_thread::sleep_for(std::chrono::milliseconds(800));
         port_->write("\x04");
       },
       true, 780, 1000, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ok = true;
    params = XmodemParams{};
    std::thread farEnd(c.farEnd);
    const long wakeUps = testsupport::threadWakeUps();
    const auto start = Steady::now();
    c.step();
    const long ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start).count());
    const long woke = testsupport::threadWakeUps() - wakeUps;
    farEnd.join();
    EXPECT_EQ(ok, c.ok);
    EXPECT_GE(ms, c.minMs);
    EXPECT_LE(ms, c.maxMs);
    EXPECT_LE(woke, c.maxWakeUps) << ms << " ms";
    port_->read(1 << 16, 50);  // what the PC sent
    FlushProgrammerInput();
  }
}

// The serial kit's wait on a virtual clock lasts its whole time when nothing comes (tries
// counted in such waits keep their length) and ends with the byte that comes.
TEST_F(ProgrammerWaitTest, KitWaitOnAVirtualClockLastsItsTimeUnlessAByteComes) {
  dos::VirtualClock clock;
  dos::setClock(&clock);
  EXPECT_EQ(kit1988::waitForChar(promcore::ComPort, 95), 10);
  EXPECT_EQ(clock.monotonicMs(), 95u);
  port_->write("+");
  const auto end = Steady::now() + std::chrono::seconds(2);
  int status = 10;
  while (status != 0 && Steady::now() < end) status = kit1988::waitForChar(promcore::ComPort, 10);
  EXPECT_EQ(status, 0);
  const std::uint64_t at = clock.monotonicMs();
  EXPECT_EQ(kit1988::waitForChar(promcore::ComPort, 1000), 0);
  EXPECT_EQ(clock.monotonicMs(), at) << "a waiting byte costs no time";
  dos::setClock(nullptr);
}

}  // namespace
}  // namespace ma1000
