#include "ma1000/ma1000_dialogue.h"

#include "platform/crt/crt.h"
#include "platform/dos/clock.h"
#include "platform/serial/kit1988.h"
#include "platform/serial/open_failure.h"
#include "platform/serial/serial.h"
#include "promcore/globals.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"
#include "promcore/select_menu.h"

namespace ma1000 {

using namespace promcore;

namespace {

constexpr unsigned kQueueSize = 20000;
constexpr int kPromptTries = 101;
constexpr int kEchoTries = 11;
constexpr int kTerminatorTries = 10001;
// Tries of the terminator wait (100 ms each) after which the programmer is taken to have
// stopped answering and Esc may end the wait: an answering one acknowledges at once.
constexpr int kTerminatorTriesBeforeEscape = 10;
constexpr std::uint32_t kTerminatorTryMs = 100;
constexpr std::int32_t kHundredthsPerDay = 8640000;

void writeStatusLine(const char* text, int status) {
  crt::writeLn(std::string(text) + std::to_string(status));
}

bool is64KModel() { return !Is32KModel(RadioType); }

void command(const std::string& text, bool& Ok) { SendProgrammerCommand(text, Ok); }

void commandAndReply(const std::string& text, bool& Ok, std::string& Reply, std::int32_t timeout) {
  SendProgrammerCommand(text, Ok);
  AwaitProgrammerReply(Ok, Reply, timeout);
}

}  // namespace

void OpenProgrammerPort(bool& /*Ok*/) {
  int st = kit1988::OpenA2(ComPort, kQueueSize, kQueueSize, 0, 0);
  if (st != 0) {
    // The status, then what is wrong with the port's device.
    std::string text = "Error in OpenA2 = " + std::to_string(st);
    if (const char* reason = serialkit::openFailureReason(st))
      text += " - COM" + std::to_string(ComPort) + ": " + reason;
    crt::writeLn(text);
  }
  kit1988::PortOptions options;
  st = kit1988::retopa2(ComPort, options);
  if (st != 0) writeStatusLine("Error in retopa2 = ", st);
  options = kit1988::PortOptions{};
  options.baud = static_cast<std::int16_t>(BaudRate);
  options.parity = 0;
  options.dataBits = 8;
  options.stopBits = 1;
  const std::uint8_t flags[5] = {0, 1, 0, 0, 0};
  for (int i = 0; i < 5; ++i) options.flags[i] = flags[i];
  st = kit1988::setopa2(ComPort, options);
  if (st != 0) writeStatusLine("Error in setopa2 = ", st);
  if (kit1988::flushOutput(ComPort) != 0) crt::writeLn("Flushing the output queue");
  if (kit1988::flushInput(ComPort) != 0) crt::writeLn("Flushing the input queue");
}

void CloseProgrammerPort() { kit1988::closePort(ComPort); }

void FlushProgrammerInput() {
  if (kit1988::flushInput(ComPort) != 0) crt::writeLn("Flushing the input queue");
}

bool TakeProgrammerChar(char& c) {
  std::string buffer(1, ' ');
  if (kit1988::getChars(ComPort, buffer, 1, 1) != 0) return false;
  c = buffer[0];
  return true;
}

void WaitForProgrammer(std::uint32_t Ms, bool KeysToo) {
  dos::Clock& clock = dos::clock();
  const std::uint64_t end = clock.monotonicMs() + Ms;
  for (;;) {
    if (KeysToo && crt::keyPressed()) return;
    const std::uint64_t now = clock.monotonicMs();
    if (now >= end) return;
    auto left = static_cast<std::uint32_t>(end - now);
    int wakeFd = -1;
    if (KeysToo) {
      left = crt::keyLookMs(left);
      wakeFd = crt::keyDescriptor();
    }
    const int st = kit1988::waitForChar(ComPort, left, wakeFd);
    if (st == 0) return;
    // A port that is not open has nothing to wait for; the time still passes.
    if (st != serialkit::kReceiveEmpty) dos::delayMs(left);
  }
}

void GetProgrammerPrompt(bool& Ok) {
  const std::string esc(1, kProgrammerEsc);
  bool taken = false;
  char last = 0;
  int tries = 0;
  while (tries < kPromptTries) {
    ++tries;
    kit1988::putChars(ComPort, esc, 1, 1);
    char c = 0;
    if (TakeProgrammerChar(c)) {
      taken = true;
      last = c;
    }
    if (taken && last == kProgrammerPrompt) break;
    // One character time and more: a programmer cannot answer an ESC any sooner.
    WaitForProgrammer(10);
  }
  if (tries >= kPromptTries) Ok = false;
}

void SendProgrammerCommand(const std::string& Command, bool& Ok) {
  if (!Ok) return;
  FlushProgrammerInput();
  dos::delayMs(10);
  bool taken = false;
  char last = 0;
  for (std::size_t i = 0; i < Command.size(); ++i) {
    const char sent = Command[i];
    bool echoed = false;
    for (int send = 0; send < kEchoTries && !echoed; ++send) {
      kit1988::putChars(ComPort, Command, i + 1, i + 1);
      for (int read = 0; read < kEchoTries; ++read) {
        WaitForProgrammer(10);
        char c = 0;
        if (TakeProgrammerChar(c)) {
          taken = true;
          last = c;
        }
        if (taken && last == sent) {
          echoed = true;
          break;
        }
      }
    }
  }
  dos::delayMs(100);
  kit1988::putChars(ComPort, "\r\n", 1, 2);
  // Each try waits 100 ms for a character and takes one. The tries in which nothing comes
  // pass in one wait: up to the try from which Esc counts, then up to the last one; a
  // character (or, from then on, a key) ends the try it comes in.
  int tries = 0;
  while (tries < kTerminatorTries) {
    const bool escapable = tries >= kTerminatorTriesBeforeEscape;
    if (escapable && EscapeTyped()) break;
    const int span = (escapable ? kTerminatorTries : kTerminatorTriesBeforeEscape) - tries;
    const std::uint64_t begun = dos::clock().monotonicMs();
    WaitForProgrammer(static_cast<std::uint32_t>(span) * kTerminatorTryMs, escapable);
    const std::uint64_t waited = dos::clock().monotonicMs() - begun;
    const auto ended = static_cast<int>((waited + kTerminatorTryMs - 1) / kTerminatorTryMs);
    tries += ended < 1 ? 1 : (ended > span ? span : ended);
    char c = 0;
    if (TakeProgrammerChar(c)) {
      taken = true;
      last = c;
    }
    if (taken && (last == '.' || last == '=')) return;
  }
  Ok = false;
}

bool EscapeTyped() {
  while (KeyAvailable()) {
    std::uint8_t code = 0;
    bool extended = false;
    GetKey(code, extended);
    if (!extended && code == kKeyEsc) return true;
  }
  return false;
}

std::int32_t ClockHundredths() {
  const dos::DateTime t = dos::clock().now();
  return t.hour * 360000 + t.minute * 6000 + t.second * 100 + t.hundredths;
}

// Just after midnight the clock is smaller than Start and a day is added: from 8639900
// (23:59:59.00) to 100 (00:00:01.00) the difference is -8639800, which becomes 200. This holds for
// waits shorter than a day.
std::int32_t HundredthsSince(std::int32_t Start) {
  std::int32_t elapsed = ClockHundredths() - Start;
  if (elapsed < 0) elapsed += kHundredthsPerDay;
  return elapsed;
}

void AwaitProgrammerReply(bool& Ok, std::string& Reply, std::int32_t Timeout) {
  if (!Ok) return;
  Reply.clear();
  Ok = false;
  const std::int32_t start = ClockHundredths();
  bool apostrophe = false;
  bool taken = false;
  char last = 0;
  std::int32_t elapsed = 0;
  for (;;) {
    char c = 0;
    const bool got = TakeProgrammerChar(c);
    if (got) {
      taken = true;
      last = c;
      if (c == kErrorMark) apostrophe = true;
      if (Reply.size() < kMaxReply) Reply += c;
    }
    elapsed = HundredthsSince(start);
    if ((taken && last == kProgrammerPrompt) || elapsed > Timeout) break;
    // Until the next character, at most until the time-out is over.
    if (!got) WaitForProgrammer(static_cast<std::uint32_t>(Timeout - elapsed + 1) * 10);
  }
  if (!apostrophe && elapsed < Timeout) {
    Reply.clear();
    Ok = true;
  }
}

std::string ProgrammerTextForField(const std::string& Text, std::size_t Width) {
  std::string shown;
  for (const char c : Text) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b < 0x20 || b == 0x7F) continue;
    if (shown.size() >= Width) break;
    shown += c;
  }
  return shown;
}

void ShowProgrammerFailure(const std::string& Reply, const std::string& TransferError) {
  ClearScreen();
  if (Reply.size() > 1) {
    WriteAt("MA1000 Error message :-", 2, 19, false);
    WriteAt(ProgrammerTextForField(Reply, kProgrammerTextField), 2, 20, true);
  }
  if (!TransferError.empty()) WriteAt(TransferError, 12, 8, false);
  WriteAt(" Reset MA1000, check cables and try again.   ", 12, 10, true);
  WriteAt("           Hit a key to continue...          ", 12, 11, true);
  WaitAnyKey();
}

// The position of an item is its case number in SetEpromType, so both lists and that switch must
// change together. Item 3, for example, is the NMC27C256 or the NMC27C512.
void SelectEpromTypeMenu(std::uint16_t& Choice) {
  MenuRecord menu;
  menu.Mode = kMenuSelect;
  menu.Title = "SELECT EPROM TYPE ";
  const std::string readType1 = "Attempts to read the device signature, this will not work";
  const std::string readType2 = "with the EPROMS listed here specifically !";
  menu.AddItem(" [ READ TYPE     ]", {readType1, readType2});
  if (!is64KModel()) {
    menu.AddItem(" [ GENERIC 12.5v ]", {"Standard 27C256 12.5 volt programming Voltage."});
    menu.AddItem(" [ NS NMC27C256  ]", {"National Semiconductor EPROM type NMC27C256Q 12.5volt",
                                        "Programming algorithm - National Intelligent."});
    menu.AddItem(" [ HI HN27C256   ]",
                 {"Hitachi EPROM type HN27C256 12.5 volt", "Programming algorithm - ."});
    menu.AddItem(" [ NEC UPD27C256 ]",
                 {"NEC EPROM type uPD27C256 21 volt", "Programming algorithm - ."});
  } else {
    menu.AddItem(" [ GENERIC 12.5v ]", {"Standard 27C512 12.5 volt programming Voltage."});
    menu.AddItem(" [ NAT NMC27C512 ]", {"National", "Intelligent programming algorithm -"});
    menu.AddItem(" [ FU MBM27C512  ]", {"FUJITSU", "Programming algorithm - ."});
    menu.AddItem(" [ AMD AM27C512  ]", {"AMD", "Programming algorithm - ."});
    menu.AddItem(" [ NEC UPD27C512 ]", {"NEC", "Programming algorithm - ."});
  }
  SelectMenu(Choice, menu, RadioType);
}

void SetEpromType(bool& Ok, bool Copying) {
  // Highlights the National EPROM on the first menu; later rounds start at the last choice. When
  // the signature is read at once, this value also differs from kMenuEscape, so the steps after
  // the loop still run.
  std::uint16_t Choice = 3;
  std::string Reply;
  if (Ok) {
    commandAndReply("DS", Ok, Reply, 500);
    if (!Ok) {
      const bool big = is64KModel();
      do {
        // The failed attempt left Ok false, and without this every command of the new round would
        // be skipped.
        Ok = true;
        SelectEpromTypeMenu(Choice);
        ShowPleaseWait();
        switch (Choice) {
          case 1:
            commandAndReply("DS", Ok, Reply, 500);
            if (!Ok) {
              WriteAt("   Not able to recognise EPROM type.   ", 12, 10, true);
              WriteAt("       press a key to continue...      ", 12, 11, true);
              WaitAnyKey();
            }
            break;
          case 2:
            command("I1", Ok);
            commandAndReply(big ? "27512" : "27256", Ok, Reply, 600);
            if (Ok) {
              command("IA", Ok);
              commandAndReply("QP", Ok, Reply, 600);
            }
            break;
          case 3:
            command("I1", Ok);
            if (!big) {
              commandAndReply("NMC27C256", Ok, Reply, 600);
            } else {
              commandAndReply("27512", Ok, Reply, 600);
              if (Ok) {
                command("IA", Ok);
                commandAndReply("NS", Ok, Reply, 600);
              }
            }
            break;
          case 4:
            command("I1", Ok);
            commandAndReply(big ? "MBM27C512" : "HN27C256", Ok, Reply, 600);
            break;
          case 5:
            command("I1", Ok);
            commandAndReply(big ? "AM27C512" : "UPD27C256", Ok, Reply, 600);
            break;
          case 6:
            if (big) {
              command("I1", Ok);
              commandAndReply("UPD27C512", Ok, Reply, 600);
            }
            break;
          default:
            break;
        }
      } while (!Ok && Choice != kMenuEscape);
    }
  }
  if (is64KModel() && Choice != kMenuEscape && !Copying) {
    command("I2", Ok);
    commandAndReply("8000", Ok, Reply, 800);
    command("I5", Ok);
    commandAndReply("7FFF", Ok, Reply, 800);
  }
  // Escape leaves the loop with Ok still true from the start of that round, so it is turned into a
  // failure here.
  if (Choice == kMenuEscape) Ok = false;
  EpromTypeSet = Ok;
}

}  // namespace ma1000
