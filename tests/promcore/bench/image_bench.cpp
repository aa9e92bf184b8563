// Verify, decode and PROGRAM EPROM on 4633 images holding 501 channels (and 50 for the growth
// of PROGRAM EPROM with the channel count).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>

#include "platform/crt/crt.h"
#include "platform/dos/clock.h"
#include "platform/screen/headless.h"
#include "promcore/eprom_image.h"
#include "promcore/globals.h"
#include "promcore/image_decode.h"
#include "promcore/image_verify.h"
#include "promcore/program_eprom.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"
#include "promcore/startup.h"
#include "sim/samples/golden_image.h"

namespace {

using namespace promcore;

// A 4633 image holding n channels (made once per n).
const golden::Golden& ImageOf(int n) {
  static std::map<int, golden::Golden> made;
  auto it = made.find(n);
  if (it == made.end()) it = made.emplace(n, golden::GoldenManyChannels(golden::k4633, n)).first;
  return it->second;
}

// The clock member is constructed before the constructor body runs, so the screen set-up already
// sees virtual time. RadioType must be set before SetRadioLimits, which works from it.
struct Setup {
  dos::ScopedVirtualClock clock;
  Setup() {
    scr::setBackend(std::make_unique<scr::HeadlessBackend>());
    crt::init();
    InitScreen();
    ImageBuffer = AllocImageBuffer();
    MemorySentinel = '*';
    RadioType = golden::k4633;
    SetRadioLimits();
  }
};

void Fresh(int channels = 501) {
  const auto& g = ImageOf(channels);
  std::copy(g.image.begin(), g.image.end(), ImageBuffer);
  DisposeChannelList(WorkingList);
  DisposeChannelList(EpromCopyList);
  NewChannelList(WorkingList);
  NewChannelList(EpromCopyList);
  ResetEpromState();
  SetDefaultConfig();
  ClearChangeFlags();
}

// Aborts on failure, as a time for a refused image would mean nothing.
void Verify() {
  bool failed = false;
  VerifyEpromImage(failed, false);
  if (failed) std::abort();
}

void Decode() {
  bool chain = true;
  DecodeEpromImage(false, false, chain);
}

// Adding 1 modulo 100 changes each value and keeps it within 0 to 99: 50 becomes 51, 99 becomes 0.
// The walk starts at Next because the head node carries no channel.
void ChangeAll() {
  for (auto* p = WorkingList->Next; p != nullptr; p = p->Next)
    p->Record.RxHundredths = static_cast<std::uint8_t>((p->Record.RxHundredths + 1) % 100);
}

void Program() {
  bool failed = false;
  ProgramEprom(failed);
  if (failed) std::abort();
}

void BM_Verify(benchmark::State& state) {
  Setup s;
  Fresh();
  for (auto _ : state) Verify();
}
BENCHMARK(BM_Verify)->Unit(benchmark::kMicrosecond);

void BM_Decode(benchmark::State& state) {
  Setup s;
  Fresh();
  Verify();
  for (auto _ : state) Decode();  // the second and later runs merge into full lists
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMicrosecond);

// Times PROGRAM EPROM alone: each run reads the image in afresh (verified and decoded, all
// channels changed when asked) outside the timing.
void ProgramAfterReadIn(benchmark::State& state, bool changeAll) {
  Setup s;
  for (auto _ : state) {
    state.PauseTiming();
    Fresh();
    Verify();
    Decode();
    if (changeAll) ChangeAll();
    state.ResumeTiming();
    Program();
  }
}

void BM_ProgramUnchanged(benchmark::State& state) { ProgramAfterReadIn(state, false); }
BENCHMARK(BM_ProgramUnchanged)->Unit(benchmark::kMicrosecond);

void BM_ProgramAll501Changed(benchmark::State& state) { ProgramAfterReadIn(state, true); }
BENCHMARK(BM_ProgramAll501Changed)->Unit(benchmark::kMicrosecond);

// PROGRAM EPROM with every channel changed, on images of state.range(0) channels: the cost
// grows with the channel count, not with its square.
void BM_ProgramAllChanged(benchmark::State& state) {
  Setup s;
  const int channels = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    Fresh(channels);
    Verify();
    Decode();
    ChangeAll();
    state.ResumeTiming();
    Program();
  }
  state.SetComplexityN(channels);
}
BENCHMARK(BM_ProgramAllChanged)->Arg(50)->Arg(501)->Unit(benchmark::kMicrosecond);

// Only Fresh is left out of the timing here; the cost of ChangeAll is part of the result.
void BM_VerifyDecodeProgram(benchmark::State& state) {
  Setup s;
  for (auto _ : state) {
    state.PauseTiming();
    Fresh();
    state.ResumeTiming();
    Verify();
    Decode();
    ChangeAll();
    Program();
  }
}
BENCHMARK(BM_VerifyDecodeProgram)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
