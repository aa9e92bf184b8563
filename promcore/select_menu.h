// The menu routine of the EPROM programmer: every menu is a MenuRecord filled by its caller
// and run by SelectMenu. Arrays are indexed from 1 as the items are numbered.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace promcore {

inline constexpr int kMaxMenuItems = 300;
inline constexpr int kMaxHelpItems = 12;
inline constexpr int kMaxHelpLines = 8;
inline constexpr std::uint16_t kMenuEscape = 12;

enum MenuMode : std::uint8_t {
  kMenuSelect = 0,  // " Use ARROWS & RETURN to select item."
  kMenuBrowse = 1,  // " Use ARROWS, ESCape exits"
  kMenuDrawOnly = 2,
};

struct MenuRecord {
  std::uint8_t Mode = kMenuSelect;
  std::array<std::int16_t, kMaxHelpItems + 1> HelpCount{};      // [1..12]
  std::int16_t ItemCount = 0;                                    // 1..300
  std::array<std::string, kMaxMenuItems + 1> Items{};           // [1..300], 18 characters
  std::string Title;
  std::array<std::array<std::string, kMaxHelpLines + 1>, kMaxHelpItems + 1> HelpLines{};  // [1..12][1..8]

  // Appends an item with its help lines (at most 8; help is kept for items 1 to 12 only).
  void AddItem(const std::string& text, std::initializer_list<std::string> help);
};

// Runs the menu. On entry Choice is the item to highlight first; on return the chosen item,
// or 12 after Esc. Badge 0..4 shows the radio badge of that type, other values none.
void SelectMenu(std::uint16_t& Choice, MenuRecord& Menu, std::uint8_t Badge);

// Pieces of the menu routine that the file browser shares.
void DrawMenuItem(const MenuRecord& Menu, int item, bool inverse);
void DrawMenuItems(const MenuRecord& Menu);
void ShowItemHelp(const MenuRecord& Menu, int item);
void DrawRadioBadge(std::uint8_t Badge);
// The highlight after a key code (arrows and letters); the same item for other codes.
int MenuMove(const MenuRecord& Menu, int current, std::uint8_t code);

}  // namespace promcore
