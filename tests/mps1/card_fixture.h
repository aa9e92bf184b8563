// The driver against a simulated card at 300h, with a 64 KB buffer handed over.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mps1/card_driver.h"
#include "platform/ioport/ioport.h"
#include "sim/card/card_bus.h"
#include "sim/card/mps1_card.h"

namespace mps1test {

class CardTest : public ::testing::Test {
 protected:
  CardTest() : bus_(card_, 0x300), scoped_(bus_) {
    mps1::ResetCardDriver();
    buffer_.assign(0x10000, 0xFF);
    segment_ = mps1::CardBufferSegment(buffer_.data(), buffer_.size());
    EXPECT_EQ(Call(0, 0, segment_, mps1::CardFnSetBuffer), 0);
  }

  static std::uint16_t Call(std::uint16_t p1, std::uint16_t p2, std::uint16_t p3,
                            std::uint16_t func) {
    return mps1::CardDriver(p1, p2, p3, func);
  }
  static std::uint16_t StatusWord() { return Call(0, 0, 0, mps1::CardFnStatusWord); }

  void Select(std::uint16_t type) { ASSERT_EQ(Call(0, 0, 0, type), 0); }

  // Starts the register log afresh.
  void Log() {
    card_.clearLog();
    card_.setLogging(true);
  }

  // The logged traffic, one token per access: "A=xx" control A, "B=xx" control B, "D=xx" data
  // out, "L=xx" address low, "H=xx" address high, "R" a read of the data lines; a run of
  // status reads is "wN", N the timebase periods (rising edges) it took.
  std::string Traffic() const {
    std::ostringstream out;
    const auto& log = card_.log();
    static const char* names = "?A?RDLHB";
    for (std::size_t i = 0; i < log.size(); ++i) {
      if (i) out << ' ';
      const simcard::Access& a = log[i];
      if (!a.write && a.reg == 2) {
        std::size_t j = i;
        while (j + 1 < log.size() && !log[j + 1].write && log[j + 1].reg == 2) ++j;
        const std::uint64_t end = j + 1 < log.size() ? log[j + 1].period : card_.periods();
        out << 'w' << (end - a.period);
        i = j;
      } else if (!a.write) {
        out << (a.reg == 3 ? "R" : "?");
      } else {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", a.value);
        out << names[a.reg & 7] << '=' << hex;
      }
    }
    return out.str();
  }

  simcard::Mps1Card card_;
  simcard::CardBus bus_;
  ioport::ScopedBus scoped_;
  std::vector<std::uint8_t> buffer_;
  std::uint16_t segment_ = 0;
};

// A string repeated n times, separated by blanks.
inline std::string Times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? " " : "") + s;
  return out;
}

}  // namespace mps1test
