/*
 * Checks DateText and TimeText against tables of expected texts. Each case is traced by its
 * expected text, so a failure shows which one broke.
 */
#include "platform/toolkit/date_time.h"

#include <gtest/gtest.h>

namespace pelk::toolkit {
namespace {

// Covers a leap day in a century year and two impossible dates, which must both give an empty
// text.
TEST(DateText, WeekdayMonthDayYear) {
  struct Case {
    Date date;
    const char* text;
  } cases[] = {
      {{2026, 12, 12}, "Saturday December 12, 2026"},
      {{1992, 5, 6}, "Wednesday May 6, 1992"},
      {{2000, 2, 29}, "Tuesday February 29, 2000"},
      {{2024, 1, 1}, "Monday January 1, 2024"},
      {{2023, 2, 29}, ""},  // no such day
      {{2023, 13, 1}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DateText(c.date), c.text);
  }
}

// The cases straddle noon and the one-digit to two-digit step of the shifted afternoon hours.
TEST(TimeText, TwelveHourClockWithBlankOnlyForShiftedHours) {
  struct Case {
    TimeOfDay time;
    const char* text;
  } cases[] = {
      {{0, 5, 0}, "0:05:00 a.m."},
      {{1, 5, 9}, "1:05:09 a.m."},
      {{9, 0, 0}, "9:00:00 a.m."},
      {{11, 59, 59}, "11:59:59 a.m."},
      {{12, 30, 0}, "12:30:00 p.m."},
      {{13, 5, 9}, " 1:05:09 p.m."},
      {{21, 0, 7}, " 9:00:07 p.m."},
      {{22, 10, 0}, "10:10:00 p.m."},
      {{23, 59, 59}, "11:59:59 p.m."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TimeText(c.time), c.text);
  }
}

}  // namespace
}  // namespace pelk::toolkit
