/*
 * Formats the Date: header line with snprintf into a fixed buffer and appends the configured zone.
 */
#include "queue/date_line.h"

#include <algorithm>
#include <cstdio>

namespace pelk::queue {

namespace {

constexpr std::string_view kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::string DateLineText(const dos::DateTime& when, std::string_view timezone) {
  char text[64];
  // Out-of-range fields are clamped rather than indexing past the name tables. Month 12 picks
  // kMonths[11], "Dec", and a weekday of 9 would print "Sat".
  std::snprintf(text, sizeof text, "Date: %s, %d %s %02d %02d:%02d:%02d ",
                std::string(kDays[std::clamp(when.weekday, 0, 6)]).c_str(), when.day,
                std::string(kMonths[std::clamp(when.month, 1, 12) - 1]).c_str(), when.year % 100,
                when.hour, when.minute, when.second);
  return text + std::string(timezone);
}

}  // namespace pelk::queue
