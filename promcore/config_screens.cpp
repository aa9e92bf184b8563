/*
 * Runs the configuration menu with its two branches, the switch for option SN and a full-screen
 * editor for the four two-tone pairs. The globals keep the pairs as divisors of a tone clock; the
 * editor turns them into Hz, works on its own copy, and on leaving orders each pair and writes
 * divisors back. A field must hold 0 or 300 to 2800 before the cursor can move on. Each branch
 * raises its own changed flag, and the editor looks through WorkingList to warn of a pair that
 * channels use but that has no tones.
 */
#include "promcore/config_screens.h"

#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "platform/crt/crt.h"
#include "promcore/channel_list.h"
#include "promcore/globals.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"
#include "promcore/select_menu.h"

namespace promcore {

namespace {

constexpr std::uint8_t kKeyF1 = 0x3B;
constexpr std::uint8_t kKeyBackspace = 0x08;

constexpr int kFirstPairRow = 8;   // T1
constexpr int kLastPairRow = 11;   // T4
constexpr int kBField = 23;        // columns 23-27
constexpr int kAField = 29;        // columns 29-33
constexpr int kPairLabelColumn = 17;

constexpr std::uint32_t kMinTone = 300;
constexpr std::uint32_t kMaxTone = 2800;
// The fields take four digits: a value from an image that does not fit shows as the largest.
constexpr std::uint32_t kMaxFieldValue = 9999;
constexpr std::uint32_t kSplitTone = 1000;  // a single tone from here up goes in the a word

// The nearer of the two whole numbers next to K / x: K / x with its fraction dropped, when
// that lands closer to x on the way back, else K / x rounded.
std::uint32_t nearerQuotient(double x) {
  // x must not be 0; both callers deal with that value first. The test of t below comes before its
  // division because a quotient under 1 is cut to 0.
  const double q = kToneClock / x;
  const double r = std::round(q);
  const double t = std::trunc(q);
  if (t > 0 && std::fabs(x - kToneClock / t) < std::fabs(x - kToneClock / r))
    return static_cast<std::uint32_t>(t);
  return static_cast<std::uint32_t>(r);
}

// Runs a menu of these screens with the radio badge.
void runMenu(MenuRecord menu, std::uint16_t& choice) { SelectMenu(choice, menu, RadioType); }

// ---- The two-tone editor --------------------------------------------------------------

// Eight tones in Hz in the order of TwoTonePairs: T1a, T1b, T2a, T2b, ...
using Tones = std::array<std::uint32_t, 8>;

const char* const kPairNames[4] = {"T1", "T2", "T3", "T4"};
// TonePair codes of T1 to T4.
const std::uint8_t kPairCodes[4] = {3, 2, 1, 0};

void drawEditorHeader() {
  ClearScreen();
  WriteAt("TWO TONE EDIT", 1, 1, true);
  WriteAt(" Use the arrow keys to change fields, D to restore default frequecies", 1, 3, false);
  WriteAt(" and ESCape to exit, F1 for help.", 1, 4, false);
  WriteAt(" Two Tone Frequency Pairs ", 15, 6, true);
}

MenuRecord twoToneHelp() {
  MenuRecord m;
  m.Mode = kMenuBrowse;
  m.Title = "SELECT TYPE OF HELP";
  m.AddItem(" [ ALLOWED FREQ ]",
            {"The Frequencies entered for each Two Tone pair must be between 300 Hz and",
             "2800 Hz. If a single tone is required set the other frequency to zero.",
             "NB: You will not be able to leave a field (using the cursor keys) until",
             "it contains a valid frequency.",
             "ie. From 300 to 2800 Hz or zero.",
             "Some round off error may occur when EPROMs are read or channel data printed!"});
  m.AddItem(" [ USABLE KEYS  ]",
            {"The arrow keys are used to select which frequency in which Two Tone pair",
             "is to be edited. The backspace key is used to change an entry.",
             "The letter \"D\" is used to reset all entries to the default frequencies."});
  return m;
}

class TwoToneEdit {
 public:
  TwoToneEdit() {
    for (std::size_t i = 0; i < tones_.size(); ++i) {
      std::uint32_t f = DivisorToFrequency(TwoTonePairs[i]);
      if (f > kMaxFieldValue) f = kMaxFieldValue;
      // Without this an untouched 2800 Hz tone would fail CheckField and hold the operator in the
      // field.
      if (f >= 2801 && f <= 2804) f = kMaxTone;  // 2800 Hz does not come back exactly
      tones_[i] = f;
    }
  }

  // Draws, reads a key and dispatches it until an Esc that Leave accepts. That is the only way
  // out, and it stores the tones: there is no way to drop the edits.
  void Run() {
    drawEditorHeader();
    std::uint8_t code = 0;
    do {
      DrawTable();
      PlaceCursor();
      bool extended = false;
      GetKey(code, extended);
      // Moves, help and Esc change no tone; any other key marks the pairs as changed, even one
      // Dispatch ignores.
      if (code != kKeyEsc && code != kKeyF1 && code != kKeyUp && code != kKeyDown &&
          code != kKeyLeft && code != kKeyRight)
        TwoToneChanged = true;
      // The returned key decides the loop, which lets Leave turn an Esc into another key and keep
      // the editor open; that key is not dispatched again.
      code = Dispatch(code);
    } while (code != kKeyEsc || invalid_);
    Normalise();
    for (std::size_t i = 0; i < tones_.size(); ++i) TwoTonePairs[i] = FrequencyToDivisor(tones_[i]);
  }

 private:
  static std::size_t pairOf(int row) { return static_cast<std::size_t>(row - kFirstPairRow); }
  // The a tone is the even entry and b the odd one: T2 has a in tones_[2] and b in tones_[3],
  // though b is drawn in the left column.
  std::uint32_t& a(std::size_t pair) { return tones_[2 * pair]; }
  std::uint32_t& b(std::size_t pair) { return tones_[2 * pair + 1]; }
  std::uint32_t& current() { return column_ == kAField ? a(pairOf(row_)) : b(pairOf(row_)); }

  void DrawTable() {
    for (int row = kFirstPairRow; row <= kLastPairRow; ++row) {
      // Cleared first, so that 1240 cut to 124 leaves no old digit behind.
      WriteAt("    ", kBField, row, true);
      WriteAt("    ", kAField, row, true);
    }
    for (int row = kFirstPairRow; row <= kLastPairRow; ++row) {
      const std::size_t p = pairOf(row);
      WriteAt(std::string(" ") + kPairNames[p] + " = ", kPairLabelColumn, row, false);
      WriteAt(std::to_string(b(p)), kBField, row, true);
      WriteAt(std::to_string(a(p)), kAField, row, true);
    }
  }

  // Behind the digits of the value under the cursor; on the last digit of four.
  void PlaceCursor() {
    const std::uint32_t v = current();
    // A zero keeps the cursor on the 0, as the next digit replaces it; 880 puts it behind the last
    // digit, at offset 3.
    const int n = v == 0 ? 0 : v < 10 ? 1 : v < 100 ? 2 : 3;
    crt::gotoXY(column_ + n, row_);
  }

  bool CheckField() {
    const std::uint32_t v = current();
    // 299 and 2801 fail, 0 passes as no tone. invalid_ holds the last result, and Run does not end
    // while it is set.
    invalid_ = !(v == 0 || (v >= kMinTone && v <= kMaxTone));
    return !invalid_;
  }

  static int nextRow(int row) { return row == kLastPairRow ? kFirstPairRow : row + 1; }
  static int previousRow(int row) { return row == kFirstPairRow ? kLastPairRow : row - 1; }

  // Handles one key; returns the key the loop goes on with.
  std::uint8_t Dispatch(std::uint8_t code) {
    switch (code) {
      case 'D':
      case 'd':
        // Listed a before b, pair by pair: T1 reads 880 and 1240 on the screen, T2 reads 880 and
        // 1320, and T3 and T4 are cleared.
        tones_ = {1240, 880, 1320, 880, 0, 0, 0, 0};
        break;
      case kKeyEsc: return Leave();
      case kKeyF1: {
        std::uint16_t choice = 1;
        runMenu(twoToneHelp(), choice);
        ClearMenuArea();
        drawEditorHeader();
        break;
      }
      case kKeyUp:
        if (CheckField())
          row_ = previousRow(row_);
        else
          AlertBeep();
        break;
      case kKeyDown:
        if (CheckField())
          row_ = nextRow(row_);
        else
          AlertBeep();
        break;
      case kKeyRight:
        if (!CheckField()) {
          AlertBeep();
        } else if (column_ == kBField) {
          column_ = kAField;
        } else {
          // From b of T1 the order is a of T1, then b of T2; after a of T4 it wraps to b of T1.
          // The left arrow walks the same path backwards.
          column_ = kBField;
          row_ = nextRow(row_);
        }
        break;
      case kKeyLeft:
        if (!CheckField()) {
          AlertBeep();
        } else if (column_ == kAField) {
          column_ = kBField;
        } else {
          column_ = kAField;
          row_ = previousRow(row_);
        }
        break;
      case kKeyBackspace:
        current() /= 10;
        break;
      default:
        // Digits push in from the right: 124 and then 5 give 1245. A value from 1000 up is full
        // and takes no more, so an entry stays within four digits.
        if (code >= '0' && code <= '9' && current() < 1000)
          current() = current() * 10 + static_cast<std::uint32_t>(code - '0');
        break;
    }
    return code;
  }

  // Esc: the field must be valid, and a pair that channels use should have a tone.
  std::uint8_t Leave() {
    std::uint8_t code = kKeyEsc;
    CheckField();
    for (std::size_t p = 0; p < 4; ++p) {
      if (!IsTonePairUsed(kPairCodes[p]) || a(p) != 0 || b(p) != 0) continue;
      const std::string name = kPairNames[p];
      AlertBeep();
      WriteAt("   WARNING ! " + name +
                  " is assigned to channel(s) but has no frequencies assigned !  ",
              1, 18, true);
      WriteAt(" PLEASE correct this by assigning frequencies or remove " + name +
                  " from all channels.",
              1, 19, true);
      WriteAt("        HIT ESCape to exit two tone or any other key to continue.            ",
              1, 20, true);
      std::uint8_t key = 0;
      bool extended = false;
      GetKey(key, extended);
      // One key other than Esc at any warning keeps the editor open. Esc at each of them still
      // does not leave if the field under the cursor is invalid.
      if (key != kKeyEsc) {
        invalid_ = true;
        code = key;
      }
    }
    for (int row = 18; row <= 20; ++row) WriteAt(std::string(77, ' '), 1, row, false);
    return code;
  }

  // A pair with two tones has the higher one first; a single tone below 1000 Hz goes in the
  // b word, from 1000 Hz up in the a word.
  void Normalise() {
    for (std::size_t p = 0; p < 4; ++p) {
      // After the swap a single tone is in a: 880 then moves back to b, while 1240 stays. A pair
      // with 880 in a and 1240 in b ends as 1240 in a and 880 in b.
      if (b(p) > a(p)) std::swap(a(p), b(p));
      if ((a(p) == 0) == (b(p) == 0)) continue;
      if (b(p) == 0 && a(p) < kSplitTone) {
        b(p) = a(p);
        a(p) = 0;
      }
      if (a(p) == 0 && b(p) > kSplitTone) {
        a(p) = b(p);
        b(p) = 0;
      }
    }
  }

  Tones tones_{};
  int row_ = kFirstPairRow;
  int column_ = kBField;
  bool invalid_ = false;
};

// ---- Option SN ------------------------------------------------------------------------

MenuRecord optionSnRecord() {
  const std::initializer_list<std::string> help = {
      "For use with 4617 selective calling unit to display the scan channel number.",
      "NB: SN = Scan Number."};
  MenuRecord m;
  m.Mode = kMenuSelect;
  m.Title = OptionSN ? "OPTION SN IS CURRENTLY ENABLED " : "OPTION SN IS CURRENTLY DISABLED";
  m.AddItem(" [ SN DISABLED   ]", help);
  m.AddItem(" [ SN ENABLED    ]", help);
  m.AddItem(" [ CONFG. MENU   ]", {"Return to configuration menu."});
  return m;
}

MenuRecord configurationRecord() {
  MenuRecord m;
  m.Mode = kMenuSelect;
  m.Title = "SELECT CONFIGURATION SETTING TO EDIT";
  m.AddItem(" [ MAIN MENU     ]", {"Transfers you back to the main menu."});
  m.AddItem(" [ TWO TONE      ]", {"Allows you to set two tone frequency pairs 1 to 4."});
  m.AddItem(" [ OPTION SN     ]", {"Allows enabling or disabling of Option SN"});
  return m;
}

}  // namespace

std::uint32_t DivisorToFrequency(TwoToneDivisor d) {
  // Zero is treated as no tone too, which also keeps nearerQuotient from dividing by it.
  if (d == kNoTone || d == 0) return 0;
  return nearerQuotient(d);
}

TwoToneDivisor FrequencyToDivisor(std::uint32_t f) {
  if (f == 0) return kNoTone;
  const std::uint32_t d = nearerQuotient(f);
  // A divisor that reaches kNoTone is held one below it, so that a very low tone is not read back
  // as none.
  return static_cast<TwoToneDivisor>(d >= kNoTone ? kNoTone - 1 : d);
}

bool IsTonePairUsed(std::uint8_t code) {
  if (WorkingList == nullptr) return false;
  // TwoToneOff has to be tested along with the code, since a default record carries TonePair 3 and
  // would otherwise count as a user of T1.
  for (const ChannelNode* p = WorkingList->Next; p != nullptr; p = p->Next)
    if (p->Record.TwoToneOff == 0 && p->Record.TonePair == code) return true;
  return false;
}

void TwoToneEditor() {
  TwoToneEdit edit;
  edit.Run();
}

void OptionSnMenu() {
  std::uint16_t choice = 1;
  do {
    runMenu(optionSnRecord(), choice);
    if (choice == 1) {
      OptionSN = false;
      ConfigChanged = true;
    } else if (choice == 2) {
      OptionSN = true;
      ConfigChanged = true;
    }
  } while (choice != 3 && choice != kMenuEscape);
}

void ConfigurationMenu() {
  std::uint16_t choice = 1;
  do {
    choice = 1;
    runMenu(configurationRecord(), choice);
    // Choices count from 1 in the order of configurationRecord's AddItem calls, so the two must
    // change together.
    if (choice == 2)
      TwoToneEditor();
    else if (choice == 3)
      OptionSnMenu();
  } while (choice != 1 && choice != kMenuEscape);
}

}  // namespace promcore
