/*
 * Formats dates and times for display, using fixed English name tables and a hand-built
 * twelve-hour clock. The name tables serve both DateText and the public name lookups, and
 * HostLocalTime supplies the default "now".
 */
#include "platform/toolkit/date_time.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace pelk::toolkit {

namespace {

constexpr const char* kWeekdays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
constexpr const char* kMonths[12] = {"January", "February", "March",     "April",
                                     "May",     "June",     "July",      "August",
                                     "September", "October", "November", "December"};

}  // namespace

const char* WeekdayName(int weekday) {
  return weekday >= 0 && weekday < 7 ? kWeekdays[weekday] : "";
}

const char* MonthName(int month) { return month >= 1 && month <= 12 ? kMonths[month - 1] : ""; }

LocalTime HostLocalTime() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm_year counts from 1900 and tm_mon from 0, so both are shifted to the numbers Date uses.
  return LocalTime{{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday},
                   {tm.tm_hour, tm.tm_min, tm.tm_sec}};
}

std::string DateText(const Date& date) {
  using namespace std::chrono;
  year_month_day ymd{year(date.year), month(static_cast<unsigned>(date.month)),
                     day(static_cast<unsigned>(date.day))};
  // ok() rejects any impossible date, such as February 29, 2023 or month 13, before any table is
  // indexed.
  if (!ymd.ok()) return "";
  // c_encoding numbers Sunday as 0, which matches the order of kWeekdays.
  weekday wd{sys_days(ymd)};
  return std::string(WeekdayName(static_cast<int>(wd.c_encoding()))) + " " +
         MonthName(date.month) + " " + std::to_string(date.day) + ", " +
         std::to_string(date.year);
}

std::string TimeText(const TimeOfDay& time) {
  int hour = time.hour;
  const char* half = hour < 12 ? " a.m." : " p.m.";
  // Only the shifted afternoon hours are padded: "9:00:00 a.m." but
  // " 9:00:00 p.m." (the clocks on screen take the first 8 characters).
  const char* lead = "";
  // Hours 0 and 12 are left as they are. For example, 21 becomes 9 with a blank lead, giving "
  // 9:00:07 p.m.", while 22 becomes 10 with no lead.
  if (hour > 12) {
    hour -= 12;
    if (hour < 10) lead = " ";
  }
  char text[32];
  std::snprintf(text, sizeof text, "%s%d:%02d:%02d%s", lead, hour, time.minute, time.second,
                half);
  return text;
}

}  // namespace pelk::toolkit
