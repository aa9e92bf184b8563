// Programming 15 channels into the simulated transceiver on the real clock: the wall time
// next to the time that the protocol's own pacing implies (50 ms before every byte the PC
// writes, 9600 baud 8N1 for every byte the transceiver sends).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "link_fixture.h"
#include "sim/transceiver/pty_transceiver.h"
#include "tcvrlink/transceiverlink.h"

namespace {

// The link runs on this thread and the simulated transceiver on a second one, joined by a
// pseudo-terminal. Only link.program() is timed; building the list and checking the result happen
// with the timer paused.
void BM_Program15Channels(benchmark::State& state) {
  linktest::RecordingUi ui;
  double wireMs = 0;
  double wallMs = 0;
  std::size_t pcBytes = 0, replyBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    sim::PtyTransceiver pty(sim::Model::m5720);
    // Has to be in place before the link is built below, so that its COM1 leads to the simulated
    // transceiver.
    linktest::ScopedEnv com1("DOS_COM1", pty.slavePath().c_str());
    linktest::ScopedEnv domestic("DOMESTIC", nullptr);
    std::atomic<bool> stop{false};
    const auto start = std::chrono::steady_clock::now();
    std::thread server([&] {
      pty.serve(stop, [&] {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - start)
                                              .count());
      }, 1);
    });
    {
      // The link lives in an inner block so that it is gone before the server thread stops; until
      // then something still answers on the line.
      TransceiverLink link;
      std::vector<ChannelSlot> list;
      for (std::int16_t n = 1; n <= 15; ++n) {
        // Frequencies run from 3000 to 17000 kHz, which fits 16 bits. The cast is needed because
        // an int would be a narrowing conversion inside the braces.
        list.push_back(linktest::makeSlot(n, {static_cast<std::uint16_t>(2000 + 1000 * n), 50}, kNoFrequency, "U",
                                          "E", "S"));
      }
      linktest::fillMainList(list);
      state.ResumeTiming();
      const auto begin = std::chrono::steady_clock::now();
      link.program();
      wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
      state.PauseTiming();
    }
    stop.store(true);
    // The thread uses stop, start and pty by reference, so it must have ended before they go out
    // of scope.
    server.join();
    {
      std::lock_guard<std::mutex> lock(pty.mutex());
      pcBytes = pty.device().bytesFromPc().size();
      replyBytes = pty.device().bytesToPc().size();
      if (pty.device().channels().size() != 15) state.SkipWithError("not all channels programmed");
    }
    // A byte of 8N1 takes 10 bits, about 1.04 ms at 9600 baud. The PC side dominates: a channel
    // frame of 17 bytes costs 850 ms, so 15 of them take 12.75 s.
    wireMs = pcBytes * 50.0 + replyBytes * 10.0 * 1000.0 / 9600.0;
    state.ResumeTiming();
  }
  state.counters["pc_bytes"] = static_cast<double>(pcBytes);
  state.counters["reply_bytes"] = static_cast<double>(replyBytes);
  state.counters["wire_ms"] = wireMs;
  state.counters["wall_over_wire"] = wireMs > 0 ? wallMs / wireMs : 0;
  // The recorder lives outside the loop and collects boxes over all iterations, so the count of
  // two fits the single iteration registered below.
  if (ui.boxes.size() != 2 || ui.boxes.back().text != "Programmed Successfully.") {
    state.SkipWithError("programming did not succeed");
  }
}

// Real time is reported because the run consists mostly of waiting, which CPU time would not show.
BENCHMARK(BM_Program15Channels)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
