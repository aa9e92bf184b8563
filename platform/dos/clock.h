// The one seam for time: time of day, the BIOS tick count and delays.
// Tests install a VirtualClock so that waiting costs no real time.
#pragma once

#include <cstdint>

namespace dos {

struct DateTime {
  int year = 1980;     // 1980..2107
  int month = 1;       // 1..12
  int day = 1;         // 1..31
  int dayOfWeek = 2;   // 0 = Sunday
  int hour = 0;        // 0..23
  int minute = 0;      // 0..59
  int second = 0;      // 0..59
  int hundredths = 0;  // 0..99
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds on a monotonic scale (only differences matter).
  virtual std::uint64_t monotonicMs() = 0;
  // Local date and time of day.
  virtual DateTime now() = 0;
  // Waits; a virtual clock just moves on.
  virtual void sleepMs(std::uint32_t ms) = 0;
};

// The host's clock.
class SystemClock final : public Clock {
 public:
  std::uint64_t monotonicMs() override;
  DateTime now() override;
  void sleepMs(std::uint32_t ms) override;
};

// A clock that only moves when told to (or when something sleeps on it).
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(const DateTime& start = DateTime{2000, 1, 1, 6, 12, 0, 0, 0});
  std::uint64_t monotonicMs() override { return elapsedMs_; }
  DateTime now() override;
  void sleepMs(std::uint32_t ms) override { elapsedMs_ += ms; }
  void advanceMs(std::uint64_t ms) { elapsedMs_ += ms; }
  void setStart(const DateTime& start) { start_ = start; }

 private:
  DateTime start_;
  std::uint64_t elapsedMs_ = 0;
};

// The clock everything uses; the system clock unless a test installed another.
Clock& clock();
// Installs a clock (not owned); nullptr goes back to the system clock.
void setClock(Clock* c);

// Installs a VirtualClock for the lifetime of the object.
class ScopedVirtualClock {
 public:
  explicit ScopedVirtualClock(const DateTime& start = DateTime{2000, 1, 1, 6, 12, 0, 0, 0});
  ~ScopedVirtualClock();
  ScopedVirtualClock(const ScopedVirtualClock&) = delete;
  ScopedVirtualClock& operator=(const ScopedVirtualClock&) = delete;
  VirtualClock& operator*() { return clock_; }
  VirtualClock* operator->() { return &clock_; }

 private:
  VirtualClock clock_;
  Clock* previous_;
};

// BIOS tick rate of the PC timer.
inline constexpr double kTicksPerSecond = 1193182.0 / 65536.0;  // 18.2065 Hz
inline constexpr std::uint32_t kTicksPerDay = 0x1800B0;

// The BIOS tick count: ticks since midnight of the clock's time of day.
std::uint32_t biosTicks();
// True once when the tick count passed midnight since the last call (as the BIOS flag).
bool midnightPassed();
// Waits the given milliseconds on the clock (after beforeWait()).
void delayMs(std::uint32_t ms);

// Every wait of the platform layers (delays, serial and port waits, the framework's idle) first
// calls beforeWait(), so that what the program has drawn reaches the terminal before it waits
// on a device or the clock. The screen layer installs the hook; without one it does nothing.
using BeforeWaitHook = void (*)();
void setBeforeWaitHook(BeforeWaitHook hook);
void beforeWait();

// DOS packed date and time of a file or a time stamp.
std::uint16_t packDosDate(const DateTime& t);
std::uint16_t packDosTime(const DateTime& t);
DateTime unpackDosDateTime(std::uint16_t date, std::uint16_t time);

}  // namespace dos
