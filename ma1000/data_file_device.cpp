#include "ma1000/data_file_device.h"

#include <unistd.h>

#include <cstdint>

#include "ma1000/ma1000_read_program.h"
#include "platform/crt/crt.h"
#include "platform/dos/drives.h"
#include "platform/dos/errors.h"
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

// The work file that holds the binary form of an Intel HEX data file while the program runs,
// beside the data file (the current directory unless parameter 2 names another one). Its name
// is no DOS name (so no file screen lists it and no operator's file of the DOS world has it),
// carries the process number and is taken only when nothing of that name exists. From its
// conversion on, BinaryTargetMark marks it, so that a signal that ends the program removes it.
std::string gWorkFile;

std::string newWorkFileName(const std::string& dataFile) {
  const std::string stem = ".promser-" + std::to_string(::getpid()) + "-";
  for (unsigned n = 0;; ++n) {
    const std::string name = WorkFilePath(dataFile, stem + std::to_string(n) + ".img");
    dos::ResolvedPath p;
    if (dos::resolvePath(name, p) != 0 || !p.exists) {
      // Kept whole, so that it names the same file whatever becomes the current directory.
      std::string full;
      return dos::expandPath(name, full) == 0 ? full : name;
    }
  }
}

// The work file goes; the next read converts the Intel HEX file afresh. The mark stays until
// the file is gone: a hangup often comes while the program is already ending on the closed
// terminal, and a signal that ends it here must still remove the file.
void dropWorkFile() {
  if (DataFileIsHex == 1) dos::deleteFile(gWorkFile);
  BinaryTargetMark.clear();
  DataFileIsHex = 0;
  gWorkFile.clear();
}

// PROGRAM EPROM on an Intel HEX data file: the image into the binary of the work file (as
// MergeImageIntoFile puts it into a binary data file), the Intel HEX file replaced by a
// complete new one, then the work file. A failure leaves both files as they were.
void programIntelHexDataFile(bool& Failed) {
  Failed = true;
  std::vector<std::uint8_t> binary;
  int e = dos::ioResultFromDosError(dos::readWholeFile(gWorkFile, binary, 2 * kImageSize));
  if (e == 0 && binary.size() != kImageSize && binary.size() != 2 * kImageSize)
    e = dos::kIoDiskRead;
  if (!CheckIoResult(HexSourceName, e)) return;
  std::copy(ImageBuffer, ImageBuffer + kImageSize, binary.end() - kImageSize);
  if (!WriteIntelHexFile(binary)) return;
  Failed = false;
  dos::File out;
  e = out.create(gWorkFile);
  if (e == 0) e = DataFileWriter(out, binary);
  if (out.isOpen() && out.close() != 0 && e == 0) e = dos::kIoDiskWrite;
  if (e != 0) dropWorkFile();
}

}  // namespace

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
    f.close();
    // Once converted, the image is in the work file until the end: the data file is not
    // looked at again. Otherwise its form is known before the screen says what is done to it.
    if (DataFileIsHex == 1) {
      if (ImageSourceMode != 1) ImageFileName = gWorkFile;
    } else if (DataFileFormOf(name) == DataFileForm::IntelHex) {
      HexSourceName = name;
      BinaryTargetName = newWorkFileName(name);
      if (ConvertIntelHexToBinary() == HexConversion::Converted) {
        DataFileIsHex = 1;
        gWorkFile = BinaryTargetName;
        if (ImageSourceMode != 1) ImageFileName = gWorkFile;
      } else {
        Ok = false;
      }
    }
  }
  ClearScreen();
}

void ProgramEpromViaProgrammer(bool& Failed) {
  if (DataFileIsHex == 1)
    programIntelHexDataFile(Failed);
  else
    MergeImageIntoFile(Failed);
  // ProgramTargetMode 0 (the MA1000 after the file) is set by no path of this program. A
  // data file that could not be written is not programmed either.
  if (!Failed && ProgramTargetMode == 0) ProgramEpromThroughMA1000(Failed);
}

void RemoveWorkFileAtExit() { dropWorkFile(); }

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
