// sim-programmer: a simulated MA1000 EPROM programmer on a pseudo-terminal.
//
//   sim-programmer [--eprom 32|64] [--signature PART] [--image FILE] [--log]
//                  [--silent] [--no-echo] [--reply-delay MS] [--delay CMD=MS]...
//                  [--error CMD=TEXT]... [--gone-at CMD] [--crc] [--xmodem-delay MS]
//                  [--corrupt-block N] [--nak-block N] [--cancel-block N]
//
// Prints the path of the terminal to use as the serial port (DOS_COM1=<path> promser) and
// serves until interrupted. --image makes a file the EPROM in the socket: it is read when
// the programmer uses the chip and rewritten after each programming (a read-only file is a
// chip that cannot be written: it keeps its contents); --signature makes "DS"
// answer with that part name; --log writes every byte, each way, to standard error. Return
// on standard input (or SIGUSR1) is a press of the GO button: in copy mode the loaded master
// is programmed into the EPROM in the socket. Faults: --silent answers nothing, --no-echo
// echoes no command character, --reply-delay holds every reply back, --delay holds back the
// reply of one command (as "LB=5000"), --error makes a command (as "LB", or with its
// argument as "I1 27512") fail with the text, --gone-at makes the line go dead when that
// command comes; --crc receives with CRC rather than the checksum, --xmodem-delay holds back
// every XMODEM answer and block (a slow line); --corrupt-block sends block N with a changed
// byte once, --nak-block refuses block N for ever, --cancel-block cancels the transfer at
// block N.
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dos/attributes.h"
#include "sim/programmer/pty_programmer.h"

namespace {

std::atomic<bool> stopping{false};
std::atomic<bool> goPressed{false};

void onSignal(int) { stopping.store(true); }
void onGo(int) { goPressed.store(true); }

const char kUsage[] =
    "usage: sim-programmer [--eprom 32|64] [--signature PART] [--image FILE] [--log]\n"
    "                      [--silent] [--no-echo] [--reply-delay MS] [--delay CMD=MS]...\n"
    "                      [--error CMD=TEXT]... [--gone-at CMD] [--crc] [--xmodem-delay MS]\n"
    "                      [--corrupt-block N] [--nak-block N] [--cancel-block N]\n"
    "Prints the terminal to use as the serial port and serves on it until Ctrl-C.\n"
    "Return here (or SIGUSR1) presses the GO button: in copy mode the loaded master is\n"
    "programmed into the EPROM in the socket (--image FILE, read afresh at each press).\n";

int usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// The EPROM in the socket as a file: read when the programmer uses the chip (another one may
// have been put in), rewritten through a temporary file after each programming.
void readImage(const std::string& path, std::vector<std::uint8_t>& eprom) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (std::size_t i = 0; i < bytes.size() && i < eprom.size(); ++i)
    eprom[i] = static_cast<std::uint8_t>(bytes[i]);
}

bool writeImage(const std::string& path, const std::vector<std::uint8_t>& eprom) {
  // A read-only file is a chip that cannot be written: renaming over it would replace it.
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && dos::isReadOnlyMode(st.st_mode)) {
    std::fprintf(stderr, "sim-programmer: %s is read-only: the chip keeps its contents\n", path.c_str());
    return false;
  }
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(eprom.data()), static_cast<std::streamsize>(eprom.size()));
    out.flush();
    if (!out) {
      std::fprintf(stderr, "sim-programmer: cannot write %s\n", temp.c_str());
      std::remove(temp.c_str());
      return false;
    }
  }
  // The new file keeps the old one's permissions.
  if (exists) ::chmod(temp.c_str(), st.st_mode & 07777);
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "sim-programmer: cannot replace %s\n", path.c_str());
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

// Whether a line (Return) came on standard input; false for good once it ends or cannot be
// read (a background job).
bool returnTyped(bool& watching) {
  if (!watching) return false;
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0) return false;
  char buf[256];
  const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
  if (n <= 0) {
    watching = false;
    return false;
  }
  for (ssize_t i = 0; i < n; ++i)
    if (buf[i] == '\n' || buf[i] == '\r') return true;
  return false;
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
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--eprom" && hasValue) {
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
    } else if (arg == "--delay" && hasValue) {
      const std::string v = argv[++i];
      const auto eq = v.find('=');
      if (eq == std::string::npos || eq == 0) return usage();
      faults.commandDelays[v.substr(0, eq)] =
          static_cast<std::uint32_t>(std::strtoul(v.c_str() + eq + 1, nullptr, 10));
    } else if (arg == "--gone-at" && hasValue) {
      faults.goneAt = argv[++i];
    } else if (arg == "--xmodem-delay" && hasValue) {
      faults.xmodemDelayMs = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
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
    readImage(image, sim.device().eprom());
    sim.device().readSocket = [&image](std::vector<std::uint8_t>& eprom) { readImage(image, eprom); };
    sim.device().writeSocket = [&image](const std::vector<std::uint8_t>& eprom) { return writeImage(image, eprom); };
  }

  std::printf("%s\n", sim.slavePath().c_str());
  std::fflush(stdout);
  struct sigaction sa{};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  struct sigaction go{};
  go.sa_handler = onGo;
  sigemptyset(&go.sa_mask);
  sigaction(SIGUSR1, &go, nullptr);
  // Read from a terminal as a background job: the read fails instead of stopping the program.
  signal(SIGTTIN, SIG_IGN);
  bool watchingInput = true;

  const auto t0 = std::chrono::steady_clock::now();
  auto now = [&] {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count());
  };
  sim.setSettle(false);
  std::size_t logged = 0;
  while (!stopping.load()) {
    sim.pump(now(), 2000);
    if (returnTyped(watchingInput) || goPressed.exchange(false)) {
      std::string what;
      {
        std::lock_guard<std::mutex> lock(sim.mutex());
        sim.device().pressGo(now(), what);
      }
      std::fprintf(stderr, "sim-programmer: GO: %s\n", what.c_str());
    }
    if (logging) {
      std::lock_guard<std::mutex> lock(sim.mutex());
      const auto& log = sim.device().log();
      for (; logged < log.size(); ++logged)
        std::fprintf(stderr, "%8llu %s %02X\n", static_cast<unsigned long long>(log[logged].ms),
                     log[logged].fromPc ? "PC>" : "<MA", log[logged].byte);
    }
  }
  return 0;
}
