#include "ma1000/data_file_device.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "ma1000/ma1000_read_program.h"
#include "platform/crt/crt.h"
#include "platform/dos/drives.h"
#include "platform/dos/fatal.h"
#include "platform/dos/files.h"
#include "platform/serial/kit1988.h"
#include "promcore/eprom_data_file.h"
#include "promcore/eprom_device.h"
#include "promcore/globals.h"
#include "promcore/intel_hex.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"

namespace ma1000 {

using namespace promcore;

namespace {

constexpr std::size_t kMaxFileName = 14;

// The conversion back when a signal ends the program: everything it needs is ready before,
// so that the handler does nothing but system calls and arithmetic on these buffers.
struct SignalConversion {
  char binaryHost[PATH_MAX] = {};
  char workHost[PATH_MAX] = {};
  char hexHost[PATH_MAX] = {};
  std::uint8_t binary[65536 + 1] = {};
  char text[kMaxIntelHexText] = {};
};
SignalConversion gSignal;
volatile sig_atomic_t gConvertOnSignal = 0;
const int kEndingSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};

bool copyPath(char* to, const std::string& from) {
  if (from.empty() || from.size() >= PATH_MAX) return false;
  std::memcpy(to, from.c_str(), from.size() + 1);
  return true;
}

void armSignalConversion() {
  gConvertOnSignal = copyPath(gSignal.binaryHost, dos::hostPath(BinaryTargetName)) &&
                     copyPath(gSignal.workHost,
                              dos::hostPath(WorkFilePath(HexSourceName, "ihexxtemp.tmp"))) &&
                     copyPath(gSignal.hexHost, dos::hostPath(HexSourceName));
}

bool writeAllTo(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

void convertFromSignal() {
  const int in = ::open(gSignal.binaryHost, O_RDONLY);
  if (in < 0) return;
  std::size_t size = 0;
  for (;;) {
    const ssize_t r = ::read(in, gSignal.binary + size, sizeof gSignal.binary - size);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    size += static_cast<std::size_t>(r);
    if (size == sizeof gSignal.binary) break;
  }
  ::close(in);
  // As at the normal end: more than 256 records is a 64 KB EPROM.
  const std::size_t want = size / 128 > 256 ? 65536 : 32768;
  if (size < want) return;
  const std::size_t n =
      EncodeIntelHexInto(std::span<const std::uint8_t>(gSignal.binary, want), gSignal.text);
  if (n == 0) return;
  const int out = ::open(gSignal.workHost, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) return;
  const bool written = writeAllTo(out, gSignal.text, n);
  if (::close(out) != 0 || !written || ::rename(gSignal.workHost, gSignal.hexHost) != 0)
    ::unlink(gSignal.workHost);
}

void onEndingSignal(int sig) {
  const int saved = errno;
  if (gConvertOnSignal) {
    gConvertOnSignal = 0;
    convertFromSignal();
  }
  // Then the signal ends the program as it would have.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
  errno = saved;
}

}  // namespace

std::string DataFileParameter() {
  std::string name = ParamCount() >= 2 ? ParamStr(2) : std::string("eprom.dat");
  if (name.size() > kMaxFileName) name.resize(kMaxFileName);
  return name;
}

void ReadEpromFromFile(bool& Ok) {
  Ok = true;
  const std::string name = DataFileParameter();
  dos::File f;
  if (f.open(name, dos::OpenMode::Read) != 0) {
    Ok = false;
    crt::writeLn();
    if (ParamCount() < 2)
      crt::writeLn("No EPROM.DAT file found ! Hit Return to continue.");
    else
      crt::writeLn("No " + ParamStr(2) + " file found ! Hit return to continue.");
    ReadLine();
  } else {
    std::array<std::uint8_t, 3> head{};
    std::size_t got = 0;
    const int e = f.read(head.data(), head.size(), got);
    f.close();
    // Once converted the file is binary until the end: it is not looked at again, so an image
    // whose first bytes hold a ':' is not taken for Intel HEX. A file too short to tell is
    // left to the image read, which reports it.
    if (e == 0 && DataFileIsHex == 0) {
      bool hex = false;
      for (std::size_t i = 0; i < got; ++i) hex = hex || head[i] == ':';
      if (hex) {
        HexSourceName = name;
        BinaryTargetName = name;
        switch (ConvertIntelHexToBinary()) {
          case HexConversion::Converted:
            DataFileIsHex = 1;
            armSignalConversion();
            break;
          case HexConversion::Binary: break;  // read as the image it is
          case HexConversion::Refused: Ok = false; break;
        }
      }
    }
  }
  ClearScreen();
}

void ProgramEpromViaProgrammer(bool& Failed) {
  MergeImageIntoFile(Failed);
  // ProgramTargetMode 0 (the MA1000 after the file) is set by no path of this program. A
  // data file that could not be written is not programmed either.
  if (!Failed && ProgramTargetMode == 0) ProgramEpromThroughMA1000(Failed);
}

void ConvertBackAtExit() {
  gConvertOnSignal = 0;
  if (DataFileIsHex != 1) return;
  DataFileIsHex = 0;
  ConvertBinaryToIntelHex();
}

void CatchEndingSignals() {
  struct sigaction sa{};
  sa.sa_handler = onEndingSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : kEndingSignals) {
    struct sigaction previous{};
    ::sigaction(sig, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) continue;  // ignored by whoever started us
    ::sigaction(sig, &sa, nullptr);
  }
}

}  // namespace ma1000

namespace promcore {

void ReadEprom(bool& Ok, bool Force) {
  Ok = true;
  if (ImageLoaded && !Force) return;
  ClearScreen();
  WriteAt(" Reading EPROM ! ", 30, 12, true);
  if (ImageSourceMode == 0) {
    // Reading through the MA1000 is set by no path of this program.
    DeviceHookStub();
    ma1000::ReadEpromViaProgrammer(Ok);
  } else {
    ma1000::ReadEpromFromFile(Ok);
  }
  if (Ok) LoadImageFromFile(Ok);
  ImageLoaded = Ok;
}

void ProgramEpromFromImage(bool& Failed) {
  DeviceHookStub();
  ma1000::ProgramEpromViaProgrammer(Failed);
}

void SetUpDeviceAfterRadioChoice() {
  ImageSourceMode = 2;
  ProgramTargetMode = 2;
  SetImageFileNames();
}

void StartUpDevice() {
  // The serial kit's driver is hooked for the whole run and unhooked on every way out.
  kit1988::install();
  dos::atProgramEnd(kit1988::remove);
}

std::string DeviceBannerLabel() { return "   File Ver.  "; }

bool DeviceSetupMenuItem(std::string&, std::string&) { return false; }

void ChangeDeviceSetup() {}

}  // namespace promcore
