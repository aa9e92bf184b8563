#include "platform/dos/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace dos {
namespace {

Clock* installed = nullptr;

SystemClock& systemClock() {
  static SystemClock c;
  return c;
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Day of week for a Gregorian date (0 = Sunday).
int weekday(int y, int m, int d) {
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count as months of the previous year, which puts the leap day last. For
  // 2000-01-01, y is 1999 and the sum 1999+499-19+4+0+1 = 2484 leaves 6, a Saturday.
  if (m < 3) y -= 1;
  return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

}  // namespace

std::uint64_t SystemClock::monotonicMs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

DateTime SystemClock::now() {
  using namespace std::chrono;
  const auto tp = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(tp);
  std::tm tm{};
  localtime_r(&secs, &tm);
  // Taken from the same time point as the seconds, so the two cannot disagree.
  const auto ms = duration_cast<milliseconds>(tp.time_since_epoch()).count() % 1000;
  DateTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.dayOfWeek = tm.tm_wday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  t.hundredths = static_cast<int>(ms / 10);
  return t;
}

void SystemClock::sleepMs(std::uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

VirtualClock::VirtualClock(const DateTime& start) : start_(start) {}

DateTime VirtualClock::now() {
  DateTime t = start_;
  // Elapsed time is added at the smallest unit and carried upwards. From 23:59:59.50, 700 ms make
  // 1200 ms: 20 hundredths and one second, which carries through to the next day.
  std::uint64_t ms = static_cast<std::uint64_t>(t.hundredths) * 10 + elapsedMs_;
  t.hundredths = 0;
  std::uint64_t secs = static_cast<std::uint64_t>(t.second) + ms / 1000;
  t.hundredths = static_cast<int>((ms % 1000) / 10);
  std::uint64_t mins = static_cast<std::uint64_t>(t.minute) + secs / 60;
  t.second = static_cast<int>(secs % 60);
  std::uint64_t hours = static_cast<std::uint64_t>(t.hour) + mins / 60;
  t.minute = static_cast<int>(mins % 60);
  std::uint64_t days = hours / 24;
  t.hour = static_cast<int>(hours % 24);
  // Stepping by single days lets each month's own length and leap years apply.
  while (days > 0) {
    --days;
    if (++t.day > daysInMonth(t.year, t.month)) {
      t.day = 1;
      if (++t.month > 12) {
        t.month = 1;
        ++t.year;
      }
    }
  }
  t.dayOfWeek = weekday(t.year, t.month, t.day);
  return t;
}

Clock& clock() { return installed ? *installed : systemClock(); }

void setClock(Clock* c) { installed = c; }

// The previous clock is saved before the new one goes in, so nested scopes must end in reverse
// order.
ScopedVirtualClock::ScopedVirtualClock(const DateTime& start) : clock_(start), previous_(installed) {
  setClock(&clock_);
}

ScopedVirtualClock::~ScopedVirtualClock() { setClock(previous_); }

namespace {
std::uint32_t lastTicks = 0;
bool haveLastTicks = false;
}  // namespace

std::uint32_t biosTicks() {
  const DateTime t = clock().now();
  const double secs = t.hour * 3600.0 + t.minute * 60.0 + t.second + t.hundredths / 100.0;
  auto ticks = static_cast<std::uint32_t>(secs * kTicksPerSecond);
  // The rate times a full day slightly exceeds kTicksPerDay: 23:59:59.99 gives 1573042, which is
  // cut to 1573039.
  if (ticks >= kTicksPerDay) ticks = kTicksPerDay - 1;
  return ticks;
}

bool midnightPassed() {
  const std::uint32_t now = biosTicks();
  // Midnight shows as a count lower than the last one; the first call has nothing to compare and
  // returns false.
  const bool passed = haveLastTicks && now < lastTicks;
  lastTicks = now;
  haveLastTicks = true;
  return passed;
}

namespace {
BeforeWaitHook beforeWaitHook = nullptr;
bool inBeforeWait = false;
}  // namespace

void setBeforeWaitHook(BeforeWaitHook hook) { beforeWaitHook = hook; }

void beforeWait() {
  // A hook that itself waits must not call itself again.
  if (beforeWaitHook == nullptr || inBeforeWait) return;
  inBeforeWait = true;
  beforeWaitHook();
  inBeforeWait = false;
}

void delayMs(std::uint32_t ms) {
  beforeWait();
  clock().sleepMs(ms);
}

std::uint16_t packDosDate(const DateTime& t) {
  // The year has seven bits, so years outside 1980 to 2107 are held at the nearest end.
  const int y = t.year < 1980 ? 0 : (t.year > 2107 ? 127 : t.year - 1980);
  return static_cast<std::uint16_t>((y << 9) | ((t.month & 0x0F) << 5) | (t.day & 0x1F));
}

std::uint16_t packDosTime(const DateTime& t) {
  // Seconds are stored in pairs: 31 is kept as 15 and unpacks as 30.
  return static_cast<std::uint16_t>(((t.hour & 0x1F) << 11) | ((t.minute & 0x3F) << 5) |
                                    ((t.second / 2) & 0x1F));
}

DateTime unpackDosDateTime(std::uint16_t date, std::uint16_t time) {
  DateTime t;
  t.year = 1980 + (date >> 9);
  t.month = (date >> 5) & 0x0F;
  t.day = date & 0x1F;
  t.hour = time >> 11;
  t.minute = (time >> 5) & 0x3F;
  t.second = (time & 0x1F) * 2;
  t.hundredths = 0;
  // A zero month would index before weekday's table, so such dates keep the default day of week.
  if (t.month >= 1 && t.month <= 12 && t.day >= 1) t.dayOfWeek = weekday(t.year, t.month, t.day);
  return t;
}

}  // namespace dos
