// sim-transceiver: a simulated transceiver on a pseudo-terminal.
//
//   sim-transceiver [--model 5720|5860] [--protect N[,N...]] [--order number|programmed]
//                   [--delay MS] [--answer N] [--silent] [--log]
//
// Prints the path of the terminal to use as the serial port (DOS_COM1=<path> km) and serves
// until interrupted. --protect marks channel numbers as protected: they survive a clear of
// the unprotected channels. --order says in which order the channels are listed: by number
// (the default) or in the order they were programmed. --delay holds every reply back MS milliseconds (a transceiver that
// takes its time). --answer N replies N times and then goes silent (a transceiver switched off
// in the middle of an operation); --silent never replies. --log writes every byte, each way,
// to standard error.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>

#include "sim/transceiver/pty_transceiver.h"

namespace {

std::atomic<bool> stopping{false};

void onSignal(int) { stopping.store(true); }

int usage() {
  std::fprintf(stderr,
               "usage: sim-transceiver [--model 5720|5860] [--protect N[,N...]] [--order number|programmed]\n"
               "                       [--delay MS] [--answer N] [--silent] [--log]\n");
  return 2;
}

// The value named by an option's word; false when the word names none.
template <typename T>
bool choose(const std::string& word, std::initializer_list<std::pair<const char*, T>> choices, T& value) {
  for (const auto& [name, choice] : choices) {
    if (word == name) {
      value = choice;
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  sim::Model model = sim::Model::m5720;
  std::set<std::uint16_t> protectedNumbers;
  sim::AnswerOrder order = sim::AnswerOrder::Number;
  bool logging = false;
  long delayMs = 0;
  long answers = -1;  // replies before falling silent; -1: no end
  auto number = [](const char* text, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return *text != '\0' && *end == '\0' && value >= 0 && value <= 3600000;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--model" && i + 1 < argc) {
      if (!choose(argv[++i], {{"5720", sim::Model::m5720}, {"5860", sim::Model::m5860}}, model)) return usage();
    } else if (arg == "--protect" && i + 1 < argc) {
      std::string list = argv[++i];
      std::size_t at = 0;
      while (at < list.size()) {
        const std::size_t comma = list.find(',', at);
        const std::string item = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        char* end = nullptr;
        const long n = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end != '\0' || n < 1 || n > 0x3FFF) return usage();
        protectedNumbers.insert(static_cast<std::uint16_t>(n));
        if (comma == std::string::npos) break;
        at = comma + 1;
      }
    } else if (arg == "--order" && i + 1 < argc) {
      if (!choose(argv[++i], {{"number", sim::AnswerOrder::Number}, {"programmed", sim::AnswerOrder::Programmed}},
                  order))
        return usage();
    } else if (arg == "--delay" && i + 1 < argc) {
      if (!number(argv[++i], delayMs)) return usage();
    } else if (arg == "--answer" && i + 1 < argc) {
      if (!number(argv[++i], answers)) return usage();
    } else if (arg == "--silent") {
      answers = 0;
    } else if (arg == "--log") {
      logging = true;
    } else {
      return usage();
    }
  }

  sim::PtyTransceiver pty(model);
  if (!pty.ok()) {
    std::fprintf(stderr, "sim-transceiver: %s\n", pty.error().c_str());
    return 1;
  }
  {
    std::lock_guard<std::mutex> lock(pty.mutex());
    pty.device().setAnswerOrder(order);
    // The first fault that applies to a reply decides: silence once the answers are used up,
    // else the delay.
    if (answers >= 0) {
      sim::Fault silence;
      silence.kind = sim::FaultKind::Silence;
      silence.count = -1;
      silence.skip = static_cast<int>(answers);
      pty.device().addFault(silence);
    }
    if (delayMs > 0) {
      sim::Fault late;
      late.kind = sim::FaultKind::Delay;
      late.count = -1;
      late.delayMs = static_cast<std::uint32_t>(delayMs);
      pty.device().addFault(late);
    }
  }
  struct sigaction sa{};
  sa.sa_handler = onSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);

  std::printf("%s\n", pty.slavePath().c_str());
  std::fflush(stdout);
  std::fprintf(stderr, "sim-transceiver: model %s (%s) on %s; Ctrl-C stops\n",
               model == sim::Model::m5860 ? "5860" : "5720", sim::modelType(model), pty.slavePath().c_str());

  const auto start = std::chrono::steady_clock::now();
  auto now = [&] {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  };
  std::size_t logged = 0;
  while (!stopping.load()) {
    pty.pump(now());
    {
      std::lock_guard<std::mutex> lock(pty.mutex());
      sim::Transceiver& device = pty.device();
      // A channel stored under a protected number keeps its protection.
      for (std::uint16_t n : protectedNumbers) device.setProtected(n, true);
      if (logging) {
        const auto& log = device.log();
        for (; logged < log.size(); ++logged) {
          std::fprintf(stderr, "%s %02X\n", log[logged].fromPc ? "<" : ">", log[logged].byte);
        }
      }
    }
    // Wait a little for more input.
    struct timespec pause{0, 2 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  return 0;
}
