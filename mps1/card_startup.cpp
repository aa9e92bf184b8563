/*
 * Lets the operator choose the card's port base and keeps that choice on disk. ChangeSetup shows
 * the menu again after each choice, with a title built from the shared CardPortBase, and writes
 * the value out when the menu is left. Esc does not undo anything: the last base picked is saved
 * either way.
 */
#include "mps1/card_startup.h"

#include <array>
#include <cstdio>

#include "platform/dos/files.h"
#include "promcore/globals.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"
#include "promcore/select_menu.h"

namespace mps1 {

namespace {

// In menu order: item n takes entry n - 1. The bases lie 8 apart, matching the driver's eight
// consecutive ports, so neighbouring settings do not overlap.
constexpr std::array<std::uint16_t, 4> kPortBases = {0x300, 0x308, 0x310, 0x318};
constexpr std::uint16_t kFinishedItem = 5;

}  // namespace

void CardUnitInit() {}

std::string PortAddressTitle() {
  // A base written into mondo.384 by other means is named as it is.
  char hex[8];
  // Four hex digits at most plus the terminator, so the text fits; 0308h becomes "308".
  std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(promcore::CardPortBase));
  return std::string("CURRENT SELECTION IS HEX ADDRESS ") + hex + ", ESC to Exit";
}

void PortAddressMenu(std::uint16_t& Choice) {
  promcore::MenuRecord menu;
  menu.Mode = promcore::kMenuSelect;
  menu.Title = PortAddressTitle();
  menu.AddItem(" [ 300H  768 dec]", {"Set Mondotronics Port Address to 768 decimal (300 hex)."});
  menu.AddItem(" [ 308H  776 dec]", {"Set Mondotronics Port Address to 776 decimal (308 hex)."});
  menu.AddItem(" [ 310H  784 dec]", {"Set Mondotronics Port Address to 784 decimal (310 hex)."});
  menu.AddItem(" [ 318H  792 dec]", {"Set Mondotronics Port Address to 792 decimal (318 hex)."});
  menu.AddItem(" [ FINISHED     ]", {"The address is correct, continue."});
  promcore::SelectMenu(Choice, menu, promcore::RadioType);
}

void ChangeSetup() {
  std::uint16_t choice = 1;
  do {
    PortAddressMenu(choice);
    if (choice >= 1 && choice <= kPortBases.size()) promcore::CardPortBase = kPortBases[choice - 1];
  } while (choice != kFinishedItem && choice != promcore::kMenuEscape);
  if (SaveCardSettings() != 0) {
    // The base stays in use for this run; the operator learns that it will not be kept.
    promcore::ShowMessage(" Port address not saved in mondo.384 - hit a key to continue.. ", true);
    std::uint8_t code = 0;
    bool extended = false;
    promcore::GetKey(code, extended);
    promcore::ClearMessageLine();
  }
}

int SaveCardSettings() {
  const std::uint16_t base = promcore::CardPortBase;
  // Low byte first whatever the machine's own order: 308h is stored as 08h, 03h.
  const std::array<std::uint8_t, 2> bytes = {static_cast<std::uint8_t>(base & 0xFF),
                                             static_cast<std::uint8_t>(base >> 8)};
  return dos::writeFileAtomically(kCardSettingsFile, bytes);
}

}  // namespace mps1
