// sample-eproms: writes sample EPROMs of the 4630/4633 transceivers, each holding a programmed
// channel image, for promser's EPROM data file and the chip in promcard's simulated card.
//   sample-eproms [DIR]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sim/samples/golden_image.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kUsage =
    "usage: sample-eproms [DIR]\n"
    "Writes sample EPROMs of the 4630/4633 transceivers into DIR (default: the current\n"
    "directory), each holding a programmed channel image:\n"
    "  4630.bin 4630S.bin            27C256 (32 KB): the image is the whole EPROM\n"
    "  4630B.bin 4633.bin 4633S.bin  27C512 (64 KB): the image in the upper half, the\n"
    "                                lower half blank\n"
    "  MODEL.hex                     the same EPROMs in Intel HEX\n"
    "  blank256.bin blank512.bin     blank 27C256 and 27C512\n"
    "A .bin or .hex file is an EPROM data file for promser (e.g. copied to eprom.dat); a .bin\n"
    "file is the chip of promcard's simulated card (DOS_MPS1_SIM=$PWD/4633.bin). Files of\n"
    "these names are replaced.\n";

// Intel HEX: a data record for each 32 bytes that are not all FFh, CR LF line ends, then the
// end record.
std::string IntelHex(const Bytes& binary) {
  static const char* digits = "0123456789ABCDEF";
  std::string text;
  auto put = [&text](std::uint8_t b) {
    text += digits[b >> 4];
    text += digits[b & 0x0F];
  };
  for (std::size_t at = 0; at < binary.size(); at += 32) {
    bool blank = true;
    for (std::size_t i = at; i < at + 32; ++i) blank = blank && binary[i] == 0xFF;
    if (blank) continue;
    std::uint8_t sum = 0;
    auto record = [&](std::uint8_t b) {
      put(b);
      sum = static_cast<std::uint8_t>(sum + b);
    };
    text += ':';
    record(32);
    record(static_cast<std::uint8_t>(at >> 8));
    record(static_cast<std::uint8_t>(at & 0xFF));
    record(0x00);
    for (std::size_t i = at; i < at + 32; ++i) record(binary[i]);
    put(static_cast<std::uint8_t>(0x100 - sum));
    text += "\r\n";
  }
  text += ":00000001FF\r\n";
  return text;
}

// The channels of a sample: numbers, frequencies and options that every model takes and
// the channel entry editor accepts as they stand (a receive-only channel has no transmit
// options, a tone pair goes without selcall and emergency, no LU or O for the marine sets).
std::vector<golden::Channel> SampleChannels(golden::Model m) {
  using golden::FlagF;
  using golden::OptionA;
  using golden::OptionB;
  const std::uint8_t usb = 3, lsb = 2;  // sideband codes as stored
  const std::uint8_t optionsOff = OptionB(true, true, true, true);
  return {
      // 1: 2182.00, emergency and whistle.
      {.number = 1, .rxKHz = 2182, .rxHund = 0, .flagF = FlagF(m, false, false),
       .optA = OptionA(usb, true, 3, true, false, true), .optB = optionsOff},
      // 2: 4125.50 / 4417.00, lower sideband.
      {.number = 2, .rxKHz = 4125, .rxHund = 50, .txKHz = 4417, .txHund = 0,
       .flagF = FlagF(m, true, true), .optA = OptionA(lsb, true, 3, true, false, true),
       .optB = optionsOff},
      // 5: 8291.10, receive only.
      {.number = 5, .rxKHz = 8291, .rxHund = 10, .flagF = FlagF(m, true, true),
       .optA = OptionA(usb, true, 3, true, false, false), .optB = optionsOff},
      // 7: 12291.00 / 12300.00, selcall.
      {.number = 7, .rxKHz = 12291, .rxHund = 0, .txKHz = 12300, .txHund = 0,
       .flagF = FlagF(m, true, true), .optA = OptionA(usb, true, 3, true, false, true),
       .optB = OptionB(true, false, true, true)},
      // 9: 6215.50, two tone T1.
      {.number = 9, .rxKHz = 6215, .rxHund = 50, .flagF = FlagF(m, true, true),
       .optA = OptionA(usb, false, 3, true, false, true), .optB = optionsOff},
      // 12: 16001.00, no options.
      {.number = 12, .rxKHz = 16001, .rxHund = 0, .flagF = FlagF(m, true, true),
       .optA = OptionA(usb, true, 3, true, false, true), .optB = optionsOff},
  };
}

// The programmed image of a model: identity, channels, general, two-tone (T1 and T2 set),
// selcall, history of the factory programming and a later one, selcall responses, end
// record, sealed.
golden::Image SampleImage(golden::Model m) {
  golden::ChainImage ci(m);
  ci.IdentRec(golden::GoldenIdent(m));
  ci.ChannelsRec(SampleChannels(m));
  ci.GeneralRec(golden::kGoldenOrder, golden::kGoldenSerial, 0x7B);
  ci.TwoToneRec({1344, 1894, 1262, 1894, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
  ci.SelcallRec();
  ci.HistoryRec({golden::Stamp{1990, 5, 12, 10, 20, 30}, golden::Stamp{1991, 3, 5, 9, 7, 45}});
  ci.ResponseRec();
  ci.EndRec();
  ci.Seal();
  return ci.image();
}

// The whole EPROM of a model: the image, below it a blank lower half on a 27C512.
Bytes Eprom(golden::Model m) {
  Bytes chip;
  if (!golden::Is32K(m)) chip.assign(golden::kImageSize, 0xFF);
  const golden::Image image = SampleImage(m);
  chip.insert(chip.end(), image.begin(), image.end());
  return chip;
}

// Writes a file as a whole: a temporary file beside it, then renamed over it.
bool WriteWhole(const std::string& path, const void* data, std::size_t size) {
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    std::fprintf(stderr, "sample-eproms: cannot create a file beside %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return false;
  }
  ::fchmod(fd, 0644);
  const auto* p = static_cast<const char*>(data);
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < size) {
    const ssize_t n = ::write(fd, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "sample-eproms: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    ::unlink(temp.c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = ".";
  if (argc > 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (argc == 2) {
    const std::string arg = argv[1];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (!arg.empty() && arg[0] == '-') {
      std::fputs(kUsage, stderr);
      return 2;
    }
    dir = arg;
  }
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "sample-eproms: %s is not a directory\n", dir.c_str());
    return 1;
  }
  struct Sample {
    golden::Model model;
    const char* name;
  };
  const Sample samples[] = {{golden::k4630, "4630"},
                            {golden::k4630S, "4630S"},
                            {golden::k4630B, "4630B"},
                            {golden::k4633, "4633"},
                            {golden::k4633S, "4633S"}};
  bool ok = true;
  for (const Sample& s : samples) {
    const Bytes chip = Eprom(s.model);
    const std::string hex = IntelHex(chip);
    ok = WriteWhole(dir + "/" + s.name + ".bin", chip.data(), chip.size()) && ok;
    ok = WriteWhole(dir + "/" + s.name + ".hex", hex.data(), hex.size()) && ok;
  }
  const Bytes blank256(0x8000, 0xFF), blank512(0x10000, 0xFF);
  ok = WriteWhole(dir + "/blank256.bin", blank256.data(), blank256.size()) && ok;
  ok = WriteWhole(dir + "/blank512.bin", blank512.data(), blank512.size()) && ok;
  return ok ? 0 : 1;
}
