#pragma once
// The date and time texts the toolkit programs show and write:
// "Saturday December 12, 2026" and " 1:05:09 p.m.".

#include <functional>
#include <string>

namespace pelk::toolkit {

/// A calendar date; month 1-12, day 1-31.
struct Date {
  int year = 1980;
  int month = 1;
  int day = 1;
  friend bool operator==(const Date&, const Date&) = default;
};

/// A time of day; hour 0-23, minute and second 0-59.
struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

struct LocalTime {
  Date date;
  TimeOfDay time;
};

/// Where "now" comes from: the host's local time by default; programs that
/// keep the file server's clock, and tests, put their own in.
using Clock = std::function<LocalTime()>;

/// The host's local time.
LocalTime HostLocalTime();

/// English weekday and month names, day without leading zero, four-digit
/// year: "Saturday December 12, 2026". An invalid date gives "".
std::string DateText(const Date& date);

/// Hours 0-12 as they are, 13-23 less 12 with a leading blank when one digit
/// is left; two-digit minutes and seconds; " a.m." for 0-11, " p.m." for
/// 12-23: "0:05:00 a.m.", "12:30:00 p.m.", " 1:05:09 p.m.".
std::string TimeText(const TimeOfDay& time);

/// The English name of a weekday (0 = Sunday) and of a month (1-12).
const char* WeekdayName(int weekday);
const char* MonthName(int month);

}  // namespace pelk::toolkit
