/*
 * Joins promser's serial side to a simulated programmer in one thread: when the program waits, the
 * virtual clock moves on and the simulator gets its turn to read and answer. SetUp installs that
 * clock, the serial driver and fresh globals. UseSimulator or UseBarePort then creates a
 * pseudo-terminal and names it in DOS_COM1, so one of them has to run before the port is opened.
 * TearDown takes things apart in reverse, the clock's link to the simulator before the simulator
 * itself.
 */
#include "tests/ma1000_dialogue/programmer_fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

#include "ma1000/xmodem.h"
#include "platform/screen/keys.h"
#include "platform/serial/kit1988.h"
#include "promcore/globals.h"

namespace ma1000_test {

void ServingClock::sleepMs(std::uint32_t ms) {
  clock_.advanceMs(ms);
  const std::uint64_t now = clock_.monotonicMs();
  if (sim != nullptr) {
    // While the two sides talk, the pseudo-terminal is given more time to pass a byte on, so
    // that a slow moment of the host does not change the traffic; a quiet line costs little.
    const std::size_t before = sim->device().log().size();
    // Traffic in the last 200 ms of virtual time counts as talking. A waitUs of 0 switches the
    // longer wait off as well.
    const bool talking = now - lastTrafficMs_ < 200;
    sim->pump(now, talking && waitUs > 0 ? 3000 : waitUs);
    if (sim->device().log().size() != before) lastTrafficMs_ = now;
  } else if (waitUs > 0) {
    ::usleep(static_cast<useconds_t>(waitUs));
  }
}

void ProgrammerFixture::SetUp() {
  PromserFixture::SetUp();
  dos::setClock(&serving_);
  keys_->setExhaustedHandler([] {
    ADD_FAILURE() << "waiting for a key on this screen:\n" << ScreenDump();
    // The exception breaks off the program's key wait, which would otherwise have nothing to end
    // it.
    throw promser_test::ScriptExhausted();
  });
  kit1988::install();
  ma1000::ResetXmodemModule();
  promcore::ComPort = 1;
  promcore::BaudRate = 9600;
  promcore::EpromTypeSet = false;
  promcore::RadioType = 0;
}

void ProgrammerFixture::TearDown() {
  kit1988::remove();
  serving_.sim = nullptr;
  dos::setClock(&*clock_);
  sim_.reset();
  bare_.reset();
  ::unsetenv("DOS_COM1");
  PromserFixture::TearDown();
}

sim::Programmer& ProgrammerFixture::UseSimulator(std::size_t epromSize) {
  // The clock holds a plain pointer, so it is cleared before the next line destroys the old
  // simulator. References to the old device end here too.
  serving_.sim = nullptr;
  sim_ = std::make_unique<sim::PtyProgrammer>(epromSize);
  if (!sim_->ok()) throw std::runtime_error(sim_->error());
  ::setenv("DOS_COM1", sim_->slavePath().c_str(), 1);
  serving_.sim = sim_.get();
  return sim_->device();
}

harness::PtyPair& ProgrammerFixture::UseBarePort() {
  serving_.sim = nullptr;
  bare_ = std::make_unique<harness::PtyPair>();
  if (!bare_->ok()) throw std::runtime_error(bare_->error());
  ::setenv("DOS_COM1", bare_->slavePath().c_str(), 1);
  return *bare_;
}

std::string ProgrammerFixture::BareTraffic() { return bare_->read(1 << 20, 50); }

void ProgrammerFixture::ChooseMenuItem(int item, int from) {
  // Two columns: Left and Right step one item.
  for (int i = from; i > item; --i) Type(scr::kbLeft);
  // One of the two loops runs: from 3 to 5 types Right twice, from 3 to 2 Left once.
  for (int i = from; i < item; ++i) Type(scr::kbRight);
  Type(scr::kbEnter);
}

std::string Printable(const std::string& bytes) {
  std::string s;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F) {
      s += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "<%02X>", c);
      s += buf;
    }
  }
  return s;
}

}  // namespace ma1000_test
