/*
 * Drives the DOS time layer through a virtual clock that moves only when told to, so date
 * rollover, tick counts and delays are checked exactly and without waiting. Each scoped clock is
 * installed for its test, and the free functions then read it through dos::clock(). Date packing
 * needs no clock.
 */
#include "platform/dos/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(VirtualClock, RollsOverMidnightMonthAndYear) {
  dos::ScopedVirtualClock vc(dos::DateTime{1999, 12, 31, 5, 23, 59, 59, 50});
  vc->advanceMs(500);  // 50 hundredths + 500 ms = one second on
  const dos::DateTime t = dos::clock().now();
  EXPECT_EQ(t.year, 2000);
  EXPECT_EQ(t.month, 1);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.second, 0);
  EXPECT_EQ(t.hundredths, 0);
  EXPECT_EQ(t.dayOfWeek, 6);  // 1 January 2000 was a Saturday
}

TEST(VirtualClock, LeapDay) {
  dos::ScopedVirtualClock vc(dos::DateTime{2024, 2, 28, 3, 12, 0, 0, 0});
  vc->advanceMs(24ull * 3600 * 1000);
  EXPECT_EQ(dos::clock().now().day, 29);
  vc->advanceMs(24ull * 3600 * 1000);
  EXPECT_EQ(dos::clock().now().month, 3);
  EXPECT_EQ(dos::clock().now().day, 1);
}

TEST(BiosTicks, CountAtTheBiosRateAndFlagMidnight) {
  dos::ScopedVirtualClock vc(dos::DateTime{2000, 1, 1, 6, 0, 0, 0, 0});
  EXPECT_EQ(dos::biosTicks(), 0u);
  vc->advanceMs(10000);
  EXPECT_EQ(dos::biosTicks(), 182u);  // 10 s x 18.2065
  // At 3610 s the count is about 65725, past 65535, so a tick count cut to 16 bits would fail
  // here.
  vc->advanceMs(3600ull * 1000);
  EXPECT_EQ(dos::biosTicks(), static_cast<std::uint32_t>(3610 * dos::kTicksPerSecond));

  dos::ScopedVirtualClock late(dos::DateTime{2000, 1, 1, 6, 23, 59, 59, 0});
  // Reading the flag also clears it. This first call drops anything pending, so the later true can
  // come only from the two-second step over midnight.
  dos::midnightPassed();
  EXPECT_FALSE(dos::midnightPassed());
  late->advanceMs(2000);
  EXPECT_TRUE(dos::midnightPassed());
  EXPECT_FALSE(dos::midnightPassed());
}

TEST(BiosTicks, DelayUsesTheInstalledClock) {
  dos::ScopedVirtualClock vc;
  const auto before = dos::clock().monotonicMs();
  dos::delayMs(50000);  // costs no real time
  EXPECT_EQ(dos::clock().monotonicMs() - before, 50000u);
}

TEST(DosDateTime, PacksAndUnpacks) {
  const dos::DateTime t{1994, 7, 15, 5, 13, 47, 58, 0};
  const std::uint16_t d = dos::packDosDate(t);
  const std::uint16_t tm = dos::packDosTime(t);
  EXPECT_EQ(d, ((1994 - 1980) << 9) | (7 << 5) | 15);
  // Seconds are stored halved, 58 as 29, so only an even second survives the round trip below.
  EXPECT_EQ(tm, (13 << 11) | (47 << 5) | 29);
  const dos::DateTime u = dos::unpackDosDateTime(d, tm);
  EXPECT_EQ(u.year, 1994);
  EXPECT_EQ(u.month, 7);
  EXPECT_EQ(u.day, 15);
  EXPECT_EQ(u.hour, 13);
  EXPECT_EQ(u.minute, 47);
  EXPECT_EQ(u.second, 58);
}

}  // namespace
