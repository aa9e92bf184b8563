/*
 * Turns the channel list into a text file and copies that file to the printer. PrintChannels
 * drives it: SelectPrintAction checks the printer, ReadTextField takes the two numbers,
 * WritePrintFile lays out header and columns, and CopyPrintFile sends the lines. The layout
 * depends on the count: below 100 channels PrintShortList prints them in one go, from 100 on
 * PrintLongList makes pages of up to 80. A list begins with a head node that carries no channel,
 * so the walks start at Head->Next.
 */
#include "promcore/print_channels.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "platform/dos/errors.h"
#include "platform/dos/files.h"
#include "platform/printer/printer.h"
#include "promcore/config_screens.h"
#include "promcore/globals.h"
#include "promcore/image_decode.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"
#include "promcore/select_menu.h"

namespace promcore {
namespace {

// The run-time error of a printer that fails while a file is copied to it.
constexpr int kIoDeviceWriteFault = 160;

// Forty characters: the 39 of a channel entry and the blank between two columns, so printing it
// twice heads both.
constexpr const char* kHeadings = "Chan TxRxFreq  RxFreq  Options Enabled  ";
constexpr const char* kNoChannels = "****     NO CHANNELS ENTERED      ****  ";
constexpr const char* kCrLf = "\r\n";

const char* const kModelTitles[] = {
    "HALVO 4630 - OPTION 384PC EPROM PROGRAMMER", "HALVO 4630S- OPTION 384PC EPROM PROGRAMMER",
    "HALVO 4630B- OPTION 384PC EPROM PROGRAMMER", "HALVO 4633 - OPTION 384PC EPROM PROGRAMMER",
    "HALVO 4633S- OPTION 384PC EPROM PROGRAMMER"};

bool LargeModel() { return RadioType >= 2; }

std::string PadTo(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string RightAligned(unsigned long value, int width) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%*lu", width, value);
  return buffer;
}

// Tone pair k (1..4): "Tk:", the b tone and the a tone in Hz; empty when no channel of the
// list uses the pair or both tones are 0.
std::string ToneText(ChannelNode* Head, int k) {
  const std::uint8_t code = static_cast<std::uint8_t>(4 - k);  // T1 = 3 ... T4 = 0
  bool used = false;
  for (ChannelNode* n = Head != nullptr ? Head->Next : nullptr; n != nullptr; n = n->Next) {
    if (n->Record.TwoToneOff == 0 && n->Record.TonePair == code) used = true;
  }
  // Each pair takes two neighbouring places, a before b: pair 2 reads places 2 and 3.
  const std::uint32_t a = DivisorToFrequency(TwoTonePairs[static_cast<std::size_t>(2 * (k - 1))]);
  const std::uint32_t b = DivisorToFrequency(TwoTonePairs[static_cast<std::size_t>(2 * (k - 1) + 1)]);
  if (!used || (a == 0 && b == 0)) return {};
  std::string text = "T" + std::to_string(k) + ":" + RightAligned(b, 4) + "/" + RightAligned(a, 4);
  // These blanks separate pair 1 from pair 3, and pair 2 from pair 4, on a shared line.
  // WritePrintFile drops them when the second pair is absent.
  if (k <= 2) text += "  ";
  return text;
}

void DropTrailingBlanks(std::string& text) {
  if (text.size() >= 2) text.resize(text.size() - 2);
}

// Writes through the text file; an error ends the program with its run-time error.
class PrintFile {
 public:
  explicit PrintFile(const std::string& name) {
    file_.assign(name);
    file_.rewrite();
  }
  void Write(const std::string& text) { file_.write(text); }
  void Line(const std::string& text = {}) { file_.write(text + kCrLf); }
  void Close() { file_.close(); }

 private:
  dos::TextFile file_;
};

void WriteEntry(PrintFile& f, ChannelNode* node) { f.Write(PrintChannelEntry(node->Record)); }

// Two columns in two parts: channels 1 to 20 beside 21 to 40, then 41 to 70 beside 71 to 99. W
// counts printed channels and L printed lines. With 25 channels, five lines carry two entries and
// the next fifteen just the left one.
void PrintShortList(PrintFile& f, ChannelNode* Head, std::uint16_t Count) {
  ChannelNode* left = Head->Next;
  ChannelNode* right = Head->Next;
  AdvanceNode(right, 20);
  bool leftActive = left != nullptr;
  bool rightActive = right != nullptr;
  int rightStart = 20;
  bool secondPart = false;
  int L = 0;
  int W = 0;
  while (W < Count) {
    const int before = W;
    if (leftActive) {
      WriteEntry(f, left);
      f.Write(" ");
      ++W;
      ++L;
      if (left->Next != nullptr) left = left->Next; else leftActive = false;
    }
    // AdvanceNode stops at the last node, so with 20 channels or fewer right points at one that
    // the left column prints. The count test keeps it from appearing twice.
    if (Count > rightStart && rightActive) {
      WriteEntry(f, right);
      ++W;
      if (right->Next != nullptr) right = right->Next; else rightActive = false;
    }
    if (!secondPart && Count > 40 && W >= 40) {
      secondPart = true;
      rightStart = 70;
      // After 20 lines left stands on channel 21 and right on 41; these steps take them to 41 and
      // 71. In a list of 70 or fewer right stops early, and rightStart keeps it out.
      AdvanceNode(left, 20);
      AdvanceNode(right, 30);
      leftActive = rightActive = true;
      f.Write("\r\n\n");
    }
    f.Write(kCrLf);
    if (L > 0 && L % 10 == 0) f.Line(" ");
    // Both columns have run out before the count was reached: the list is shorter than
    // its count said.
    if (W == before) break;
  }
}

// Lines of two columns: `lines` lines, the left column from `left`, the right column the
// `rightCount` channels from the 41st on; an empty line after every tenth.
void PrintPage(PrintFile& f, ChannelNode* first, int lines, int rightCount) {
  ChannelNode* right = first;
  AdvanceNode(right, 40);
  ChannelNode* left = first;
  for (int i = 0; i < lines; ++i) {
    WriteEntry(f, left);
    f.Write(" ");
    // Past rightCount the left column goes on alone, as on a last page of 45 channels with 5 on
    // the right.
    if (i < rightCount) {
      WriteEntry(f, right);
      if (right->Next != nullptr) right = right->Next;
    }
    f.Write(kCrLf);
    if ((i + 1) % 10 == 0) f.Write(kCrLf);
    if (left->Next != nullptr) left = left->Next;
  }
}

// A page takes 80 channels while that many remain. From 41 to 79, the left column gets 40 and the
// right one the rest; 40 or fewer go into a single column. With 205 channels the pages hold 80, 80
// and 45.
void PrintLongList(PrintFile& f, ChannelNode* Head, std::uint16_t Count) {
  int P = 0;
  ChannelNode* next = Head->Next;  // the first channel not printed yet
  while (P < Count && next != nullptr) {
    const int R = Count - P;
    if (R >= 80) {
      PrintPage(f, next, 40, 40);
      AdvanceNode(next, 80);
      P += 80;
    } else if (R >= 41) {
      PrintPage(f, next, 40, R - 40);
      P += R;
    } else {
      ChannelNode* n = next;
      for (int i = 0; i < R; ++i) {
        WriteEntry(f, n);
        if (i + 1 < R) f.Write(kCrLf);
        if (n->Next != nullptr) n = n->Next;
      }
      P += R;
    }
    // The CR closes the last line for CopyPrintFile, which splits at CR, so the form feed opens
    // the next one.
    f.Write("\r\f");
    if (P < Count) {
      f.Line(std::string(kHeadings) + kHeadings);
      f.Line();
    }
  }
}

}  // namespace

void AdvanceNode(ChannelNode*& Node, int n) {
  for (int i = 0; i < n && Node != nullptr && Node->Next != nullptr; ++i) Node = Node->Next;
}

// V1.20A gives 1.2, since the 0 is the fourth character after the V; V1.05A gives 1.05, where it
// is the third. Only the first 0 is looked at, and a V with nothing behind it gives six blanks.
std::string IssueText(const std::string& version) {
  std::string s = version;
  const std::size_t v = s.find('V');
  if (v != std::string::npos) s = s.size() >= v + 2 ? s.substr(v + 1, s.size() - v - 2) : std::string();
  const std::size_t zero = s.find('0');
  if (zero != std::string::npos && zero + 1 >= 4) s.resize(zero);
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return PadTo(out, 6);
}

// For hundredths below 100 the text is eight characters wide, which the columns rely on: 5 gives
// 05, 50 gives 5 and a blank, 25 stays 25.
std::string PrintFrequency(std::uint16_t kHz, std::uint8_t hundredths) {
  std::string text = RightAligned(kHz, 5) + ".";
  if (hundredths == 0)
    text += "0 ";
  else if (hundredths < 10)
    text += "0" + std::to_string(hundredths);
  else if (hundredths % 10 == 0)
    text += std::to_string(hundredths / 10) + " ";
  else
    text += std::to_string(hundredths);
  return text;
}

std::string PrintChannelEntry(const ChannelRecord& Rec) {
  std::string text = RightAligned(Rec.ChannelNumber, 4) + " ";
  const std::string rx = PrintFrequency(Rec.RxKHz, Rec.RxHundredths);
  // The three forms are each 17 characters wide, so the options start in the same column. A TxKHz
  // of FFFFh puts the receive frequency into the first column and leaves the second blank.
  if (Rec.TxEnabled == 0)
    text += " INHIBIT " + rx;
  else if (Rec.TxKHz == 0xFFFF)
    text += rx + std::string(9, ' ');
  else
    text += PrintFrequency(Rec.TxKHz, Rec.TxHundredths) + " " + rx;
  return text + " " + FormatChannelOptions(Rec);
}

void WritePrintFile(ChannelNode* Head, std::uint16_t Count, const std::string& Order, const std::string& Serial) {
  std::string t1 = ToneText(Head, 1), t2 = ToneText(Head, 2), t3 = ToneText(Head, 3), t4 = ToneText(Head, 4);
  // Without a pair behind it, the text loses its blanks so that Hz follows the tones directly.
  if (t3.empty()) DropTrailingBlanks(t1);
  if (t4.empty()) DropTrailingBlanks(t2);

  PrintFile f(kPrintFileName);
  f.Line();
  f.Line(std::string(RadioType <= 4 ? kModelTitles[RadioType] : "") + "     Selective call option");
  std::string ident = std::string(13, ' ') + EpromIdText.substr(0, 8);
  if (LargeModel()) ident += OrderCodeSuffix();
  ident += " Iss " + IssueText(EpromVersion);
  ident += LargeModel() ? "           Self ident:" : "               Self ident:";
  f.Line(ident);
  f.Line("Tcvr Serial No : " + Serial + "                    Called Address:");
  f.Line("Order Number   : " + Order + (OptionSN ? "          SN: Enabled" : ""));
  // Pair 1 with its blanks takes 14 characters and 47 + 14 = 61, so pair 3 starts at the same
  // place whether pair 1 is there or not. The next line gets there with 45 + 2 + 14.
  std::string tones = t1.empty() ? std::string(61, ' ') + t3 : std::string(47, ' ') + t1 + t3;
  if (!t1.empty() || !t3.empty()) tones += " Hz";
  f.Line(tones);
  tones = std::string(45, ' ') + (t2.empty() ? std::string(16, ' ') + t4 : "  " + t2 + t4);
  if (!t2.empty() || !t4.empty()) tones += " Hz";
  f.Line(tones);
  f.Line(std::string(kHeadings) + kHeadings);
  if (Count == 0) f.Line(kNoChannels);
  if (Head != nullptr && Count > 0) {
    if (Count < 100)
      PrintShortList(f, Head, Count);
    else
      PrintLongList(f, Head, Count);
  }
  f.Line("\f");
  // The writing has to end here, because CopyPrintFile reads the file again by its name.
  f.Close();
}

void CopyPrintFile() {
  std::vector<std::uint8_t> bytes;
  const int error = dos::readWholeFile(kPrintFileName, bytes);
  if (error != 0) dos::raiseIoError(dos::ioResultFromDosError(error));
  auto put = [](std::uint8_t c) {
    if ((lpt::printChar(0, c) & lpt::kFailureMask) != 0) dos::raiseIoError(kIoDeviceWriteFault);
  };
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t end = i;
    while (end < bytes.size() && bytes[end] != '\r') ++end;
    // Two entries and the blank between them make 79 characters, so channel lines fit within the
    // cut.
    const std::size_t take = end - i < 80 ? end - i : 80;
    for (std::size_t k = 0; k < take; ++k) put(bytes[i + k]);
    put('\r');
    put('\n');
    i = end;
    if (i < bytes.size()) ++i;  // the CR
    // One LF after the CR belongs to the line end. A further LF is sent as text of the next line.
    if (i < bytes.size() && bytes[i] == '\n') ++i;
  }
}

void ReadTextField(std::string& Text, std::uint16_t MaxLen, bool& Escaped) {
  Text.clear();
  Escaped = false;
  for (;;) {
    std::uint8_t code = 0;
    bool extended = false;
    GetKey(code, extended);
    // Esc leaves by the same path as Return, so the text typed so far is still handed back.
    if (code == kKeyEsc) {
      Escaped = true;
      code = kKeyReturn;
    }
    if (code == 8 && !Text.empty()) {
      // The first character stands in column 19, so the last of three is in column 21. It is
      // blanked and the cursor goes back onto it.
      const int column = 18 + static_cast<int>(Text.size());
      Text.pop_back();
      WriteAt(" ", column, 4, false);
      SetPos(column, 4, false);
      continue;
    }
    if (code == kKeyReturn) return;
    if (code < 48 || code > 122) continue;
    // With no room at all, the pop_back below would run on an empty string.
    if (MaxLen == 0) continue;
    if (Text.size() >= MaxLen) Text.pop_back();
    Text += static_cast<char>(std::toupper(code));
    WriteAt(std::string(1, static_cast<char>(code)), 18 + static_cast<int>(Text.size()), 4, false);
  }
}

void SelectPrintAction(bool& Abort) {
  Abort = false;
  if (PrinterReady()) return;
  PromptReturnToContinue();
  WriteAt("The printer is either disconnected or", 1, 4, false);
  WriteAt("offline or out of paper.", 1, 5, false);
  WriteAt("Rectify the situation if possible.", 1, 6, false);
  WaitForReturn();
  std::uint16_t choice = 1;
  // The printer is asked again before each menu, so the loop also ends when it has become ready.
  // Choice 1 repeats the check.
  while (!PrinterReady() && choice == 1) {
    MenuRecord menu;
    menu.Mode = kMenuSelect;
    menu.Title = "SELECT ACTION   ";
    menu.AddItem(" [ PRINT AGAIN   ]", {"The printer connection and printer will", "be checked again. Printing will occur",
                                        "if the printer is ok, otherwise the",
                                        "operator is repeatedly asked to rectify", "the printer or printer connection."});
    menu.AddItem(" [ ABORT PRINT   ]", {"The request for the current print only", "is terminated and the printer situation",
                                        "will NOT have to be rectified."});
    choice = 1;
    SelectMenu(choice, menu, RadioType);
  }
  if (PrinterReady()) {
    PromptReturnToContinue();
    WriteAt("The printer Ok now.", 1, 4, false);
    WriteAt("Printing will occur next.", 1, 5, false);
    WaitForReturn();
  }
  // The printer decides, not the menu: after ABORT PRINT the printing still goes ahead if the
  // printer is ready by now.
  Abort = !PrinterReady();
}

void PrintChannels(ChannelNode* Head) {
  bool abort = false;
  SelectPrintAction(abort);
  if (abort) return;
  ClearScreen();
  const std::uint16_t count = CountChannelNodes(Head);

  bool escaped = false;
  std::string order;
  ShowTitle(" PRINT CHANNELS");
  ShowMessage(" Enter Numbers or Letters, ESCape to EXIT. ", true);
  WriteAt("Enter Order No.:  ", 1, 4, false);
  ReadTextField(order, 20, escaped);
  // ConfigChanged makes the next ProgramEprom append a general record, which carries OrderNumber
  // and SerialNumber.
  if (!order.empty()) ConfigChanged = true;
  if (escaped) return;
  order = PadTo(order, 20);
  OrderNumber = order;

  std::string serial;
  ClearScreen();
  ShowTitle(" PRINT CHANNELS");
  ShowMessage(" Enter Numbers or Letters, ESCape to EXIT. ", true);
  WriteAt("Enter Serial No.: ", 1, 4, false);
  ReadTextField(serial, 10, escaped);
  if (!serial.empty()) ConfigChanged = true;
  ClearMessageLine();
  if (escaped) return;
  serial = PadTo(serial, 10);
  SerialNumber = serial;

  WritePrintFile(Head, count, order, serial);
  ClearMenuArea();
  WriteAt(" Printing in progress. ", 8, 5, true);
  CopyPrintFile();
  // DOS ignores case in file names, so this is the file that kPrintFileName names.
  const int error = dos::deleteFile("ISOPRINT.PRN");
  if (error != 0) dos::raiseIoError(dos::ioResultFromDosError(error));
  ClearTitleLine();
  AlertBeep();
}

}  // namespace promcore
