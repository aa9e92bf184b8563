/*
 * Turns the main channel list into text and feeds it to the chosen device in small portions. A
 * print command collects the open answers in a dialog, has the list formatted into textBuffer, and
 * copies the result into the ring; spool ticks later drain the ring byte by byte through sendByte.
 * The spooling flag ties both halves together: a print sets it once its text is queued, and the
 * tick that finds the ring empty or meets a failed byte clears it. Messages go through box, and
 * the options come from the configuration items read at construction and rewritten by the options
 * dialog.
 */
#include "app/print_manager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "app/commands.h"
#include "app/printout.h"
#include "chanstore/configfile.h"
#include "platform/dos/errors.h"
#include "platform/printer/printer.h"
#include "platform/tv/button.h"
#include "platform/tv/desktop.h"
#include "platform/tv/dialog.h"
#include "platform/tv/inputline.h"
#include "platform/tv/label.h"
#include "platform/tv/msgbox.h"
#include "platform/tv/program.h"
#include "platform/tv/radio.h"
#include "platform/tv/stattext.h"

// Starts empty, which box takes as the order to use the program's own message box. Being static,
// it can be set before a PrintManager exists.
PrintManager::MessageSink PrintManager::messageSink;

namespace {

// The keys under which the settings are stored, so renumbering one would detach it from its saved
// value. Item 8 is not used here, hence the gap.
constexpr int kItemDevice = 1, kItemChannelComments = 2, kItemFileComments = 3,
              kItemPromptSerial = 4, kItemPromptOrder = 5, kItemPromptCallSign = 6,
              kItemPrintWhenProgramming = 7, kItemPrintFormat = 9, kItemPrintFileName = 10;

constexpr const char* kNoDevice =
    "You have specified that you do not want to print to any device in the Printer Options "
    "screen. No print will occur.";
constexpr const char* kRingFull =
    "Too many printouts have been sent to the printer. Try printing this again when current "
    "printouts have finished.";
constexpr const char* kPrinterFailed =
    "Your printer is off-line, out of paper or has failed. Correct the problem, re-align your "
    "paper and try again.";

// Lengths of the answers in the "Please confirm your print options" dialog.
constexpr int kSerialChars = 7, kOrderChars = 15, kCallSignChars = 7;

// fmt may hold at most two %s; with one, b is passed but ignored. The result is cut to
// maxMessageBoxText characters.
std::string format(const char* fmt, const std::string& a, const std::string& b = {}) {
  char text[maxMessageBoxText + 1];
  std::snprintf(text, sizeof text, fmt, a.c_str(), b.c_str());
  return text;
}

// A NUL-terminated text within a field of `size` bytes.
std::string boundedText(const char* field, std::size_t size) {
  // Null counts as an empty text, which print relies on when it is called without a record.
  if (field == nullptr) return {};
  return std::string(field, strnlen(field, size));
}

// Copies text into a field of `size` bytes, cut to fit, always terminated.
void copyText(char* field, std::size_t size, const std::string& text) {
  // size must be at least 1, since size - 1 would wrap around for 0. A text of 100 characters in
  // an 80-byte field keeps 79 and the terminator.
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// The fallback is the field's current value, so without a configuration object the defaults from
// the class declaration stay in force.
std::int16_t getNumberItem(int item, std::int16_t fallback) {
  if (configFile == nullptr) return fallback;
  std::int16_t value = fallback;
  configFile->get(item, &value);
  return value;
}

void setNumberItem(int item, std::int16_t value) {
  if (configFile != nullptr) configFile->set(item, &value);
}

// 16-bit values inside a dialog's data record, which the controls fill in insertion order.
std::uint16_t readWord(const std::vector<unsigned char>& rec, std::size_t at) {
  // Copied bytewise, so the offset needs no alignment. There is no range check: at + 2 must not
  // exceed the record's size.
  std::uint16_t value = 0;
  std::memcpy(&value, rec.data() + at, sizeof value);
  return value;
}
void writeWord(std::vector<unsigned char>& rec, std::size_t at, std::uint16_t value) {
  std::memcpy(rec.data() + at, &value, sizeof value);
}

// The position of the chosen item is the value stored in the option fields, so Yes must stay 0 and
// No 1; yesNoAsk adds Ask me as 2. Reordering the items would change the meaning of saved
// settings.
TRadioButtons* yesNo(const TRect& r) {
  return new TRadioButtons(r, new TSItem("Yes", new TSItem("No", nullptr)));
}
TRadioButtons* yesNoAsk(const TRect& r) {
  return new TRadioButtons(r, new TSItem("Yes", new TSItem("No", new TSItem("Ask me", nullptr))));
}

}  // namespace

// The ChannelStore base is constructed first and, as its declaration says, clears both shared
// lists, so channels must be loaded after this object exists.
PrintManager::PrintManager()
    : ring(new (std::nothrow) char[kRingSize]), textBuffer(new (std::nothrow) char[kTextSize]) {
  // The nothrow allocations give null on failure, and the program ends here because no other
  // method tests the buffers.
  if (!ring || !textBuffer) std::exit(1);
  readConfiguration();
  // Has to follow readConfiguration: device starts as lpt1, so testing it earlier would initialise
  // LPT1 even when the configuration names another device.
  if (device == lpt1 || device == lpt2) lpt::initializePrinter(device);
}

// Closes an open print file without a message; characters still waiting in the ring are not sent.
PrintManager::~PrintManager() { closePrintFile(false); }

ushort PrintManager::box(const std::string& text, ushort options, ushort helpCtx) {
  if (messageSink) return messageSink(text, options, helpCtx);
  return messageBox(text.c_str(), options, helpCtx);
}

void PrintManager::readConfiguration() {
  device = getNumberItem(kItemDevice, device);
  channelComments = getNumberItem(kItemChannelComments, channelComments);
  fileComments = getNumberItem(kItemFileComments, fileComments);
  promptSerial = getNumberItem(kItemPromptSerial, promptSerial);
  promptOrder = getNumberItem(kItemPromptOrder, promptOrder);
  promptCallSign = getNumberItem(kItemPromptCallSign, promptCallSign);
  printFormat = getNumberItem(kItemPrintFormat, printFormat);
  printWhenProgramming = getNumberItem(kItemPrintWhenProgramming, printWhenProgramming);
  if (configFile != nullptr) {
    char name[80] = {};
    configFile->get(kItemPrintFileName, name);
    // The bound of 79 ends the name inside the buffer even if the item fills all 80 bytes without
    // a terminator.
    copyText(printFileName, sizeof printFileName, boundedText(name, sizeof name - 1));
  } else {
    copyText(printFileName, sizeof printFileName, "C:\\PRINT.OUT");
  }
}

void PrintManager::writeConfiguration() {
  setNumberItem(kItemDevice, device);
  setNumberItem(kItemChannelComments, channelComments);
  setNumberItem(kItemFileComments, fileComments);
  setNumberItem(kItemPromptSerial, promptSerial);
  setNumberItem(kItemPromptOrder, promptOrder);
  setNumberItem(kItemPromptCallSign, promptCallSign);
  setNumberItem(kItemPrintFormat, printFormat);
  setNumberItem(kItemPrintWhenProgramming, printWhenProgramming);
  if (configFile != nullptr) {
    // The item is written from a zeroed 80-byte buffer, so the bytes behind the name are zeros.
    // printFileName has room for more, and a longer name is cut to 79 characters.
    char name[80] = {};
    copyText(name, sizeof name, printFileName);
    configFile->set(kItemPrintFileName, name);
  }
}

void PrintManager::handleEvent(TEvent& event) {
  if (event.what != evCommand) return;
  switch (event.message.command) {
    case cmPrintList: print(event.message.infoPtr); break;
    case cmSpoolTick: spool(); break;
    case cmPrinterOptions: optionsDialog(); break;
    case cmPrintAfterProgramming: printAfterProgramming(event.message.infoPtr); break;
    default: return;
  }
  // Reached only for the four commands handled above; the default case returns earlier and leaves
  // the event for other handlers.
  event.what = evNothing;
  event.message.infoPtr = nullptr;
}

void PrintManager::print(const void* record) {
  if (device == none) {
    box(kNoDevice, mfError | mfOKButton);
    return;
  }
  const auto* bytes = static_cast<const char*>(record);
  // Both bounds leave out the last byte of the field: at most 127 characters of name and 39 of
  // comment are used.
  const std::string fileName = boundedText(bytes, kPrintNameField - 1);
  const std::string fileComment =
      bytes != nullptr ? boundedText(bytes + kPrintNameField, kPrintCommentField - 1) : std::string();

  // The questions the options leave open, from row 2 downwards.
  TDialog* dialog = new TDialog(TRect(0, 0, 80, 23), "Please confirm your print options");
  // Grows in step with the inserted controls, because setData and getData walk them in insertion
  // order; labels, static text and buttons add no bytes. With "Ask me" for channel comments only
  // and all three prompts on, the answers start at 0, 2, 10 and 26, and the record is 34 bytes
  // long.
  std::vector<unsigned char> rec;
  int y = 2;
  int questions = 0;
  std::size_t channelAt = 0, fileAt = 0, serialAt = 0, orderAt = 0, callAt = 0;
  // Each radio question takes three rows and each input line two. With all five asked they start
  // at rows 2, 5, 8, 10 and 12, clear of the help text at row 17.
  auto addRadio = [&](const char* label, std::uint16_t initial, std::size_t& at) {
    TRadioButtons* r = yesNo(TRect(45, y, 55, y + 2));
    dialog->insert(r);
    dialog->insert(new TLabel(TRect(2, y, 43, y + 1), label, r));
    at = rec.size();
    rec.resize(rec.size() + 2);
    writeWord(rec, at, initial);
    y += 3;
    ++questions;
  };
  auto addInput = [&](const char* label, int chars, std::size_t& at) {
    // The limit passed to the input line includes the terminator, so its share of the record is
    // chars + 1 bytes, as reserved below.
    TInputLine* line = new TInputLine(TRect(45, y, 55, y + 1), chars + 1);
    dialog->insert(line);
    dialog->insert(new TLabel(TRect(2, y, 43, y + 1), label, line));
    at = rec.size();
    rec.resize(rec.size() + static_cast<std::size_t>(chars) + 1, 0);
    y += 2;
    ++questions;
  };
  if (channelComments == 2) addRadio("Do you want to print channel comments?", 0, channelAt);
  if (fileComments == 2) addRadio("Do you want to print file comments?", 1, fileAt);
  if (promptSerial == 0) addInput("Serial number?", kSerialChars, serialAt);
  if (promptOrder == 0) addInput("Order number?", kOrderChars, orderAt);
  if (promptCallSign == 0) addInput("Call Sign?", kCallSignChars, callAt);
  dialog->insert(new TStaticText(TRect(5, 17, 70, 20),
                                 "Enter your answers, press the Tab key to move between fields, then "
                                 "press the Enter key on the OK button to print the list or the "
                                 "Cancel button to quit."));
  dialog->insert(new TButton(TRect(34, 20, 49, 22), "~O~k", cmOK, bfDefault));
  dialog->insert(new TButton(TRect(54, 20, 69, 22), "~C~ancel", cmCancel, bfNormal));

  // With nothing to ask, the dialog is never shown and printing goes straight on; it is still
  // destroyed below.
  if (questions > 0) {
    dialog->selectNext(false);  // the first question has the focus
    dialog->setData(rec.data());
    const ushort result = TProgram::deskTop->execView(dialog);
    if (result == cmCancel) {
      TObject::destroy(dialog);
      return;
    }
    // The answers must be fetched before the dialog is destroyed, as the controls holding them go
    // with it.
    dialog->getData(rec.data());
  }
  TObject::destroy(dialog);

  // Option 0 prints, 1 does not, and 2 follows the answer, where 0 is Yes. The word is read only
  // for option 2, since otherwise no question was added and the offset points at nothing.
  const bool withChannelComments = channelComments == 0 || (channelComments == 2 && readWord(rec, channelAt) == 0);
  const bool withFileComment = fileComments == 0 || (fileComments == 2 && readWord(rec, fileAt) == 0);
  auto answer = [&](bool asked, std::size_t at, int chars) {
    return asked ? boundedText(reinterpret_cast<const char*>(rec.data() + at), static_cast<std::size_t>(chars))
                 : std::string();
  };
  const std::string serialNo = answer(promptSerial == 0, serialAt, kSerialChars);
  const std::string orderNo = answer(promptOrder == 0, orderAt, kOrderChars);
  const std::string callSign = answer(promptCallSign == 0, callAt, kCallSignChars);

  // Goes in as the room in textBuffer and comes back as the text's length; 0 means that nothing
  // was formatted, and the print ends without a message.
  std::uint16_t length = kTextSize;
  formatPrintout(textBuffer.get(), length, 0, fileName.c_str(), withFileComment ? fileComment.c_str() : "",
                 serialNo.c_str(), orderNo.c_str(), callSign.c_str(), withChannelComments, printFormat != 0);
  if (length == 0) return;
  const int free = kRingSize - queued();
  // Equality is refused too, because one ring cell stays unused. With 600 characters waiting, free
  // is 31900 and the longest text accepted is 31899.
  if (length >= free) {
    box(kRingFull, mfError | mfOKButton);
    return;
  }
  // spooling is set only after the whole text is in the ring. When the print file cannot be
  // created, enqueue has already shown the message and the flag keeps its state.
  if (enqueue(textBuffer.get(), length)) spooling = true;
}

void PrintManager::printAfterProgramming(const void* record) {
  switch (printWhenProgramming) {
    case 0: print(record); break;
    case 2:
      if (box("Do you wish to print the channel list now?", mfConfirmation | mfYesButton | mfNoButton, hcDialog) ==
          cmYes)
        print(record);
      break;
    default: break;
  }
}

// Equal indices mean an empty ring, so it may hold at most kRingSize - 1 characters. After a wrap,
// with head 100 and tail 32400, the count is 32500 - 32400 + 100 = 200.
int PrintManager::queued() const {
  return ringHead >= ringTail ? ringHead - ringTail : kRingSize - ringTail + ringHead;
}

bool PrintManager::enqueue(const char* text, int count) {
  if (count < 0 || count >= kRingSize - queued()) return false;
  // An earlier print to File that is still being sent keeps its file: this printout follows
  // it there.
  if (device == file && !printFile.isOpen()) {
    // Done before the first character is copied, so a failed create leaves the ring as it was.
    const int error = printFile.create(printFileName);
    if (error != 0) {
      box(format("Your print file, %s, could not be opened: %s.", printFileName, dos::errorText(error)),
          mfError | mfOKButton);
      return false;
    }
  }
  for (int i = 0; i < count; ++i) {
    ring[static_cast<std::size_t>(ringHead)] = text[i];
    ringHead = (ringHead + 1) % kRingSize;
  }
  return true;
}

// Returns fewer than n characters, down to 0, when the ring runs empty; buffer gets no terminator.
int PrintManager::dequeue(char* buffer, int n) {
  int got = 0;
  while (got < n && ringTail != ringHead) {
    buffer[got++] = ring[static_cast<std::size_t>(ringTail)];
    ringTail = (ringTail + 1) % kRingSize;
  }
  return got;
}

void PrintManager::closePrintFile(bool report) {
  if (!printFile.isOpen()) return;
  const std::string name = printFileName;
  const int error = printFile.close();
  if (!report) return;
  if (error == 0)
    box(format("Your print file output is now ready in %s.", name), mfInformation | mfOKButton);
  else
    box(format("Your print file, %s, could not be closed: %s.", name, dos::errorText(error)), mfError | mfOKButton);
}

void PrintManager::spool() {
  // Ticks arrive whether or not anything is printing, so an idle print manager returns at once.
  if (!spooling) return;
  char chars[kCharsPerTick];
  const int got = dequeue(chars, kCharsPerTick);
  // The end shows one tick after the last character: a text of 7 goes out as 3, 3 and 1, and the
  // fourth tick closes the file and reports it. spooling is cleared before that message appears,
  // so a tick arriving meanwhile does nothing.
  if (got == 0) {
    spooling = false;
    closePrintFile(true);
    return;
  }
  for (int i = 0; i < got; ++i) {
    if (sendByte(static_cast<std::uint8_t>(chars[i]))) continue;
    spooling = false;
    // A failed byte discards everything queued, including later printouts, so nothing resumes in
    // the middle of a page.
    ringHead = ringTail = 0;
    if (device == file) {
      // The failed write has shown its message; what reached the file stays there.
      printFile.close();
    } else {
      closePrintFile(false);
      box(kPrinterFailed, mfError | mfOKButton);
    }
    return;
  }
  // The rest follows at the next idle passes: ask for them this soon, not after the idle sleep.
  TProgram::wakeWithin(kSpoolPassMs);
}

bool PrintManager::sendByte(std::uint8_t byte) {
  auto sent = [](std::uint8_t status) { return (status & lpt::kFailureMask) == 0; };
  switch (device) {
    case lpt1:
    case lpt2:
      // Printers get a carriage return before each line feed, so that the next line starts at the
      // left margin; the print file receives the bytes unchanged.
      if (byte == 0x0A) {
        if (!sent(lpt::printChar(device, 0x0D))) return false;
      }
      return sent(lpt::printChar(device, byte));
    case file: {
      std::size_t written = 0;
      // The count is checked as well as the error code, since DOS reports a write to a full disk
      // as successful with fewer bytes written.
      if (printFile.isOpen() && printFile.write(&byte, 1, written) == 0 && written == 1) return true;
      box(format("Failed writing to file %s.", printFileName), mfError | mfOKButton);
      return false;
    }
    default:
      return false;
  }
}

void PrintManager::optionsDialog() {
  TDialog* dialog = new TDialog(TRect(0, 0, 80, 23), "Printer Options");
  TInputLine* name = new TInputLine(TRect(34, 2, 65, 3), kFileNameChars + 1);
  dialog->insert(name);
  dialog->insert(new TLabel(TRect(21, 2, 33, 3), "FileN~a~me:", name));
  TRadioButtons* serial = yesNo(TRect(5, 8, 17, 10));
  dialog->insert(serial);
  dialog->insert(new TLabel(TRect(1, 7, 28, 8), "Prompt for a ~S~erial #?", serial));
  TRadioButtons* order = yesNo(TRect(5, 12, 17, 14));
  dialog->insert(order);
  dialog->insert(new TLabel(TRect(1, 11, 28, 12), "Prompt for an O~r~der #?", order));
  TRadioButtons* call = yesNo(TRect(5, 16, 17, 18));
  dialog->insert(call);
  dialog->insert(new TLabel(TRect(1, 15, 28, 16), "Prompt for a ~C~all Sign?", call));
  TRadioButtons* when = yesNoAsk(TRect(34, 5, 46, 8));
  dialog->insert(when);
  dialog->insert(new TLabel(TRect(30, 4, 56, 5), "Print when ~P~rogramming?", when));
  TRadioButtons* channel = yesNoAsk(TRect(34, 10, 46, 13));
  dialog->insert(channel);
  dialog->insert(new TLabel(TRect(30, 9, 56, 10), "Print C~h~annel Comments?", channel));
  TRadioButtons* files = yesNoAsk(TRect(34, 15, 46, 18));
  dialog->insert(files);
  dialog->insert(new TLabel(TRect(30, 14, 51, 15), "Print Fi~l~e Comments?", files));
  TRadioButtons* formats =
      new TRadioButtons(TRect(60, 5, 74, 7), new TSItem("Standard", new TSItem("Card", nullptr)));
  dialog->insert(formats);
  // Hidden, but still part of the record: it carries printFormat in and out unchanged. Removing
  // the control would shift the device word behind it.
  formats->hide();
  TLabel* formatLabel = new TLabel(TRect(56, 4, 70, 5), "Print For~m~at", formats);
  dialog->insert(formatLabel);
  formatLabel->hide();
  dialog->insert(new TStaticText(TRect(5, 19, 62, 22),
                                 "Enter your answers, press the Tab key to move between fields, then "
                                 "press the Enter key on the OK button to record your print options or "
                                 "the Cancel button to quit."));
  dialog->insert(new TButton(TRect(60, 17, 75, 19), "~O~k", cmOK, bfDefault));
  dialog->insert(new TButton(TRect(60, 19, 75, 21), "~C~ancel", cmCancel, bfNormal));
  // Inserted last, so its word ends the record; moving this insert means reordering the values
  // array and the take calls as well.
  TRadioButtons* devices = new TRadioButtons(
      TRect(5, 2, 17, 6),
      new TSItem("LPT1:", new TSItem("LPT2:", new TSItem("File", new TSItem("None", nullptr)))));
  dialog->insert(devices);
  dialog->insert(new TLabel(TRect(3, 1, 18, 2), "Printer ~D~evice:", devices));

  // The record: the file name, then promptSerial, promptOrder, promptCallSign,
  // printWhenProgramming, channelComments, fileComments, printFormat, device.
  const std::size_t nameSize = kFileNameChars + 1;
  // 80 bytes of name and eight words make 96 bytes; value i lies at 80 + 2 * i, so device is at
  // 94.
  std::vector<unsigned char> rec(nameSize + 8 * 2, 0);
  copyText(reinterpret_cast<char*>(rec.data()), nameSize, printFileName);
  const std::int16_t values[8] = {promptSerial,    promptOrder,  promptCallSign, printWhenProgramming,
                                  channelComments, fileComments, printFormat,    device};
  for (int i = 0; i < 8; ++i) writeWord(rec, nameSize + 2 * static_cast<std::size_t>(i), static_cast<std::uint16_t>(values[i]));

  dialog->setData(rec.data());
  const ushort result = TProgram::deskTop->execView(dialog);
  if (result != cmCancel) dialog->getData(rec.data());
  TObject::destroy(dialog);
  // Cancel leaves before any field is touched, so the options and the configuration stay as they
  // were.
  if (result == cmCancel) return;

  auto value = [&](int i) { return static_cast<std::int16_t>(readWord(rec, nameSize + 2 * static_cast<std::size_t>(i))); };
  // Accepts only 0 to highest and otherwise keeps the field's old value; a word of FFFFh turns
  // into -1 and is refused.
  auto take = [&](std::int16_t& field, int i, std::int16_t highest) {
    const std::int16_t v = value(i);
    if (v >= 0 && v <= highest) field = v;
  };
  take(promptSerial, 0, 1);
  take(promptOrder, 1, 1);
  take(promptCallSign, 2, 1);
  take(printWhenProgramming, 3, 2);
  take(channelComments, 4, 2);
  take(fileComments, 5, 2);
  take(printFormat, 6, 1);
  take(device, 7, 3);
  const std::string newName = boundedText(reinterpret_cast<const char*>(rec.data()), kFileNameChars);
  copyText(printFileName, sizeof printFileName, newName);
  writeConfiguration();
}
