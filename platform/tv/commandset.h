// A set of command numbers. Commands 0 to 255 can be disabled; higher numbers are always enabled.
#pragma once

#include <bitset>
#include <cstdint>

using ushort = std::uint16_t;

// Keeps one bit for each command that can be disabled, set while it is enabled; a new set starts
// with all bits clear.
class TCommandSet {
 public:
  TCommandSet() = default;
  bool has(int cmd) const { return cmd > 255 || (cmd >= 0 && bits_.test(std::size_t(cmd))); }
  // Other numbers are ignored, because bitset::set throws for a position outside the set.
  void enableCmd(int cmd) { if (cmd >= 0 && cmd <= 255) bits_.set(std::size_t(cmd)); }
  void disableCmd(int cmd) { if (cmd >= 0 && cmd <= 255) bits_.reset(std::size_t(cmd)); }
  void enableCmd(const TCommandSet& s) { bits_ |= s.bits_; }
  void disableCmd(const TCommandSet& s) { bits_ &= ~s.bits_; }
  // Looks at the stored bits alone: an empty set still answers has(300) with true.
  bool isEmpty() const { return bits_.none(); }
  TCommandSet& operator+=(int cmd) { enableCmd(cmd); return *this; }
  TCommandSet& operator-=(int cmd) { disableCmd(cmd); return *this; }
  friend bool operator==(const TCommandSet&, const TCommandSet&) = default;
  // Every command 0 to 255.
  static TCommandSet all() { TCommandSet s; s.bits_.set(); return s; }

 private:
  std::bitset<256> bits_;
};
