/*
 * Gives the workstation its date and time in two ways. SystemClock converts host local time
 * shifted by an offset; setting it changes only the offset. FakeClock keeps milliseconds since
 * 1970-01-01 and converts them with the civil-date helpers below, so it needs no time zone. Both
 * SetTime and SetDate read Now, replace half of the fields and write the result back, so the half
 * they don't take keeps its current reading. CurrentClock returns whatever SetCurrentClock
 * installed, or else a SystemClock built on first use; the installed object is owned by the caller
 * and must outlive its installation.
 */
#include "platform/dos/clock.h"

#include <ctime>

namespace pelk::dos {
namespace {

using std::chrono::milliseconds;
// Milliseconds in one day: 24 * 60 * 60 * 1000.
constexpr std::int64_t kMsPerDay = 86'400'000;

// Days since 1970-01-01 of a Gregorian date, and back (H. Hinnant's
// algorithms), so the fake clock needs no time zone.
std::int64_t DaysFromCivil(int year, int month, int day) {
  // January and February count as months of the previous year, so a leap day falls at the end of a
  // March-based year and needs no special case.
  year -= month <= 2;
  // Floor division by 400. C++ truncates toward zero, so negative years subtract 399 first; for
  // example, year -1 gives era -1, not 0.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(year - era * 400);
  // Day of the March-based year: March 1 gives 0, and January 1 (month 1 + 9 = 10) gives (1530 +
  // 2) / 5 = 306.
  const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  // Day within the 400-year era: a leap day every 4 years, less one every 100.
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The constant moves day 0 to 1970-01-01. For example, 1970-01-01 gives era 4 and doe 135080,
  // and 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t days, int* year, int* month, int* day) {
  days += 719468;
  // Floor division by the 146097 days of an era, as in DaysFromCivil.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  // Year of the era (0..399); the three corrections remove the leap days so that day 365 of a leap
  // year stays in that year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // March-based month (0 is March). Below, months 10 and 11 become January and February, and the
  // year is moved back up by one.
  const unsigned mp = (5 * doy + 2) / 153;
  *day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (*month <= 2));
}

DateTime FromCivilMs(std::int64_t ms) {
  // Floor division, so times before 1970 land on the earlier day with a non-negative in_day. For
  // example, ms = -1 gives days = -1 and in_day = 86399999, which reads 1969-12-31 23:59:59.99.
  std::int64_t days = ms >= 0 ? ms / kMsPerDay : (ms - kMsPerDay + 1) / kMsPerDay;
  std::int64_t in_day = ms - days * kMsPerDay;
  DateTime t;
  CivilFromDays(days, &t.year, &t.month, &t.day);
  t.weekday = Weekday(t.year, t.month, t.day);
  t.hour = static_cast<int>(in_day / 3'600'000);
  t.minute = static_cast<int>(in_day / 60'000 % 60);
  t.second = static_cast<int>(in_day / 1000 % 60);
  // Milliseconds are cut down to hundredths, not rounded: 999 ms gives 99.
  t.hundredths = static_cast<int>(in_day % 1000 / 10);
  return t;
}

// The LL literals make each product 64-bit. Fields are not range-checked, so hour 25 spills into
// the next day.
std::int64_t ToCivilMs(const DateTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * kMsPerDay + t.hour * 3'600'000LL + t.minute * 60'000LL +
         t.second * 1000LL + t.hundredths * 10LL;
}

// Host wall-clock time since the Unix epoch.
milliseconds HostNowMs() {
  return std::chrono::duration_cast<milliseconds>(std::chrono::system_clock::now().time_since_epoch());
}

// `t` with its time of day, or its date, replaced: setting one keeps the
// other as the clock reads it now.
DateTime WithTime(DateTime t, int hour, int minute, int second, int hundredths) {
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  t.hundredths = hundredths;
  return t;
}

DateTime WithDate(DateTime t, int year, int month, int day) {
  t.year = year;
  t.month = month;
  t.day = day;
  return t;
}

// A reference to the function-local pointer, so SetCurrentClock can write it without a global
// defined at namespace scope.
Clock*& Replacement() {
  static Clock* clock = nullptr;
  return clock;
}

}  // namespace

int Weekday(int year, int month, int day) {
  std::int64_t days = DaysFromCivil(year, month, day);
  // Day 0 (1970-01-01) is weekday 4. For days below -4, (days + 5) % 7 lies in -6..0 and adding 6
  // brings it into 0..6. For example, -5 gives 6 and -11 gives 0.
  return static_cast<int>(days >= -4 ? (days + 4) % 7 : (days + 5) % 7 + 6);
}

DateTime SystemClock::Now() {
  // The offset is added before the conversion, so time zone and daylight rules apply to the
  // shifted instant.
  milliseconds now = HostNowMs() + offset_;
  std::time_t seconds = static_cast<std::time_t>(now.count() / 1000);
  std::tm local{};
  // Local time of the host's time zone. The weekday comes from the library, not from Weekday.
  localtime_r(&seconds, &local);
  DateTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.weekday = local.tm_wday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  // Hundredths come from the millisecond remainder of the shifted time.
  t.hundredths = static_cast<int>(now.count() % 1000 / 10);
  return t;
}

// Converts the wanted local time to a host instant and stores how far it is from the host's
// present; wanted.weekday is not read.
void SystemClock::SetTo(const DateTime& wanted) {
  std::tm local{};
  local.tm_year = wanted.year - 1900;
  local.tm_mon = wanted.month - 1;
  local.tm_mday = wanted.day;
  local.tm_hour = wanted.hour;
  local.tm_min = wanted.minute;
  local.tm_sec = wanted.second;
  // -1 lets mktime decide whether daylight saving applies to that date.
  local.tm_isdst = -1;
  std::time_t target = std::mktime(&local);
  // When the date cannot be represented, the call returns and the offset stays as it was.
  if (target == static_cast<std::time_t>(-1)) return;
  milliseconds target_ms = milliseconds(static_cast<std::int64_t>(target) * 1000 + wanted.hundredths * 10);
  // Only the difference is kept, so Now goes on ticking from the set time.
  offset_ = target_ms - HostNowMs();
}

// Now is read first, so the date kept is the shifted one and not the host's.
void SystemClock::SetTime(int hour, int minute, int second, int hundredths) {
  SetTo(WithTime(Now(), hour, minute, second, hundredths));
}

void SystemClock::SetDate(int year, int month, int day) { SetTo(WithDate(Now(), year, month, day)); }

FakeClock::FakeClock(DateTime start) { Set(start); }

// The weekday is worked out again on each read, so a weekday passed to Set or the constructor is
// ignored.
DateTime FakeClock::Now() { return FromCivilMs(ms_); }

void FakeClock::Set(const DateTime& when) { ms_ = ToCivilMs(when); }

// A negative duration moves the clock back; FromCivilMs handles times before 1970.
void FakeClock::Advance(milliseconds by) { ms_ += by.count(); }

void FakeClock::SetTime(int hour, int minute, int second, int hundredths) {
  Set(WithTime(Now(), hour, minute, second, hundredths));
}

void FakeClock::SetDate(int year, int month, int day) { Set(WithDate(Now(), year, month, day)); }

// The SystemClock is built on the first call; an installed replacement wins over it.
Clock& CurrentClock() {
  static SystemClock system;
  Clock* replacement = Replacement();
  return replacement ? *replacement : system;
}

// Only the pointer is stored; a nullptr brings the SystemClock back.
void SetCurrentClock(Clock* clock) { Replacement() = clock; }

}  // namespace pelk::dos
