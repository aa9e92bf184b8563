#include "tcvrlink/serialport.h"

#include "chanstore/configfile.h"
#include "platform/dos/clock.h"
#include "platform/dos/drives.h"
#include "platform/serial/open_failure.h"
#include "platform/serial/serial.h"
#include "platform/tv/button.h"
#include "platform/tv/desktop.h"
#include "platform/tv/dialog.h"
#include "platform/tv/label.h"
#include "platform/tv/msgbox.h"
#include "platform/tv/program.h"
#include "platform/tv/radio.h"
#include "platform/tv/stattext.h"
#include "tcvrlink/ui.h"

namespace {

// A wait without a time-out looks for a key at least this often (a key that the terminal
// delivers in pieces, or one handed back to the event queue, wakes no descriptor).
constexpr std::uint32_t kKeyLookMs = 50;

void errorBox(const std::string& text) { tcvrlink::ui().message(text, mfError, hcNoContext); }

}  // namespace

SerialPort::SerialPort(std::int16_t port, std::int16_t baudRate, std::int16_t parityCode,
                       std::int16_t data, std::int16_t stop)
    : requestedPort(port),
      baud(baudRate),
      parity(parityCode),
      dataBits(data),
      stopBits(stop),
      lineParams(std::make_unique<LineParams>()) {
  // This has to come before open(), which takes its port from configuredPort. Without a
  // configuration object the default of 1 stands, so COM1 is opened.
  if (configFile != nullptr) configFile->get(kConfigSerialPort, &configuredPort);
  open();
  // A port number other than 1 or 2 in the configuration shows as COM1 in the dialog.
  dialogIndex = configuredPort == 2 ? 1 : 0;
}

SerialPort::~SerialPort() {
  if (portInUse != 0) serialClosePort(portInUse);
}

void SerialPort::open() {
  if (portInUse != 0) serialClosePort(portInUse);
  portInUse = configuredPort;
  const int status = serialOpenPort(portInUse, kSerialQueueSize, kSerialQueueSize, 0, 0);
  if (status != 0) {
    // The status, then what is wrong with which device.
    std::string text = tcvrlink::format("Could not open Serial Port. Error %d", status);
    if (const char* reason = serialkit::openFailureReason(status))
      // The device is a host name: shown in the screen's character set.
      text += tcvrlink::format(" - COM%d (%s): %s.", portInUse,
                               dos::dosName(serialkit::portDevice(portInUse)).c_str(), reason);
    errorBox(text);
    return;
  }
  *lineParams = LineParams{};
  lineParams->baud = baud;
  lineParams->parity = parity;
  lineParams->dataBits = dataBits;
  lineParams->stopBits = stopBits;
  for (auto& option : lineParams->options) option = 0;
  lineParams->breakLength = kBreakLengthMs;
  serialSetLineParams(portInUse, *lineParams);
}

std::uint8_t SerialPort::readByte(std::int16_t timeout) {
  // The tick count restarts at midnight; a wait that spans it counts on from a day's ticks.
  const std::uint32_t start = dos::biosTicks();
  std::uint32_t previous = start;
  bool pastMidnight = false;
  std::uint8_t byte = 0xFF;
  std::uint16_t errorWord = 0;
  int status = serialkit::kReceiveEmpty;
  for (;;) {
    int remaining = 0;
    status = serialGetChar(portInUse, byte, remaining, errorWord);
    const std::uint32_t reading = dos::biosTicks();
    if (reading < previous) pastMidnight = true;
    previous = reading;
    const std::int64_t now = static_cast<std::int64_t>(reading) + (pastMidnight ? dos::kTicksPerDay : 0);
    const auto elapsed = static_cast<std::int32_t>(static_cast<double>(now - static_cast<std::int64_t>(start)) *
                                                   100.0 / dos::kTicksPerSecond);
    bool over = false;
    if (timeout != 0) {
      over = elapsed > static_cast<std::int32_t>(timeout) * 10;
    } else {
      over = tcvrlink::ui().keyWaiting();
    }
    if (over || status != serialkit::kReceiveEmpty) break;
    // Sleep on the port until a byte comes, the time-out is over or, for a wait that a key
    // ends, a key comes; then look again as above.
    if (timeout != 0) {
      // What is left of the time-out, in ms (elapsed counts hundredths from 0 on).
      std::int64_t waitMs = (static_cast<std::int64_t>(timeout) * 10 - elapsed) * 10;
      if (waitMs < 1) waitMs = 1;
      serialWaitReceive(portInUse, static_cast<std::uint32_t>(waitMs));
    } else {
      serialWaitReceive(portInUse, kKeyLookMs, tcvrlink::ui().keyDescriptor());
    }
  }
  if (status != serialkit::kOk && status != serialkit::kReceiveEmpty) {
    errorBox(tcvrlink::format("Serial Comms read error %d", status));
  }
  switch (errorWord) {
    case 0x02: case 0x03: case 0x07: case 0x40:
      errorBox(tcvrlink::format("Serial Comms read error PortStatus %x", errorWord));
      break;
    case 0x20:
      errorBox("PC loosing data, don't run with large programs under Windows.");
      break;
    default:
      break;
  }
  return status == serialkit::kOk ? byte : 0xFF;
}

std::int16_t SerialPort::writeByte(std::uint8_t byte) {
  // The pause comes before every byte, so a packet of 20 bytes takes at least a second to send.
  dos::delayMs(kBytePauseMs);
  const int status = serialPutChar(portInUse, byte);
  if (status != 0) errorBox(tcvrlink::format("Serial Comms write error %d", status));
  return static_cast<std::int16_t>(status);
}

void SerialPort::flushInput() { serialFlushInput(portInUse); }

void SerialPort::optionsDialog() {
  TDialog* dialog = new TDialog(TRect(0, 0, 80, 23), "Serial Options");
  dialog->insert(new TStaticText(TRect(5, 15, 70, 16), "Press Tab to move between fields."));
  dialog->insert(new TButton(TRect(60, 17, 75, 19), "~O~k", cmOK, bfDefault));
  dialog->insert(new TButton(TRect(60, 19, 75, 21), "~C~ancel", cmCancel, bfNormal));
  TRadioButtons* ports =
      new TRadioButtons(TRect(37, 4, 49, 6), new TSItem("COM1", new TSItem("COM2", nullptr)));
  dialog->insert(ports);
  dialog->insert(new TLabel(TRect(33, 3, 54, 4), "~S~erial Port?", ports));

  std::uint16_t data = static_cast<std::uint16_t>(dialogIndex);
  // The radio buttons are the only control here that carries data, so one 16-bit word is the whole
  // record: 0 for COM1, 1 for COM2.
  dialog->setData(&data);
  const ushort result = TProgram::deskTop->execView(dialog);
  // The choice must be fetched before the dialog is destroyed; after Cancel the old port and the
  // stored setting stay as they are.
  if (result != cmCancel) dialog->getData(&data);
  TObject::destroy(dialog);
  if (result == cmCancel) return;

  dialogIndex = static_cast<std::int16_t>(data);
  configuredPort = dialogIndex == 0 ? 1 : 2;
  if (configFile != nullptr) configFile->set(kConfigSerialPort, &configuredPort);
  open();
}
