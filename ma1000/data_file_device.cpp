#include "ma1000/data_file_device.h"

#include <array>
#include <cstdint>

#include "platform/crt/crt.h"
#include "platform/dos/files.h"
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
        if (ConvertIntelHexToBinary())
          DataFileIsHex = 1;
        else
          Ok = false;
      }
    }
  }
  ClearScreen();
}

void ProgramEpromViaProgrammer(bool& Failed) {
  MergeImageIntoFile(Failed);
  // ProgramTargetMode 0 (the MA1000 after the file) is set by no path of this program.
}

void ConvertBackAtExit() {
  if (DataFileIsHex != 1) return;
  DataFileIsHex = 0;
  ConvertBinaryToIntelHex();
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
    Ok = false;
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

void StartUpDevice() {}

std::string DeviceBannerLabel() { return "   File Ver.  "; }

bool DeviceSetupMenuItem(std::string&, std::string&) { return false; }

void ChangeDeviceSetup() {}

}  // namespace promcore
