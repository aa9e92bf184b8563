// sim-programmer: a simulated MA1000 EPROM programmer on a pseudo-terminal.
//
//   sim-programmer [--eprom 32|64] [--signature PART] [--image FILE] [--log]
//                  [--silent] [--no-echo] [--reply-delay MS] [--error CMD=TEXT]...
//                  [--crc] [--corrupt-block N] [--nak-block N] [--cancel-block N]
//
// Prints the path of the terminal to use as the serial port (DOS_COM1=<path> promser) and
// serves until interrupted. --image loads the EPROM's contents from a file (and writes them
// back at the end); --signature makes "DS" answer with that part name; --log writes every
// byte, each way, to standard error. Faults: --silent answers nothing, --no-echo echoes no
// command character, --reply-delay holds every reply back, --error makes a command (as
// "LB", or with its argument as "I1 27512") fail with the text; --crc receives with CRC
// rather than the checksum; --corrupt-block sends block N with a changed byte once,
// --nak-block refuses block N for ever, --cancel-block cancels the transfer at block N.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "sim/programmer/pty_programmer.h"

namespace {

std::atomic<bool> stopping{false};

void onSignal(int) { stopping.store(true); }

int usage() {
  std::fprintf(stderr,
               "usage: sim-programmer [--eprom 32|64] [--signature PART] [--image FILE] [--log]\n"
               "                      [--silent] [--no-echo] [--reply-delay MS] [--error CMD=TEXT]...\n"
               "                      [--crc] [--corrupt-block N] [--nak-block N] [--cancel-block N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t size = 32768;
  std::string signature;
  std::string image;
  bool logging = false;
  sim::ProgrammerFaults faults;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--eprom" && hasValue) {
      const std::string v = argv[++i];
      if (v == "32") size = 32768;
      else if (v == "64") size = 65536;
      else return usage();
    } else if (arg == "--signature" && hasValue) {
      signature = argv[++i];
    } else if (arg == "--image" && hasValue) {
      image = argv[++i];
    } else if (arg == "--log") {
      logging = true;
    } else if (arg == "--silent") {
      faults.silent = true;
    } else if (arg == "--no-echo") {
      faults.noEcho = true;
    } else if (arg == "--reply-delay" && hasValue) {
      faults.replyDelayMs = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--crc") {
      faults.receiveWithCrc = true;
    } else if (arg == "--corrupt-block" && hasValue) {
      faults.corruptBlock = std::atoi(argv[++i]);
      faults.corruptTimes = 1;
    } else if (arg == "--nak-block" && hasValue) {
      faults.nakBlock = std::atoi(argv[++i]);
      faults.nakTimes = 1 << 30;
    } else if (arg == "--cancel-block" && hasValue) {
      faults.cancelBlock = std::atoi(argv[++i]);
    } else if (arg == "--error" && hasValue) {
      const std::string v = argv[++i];
      const auto eq = v.find('=');
      if (eq == std::string::npos) return usage();
      faults.errorReplies[v.substr(0, eq)] = v.substr(eq + 1);
    } else {
      return usage();
    }
  }

  sim::PtyProgrammer sim(size);
  if (!sim.ok()) {
    std::fprintf(stderr, "sim-programmer: %s\n", sim.error().c_str());
    return 1;
  }
  sim.device().faults() = faults;
  sim.device().setSignature(signature);
  if (!image.empty()) {
    std::ifstream in(image, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t i = 0; i < bytes.size() && i < size; ++i)
      sim.device().eprom()[i] = static_cast<std::uint8_t>(bytes[i]);
  }

  std::printf("%s\n", sim.slavePath().c_str());
  std::fflush(stdout);
  struct sigaction sa{};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);

  const auto t0 = std::chrono::steady_clock::now();
  auto now = [&] {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count());
  };
  sim.setSettle(false);
  std::size_t logged = 0;
  while (!stopping.load()) {
    sim.pump(now(), 2000);
    if (logging) {
      std::lock_guard<std::mutex> lock(sim.mutex());
      const auto& log = sim.device().log();
      for (; logged < log.size(); ++logged)
        std::fprintf(stderr, "%8llu %s %02X\n", static_cast<unsigned long long>(log[logged].ms),
                     log[logged].fromPc ? "PC>" : "<MA", log[logged].byte);
    }
  }
  if (!image.empty()) {
    std::ofstream out(image, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(sim.device().eprom().data()),
              static_cast<std::streamsize>(sim.device().eprom().size()));
  }
  return 0;
}
