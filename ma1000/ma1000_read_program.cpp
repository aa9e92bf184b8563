#include "ma1000/ma1000_read_program.h"

#include <vector>

#include "ma1000/data_file_device.h"
#include "ma1000/ma1000_dialogue.h"
#include "platform/crt/crt.h"
#include "platform/dos/fatal.h"
#include "platform/dos/files.h"
#include "platform/serial/kit1988.h"
#include "promcore/eprom_data_file.h"
#include "promcore/eprom_image.h"
#include "promcore/globals.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"

namespace ma1000 {

using namespace promcore;

namespace {

void writeNumberLine(const char* text, int value) {
  crt::writeLn(std::string(text) + std::to_string(value));
}

// The report of the last failed transfer ("Error in sfilexm check = 84"), for the failure
// screen; empty when no transfer of this run failed.
std::string gTransferError;

void flushBothQueues(const XmodemParams& Params) {
  if (kit1988::flushOutput(Params.Port) != 0) crt::writeLn("Flushing the output queue");
  if (kit1988::flushInput(Params.Port) != 0) crt::writeLn("Flushing the input queue");
}

void setUpRecord(XmodemParams& Params) {
  const std::uint16_t st = initxm(ComPort, Params);
  if (st != 0) writeNumberLine("Error in initxm = ", st);
}

// The first 32,768 bytes of the image buffer as "tempy" (256 records of 128 bytes).
void writeTransferFile() {
  const std::uint8_t* image = ImageBuffer;
  dos::File f;
  // The first failure is kept, so a close error counts only when create and write went well. It
  // goes to runtimeError and not into an Ok for the caller.
  int st = f.create(kTransferFile);
  std::size_t written = 0;
  if (st == 0) st = f.write(image, kImageSize, written);
  const int closed = f.isOpen() ? f.close() : 0;
  if (st == 0) st = closed;
  if (st != 0) dos::runtimeError(st == 39 ? 101 : st);
}

}  // namespace

void XmodemReceiveSetup(XmodemParams& Params) {
  setUpRecord(Params);
  flushBothQueues(Params);
}

void XmodemSendSetup(XmodemParams& Params) {
  setUpRecord(Params);
  const std::int32_t start = ClockHundredths();
  char c = 0;
  bool came = false;
  for (std::int32_t elapsed = 0; elapsed < 1000; elapsed = HundredthsSince(start)) {
    if (TakeProgrammerChar(c) && (c == static_cast<char>(Params.Nak) || c == 'C')) {
      came = true;
      break;
    }
    WaitForProgrammer(static_cast<std::uint32_t>(1000 - elapsed) * 10);
  }
  if (came) {
    if (c == static_cast<char>(Params.Nak)) {
      if (Params.CheckType != 0) {
        crt::write("Receiver is using checksum. ");
        crt::writeLn("Altering parameters record.");
        Params.CheckSize = 1;
        Params.CheckType = 0;
        crt::writeLn("Checksum has been installed");
      }
    } else if (Params.CheckType == 0) {
      SetCheckType(1, Params);
      crt::writeLn("CRC checking is installed");
    }
  }
  Params.ErrorCount = 0;
  flushBothQueues(Params);
}

void XmodemReceiveFile(bool& Ok, XmodemParams& Params, const std::string& FileName, int SizeCode) {
  std::uint8_t blocks = 0;
  const std::uint16_t st = rfilexm(FileName, Params, blocks, SizeCode);
  if (st != 0) {
    gTransferError = "Error in rfilexm check = " + std::to_string(st);
    crt::writeLn(gTransferError);
    Ok = false;
  }
}

void XmodemSendFile(bool& Ok, XmodemParams& Params, const std::string& FileName, int SizeCode) {
  std::uint16_t blocks = 0;
  const std::uint16_t st = sfilexm(FileName, Params, blocks, SizeCode);
  if (st != 0) {
    Ok = false;
    gTransferError = "Error in sfilexm check = " + std::to_string(st);
    crt::writeLn(gTransferError);
  } else {
    Ok = true;
  }
}

void ReadEpromViaProgrammer(bool& Ok) {
  const std::string dataFile = DataFileParameter();
  std::string Reply;
  XmodemParams params;
  gTransferError.clear();
  Ok = true;
  OpenProgrammerPort(Ok);
  GetProgrammerPrompt(Ok);
  if (Ok) {
    SetEpromType(Ok, false);
    EpromTypeSet = Ok;
  }
  ClearScreen();
  CursorOff();
  WriteAt(" Reading EPROM ! ", 30, 12, true);
  WriteAt(" Loading EPROM  !  ", 30, 20, true);
  SendProgrammerCommand("LB", Ok);
  AwaitProgrammerReply(Ok, Reply, 1000);
  WriteAt("   Downloading  !  ", 30, 20, true);
  SendProgrammerCommand("R", Ok);
  if (Ok) {
    XmodemReceiveSetup(params);
    XmodemReceiveFile(Ok, params, dataFile, 1);
  }
  if (!Ok) ShowProgrammerFailure(Reply, gTransferError);
  CloseProgrammerPort();
  CursorOn();
}

void BlankCheck(bool& Ok, bool& Blank) {
  // The reply of a chip that is not blank ("'NOT BLANK'") answers only this question: it is
  // not the text of a failure of the programming.
  std::string reply;
  Blank = Ok;
  SendProgrammerCommand("DB", Blank);
  AwaitProgrammerReply(Blank, reply, 30000);
  Ok = true;
}

// Sends the data file itself and not ImageBuffer, so the image must have been merged into that
// file before.
void SendFullImage(bool& Ok, std::string& Reply, XmodemParams& Params, const std::string& DataFile) {
  SendProgrammerCommand("I2", Ok);
  SendProgrammerCommand("0000", Ok);
  AwaitProgrammerReply(Ok, Reply, 800);
  SendProgrammerCommand("I5", Ok);
  SendProgrammerCommand("FFFF", Ok);
  AwaitProgrammerReply(Ok, Reply, 800);
  SendProgrammerCommand("W", Ok);
  XmodemSendSetup(Params);
  CursorOff();
  WriteAt("  Sending 64k data to MA1000...   ", 12, 10, true);
  if (Ok) XmodemSendFile(Ok, Params, DataFile, 0);
}

void SendHalfImage(bool& Ok, std::string& Reply, XmodemParams& Params) {
  if (!Is32KModel(RadioType)) {
    // The image belongs in the upper half of a 27C512, whatever addresses an earlier send
    // left in the programmer.
    SendProgrammerCommand("I2", Ok);
    SendProgrammerCommand("8000", Ok);
    AwaitProgrammerReply(Ok, Reply, 800);
    SendProgrammerCommand("I5", Ok);
    SendProgrammerCommand("7FFF", Ok);
    AwaitProgrammerReply(Ok, Reply, 800);
  }
  writeTransferFile();
  // "W" first: the programmer's first start character tells the set-up which check it wants.
  SendProgrammerCommand("W", Ok);
  XmodemSendSetup(Params);
  CursorOff();
  WriteAt("  Sending 32k data to MA1000...   ", 12, 10, true);
  if (Ok) XmodemSendFile(Ok, Params, kTransferFile, 1);
}

bool DataFileHoldsWholeEprom(const std::string& DataFile) {
  dos::File f;
  if (f.open(DataFile, dos::OpenMode::Read) != 0) return false;
  std::uint64_t size = 0;
  // A file of 32,768 bytes gives false, and so does one whose size cannot be read; the caller then
  // sends the 32 KB image.
  const bool whole = f.size(size) == 0 && size >= kImageBufferSize;
  f.close();
  return whole;
}

void ProgramFromBuffer(bool& Ok, std::string& Reply) {
  SendProgrammerCommand("I9", Ok);
  SendProgrammerCommand("N", Ok);
  AwaitProgrammerReply(Ok, Reply, 800);
  if (Ok) {
    ClearScreen();
    WriteAt("       Programming EPROM...     ", 12, 10, true);
    // Sent only after the settings above were accepted; the burning then has 270 seconds to reach
    // the prompt.
    SendProgrammerCommand("PB", Ok);
    AwaitProgrammerReply(Ok, Reply, 27000);
  }
}

void ProgramEpromThroughMA1000(bool& Failed) {
  bool Ok = true;
  bool reportFailure = true;
  bool blank = true;
  std::string Reply;
  XmodemParams params;
  gTransferError.clear();
  DeviceHookStub();
  ShowPleaseWait();
  const std::string dataFile = DataFileParameter();
  OpenProgrammerPort(Ok);
  GetProgrammerPrompt(Ok);
  if (!EpromTypeSet && Ok) {
    SetEpromType(Ok, false);
    if (!Ok) reportFailure = false;
  }
  ShowPleaseWait();
  if (Ok) {
    BlankCheck(Ok, blank);
    // A data file of 32 KB holds only the image: it goes into the upper half like the image
    // for an EPROM that is not blank.
    if (blank && !Is32KModel(RadioType) && DataFileHoldsWholeEprom(dataFile))
      SendFullImage(Ok, Reply, params, dataFile);
    else
      SendHalfImage(Ok, Reply, params);
    CursorOn();
    if (Ok) ProgramFromBuffer(Ok, Reply);
  }
  CloseProgrammerPort();
  if (!Ok && reportFailure) {
    EpromTypeSet = false;
    ShowProgrammerFailure(Reply, gTransferError);
  }
  Failed = !Ok;
}

}  // namespace ma1000
