/*
 * Tests the clock against fixed dates: Weekday on known days, FakeClock rolling over into a new
 * year and a leap day, SystemClock moving only its own offset, and the process-wide clock being
 * replaced and put back.
 */
#include "platform/dos/clock.h"

#include "gtest/gtest.h"

namespace pelk::dos {
namespace {

using std::chrono::milliseconds;

TEST(Weekday, KnownDates) {
  struct Case {
    int year, month, day, weekday;
  };
  // Dates on both sides of the epoch. 1969-12-31 is day -1, which still takes the (days + 4) % 7
  // branch.
  const Case cases[] = {
      {1980, 1, 1, 2}, {2000, 2, 29, 2}, {2024, 12, 25, 3}, {1969, 12, 31, 3}, {1970, 1, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
    EXPECT_EQ(Weekday(c.year, c.month, c.day), c.weekday);
  }
}

TEST(FakeClock, AdvancesAcrossDaysMonthsAndYears) {
  // Half a second before midnight: 23:59:59.50 plus 500 ms must roll the day, month and year
  // together.
  FakeClock clock(DateTime{1999, 12, 31, 5, 23, 59, 59, 50});
  clock.Advance(milliseconds(500));
  EXPECT_EQ(clock.Now(), (DateTime{2000, 1, 1, 6, 0, 0, 0, 0}));
  // 59 days after January 1 is February 29 only because 2000, divisible by 400, is a leap year.
  clock.Advance(milliseconds(59LL * 86'400'000));
  EXPECT_EQ(clock.Now(), (DateTime{2000, 2, 29, 2, 0, 0, 0, 0}));
  // SetTime keeps the date and SetDate then keeps that time, and the weekday is derived again for
  // the new date.
  clock.SetTime(13, 5, 7, 9);
  clock.SetDate(2026, 12, 12);
  EXPECT_EQ(clock.Now(), (DateTime{2026, 12, 12, 6, 13, 5, 7, 9}));
}

// Assumes the host date is not 2001-02-03, or the offset could come out near zero.
TEST(SystemClock, SettingKeepsAnOffsetAndLeavesTheHostClock) {
  SystemClock clock;
  clock.SetDate(2001, 2, 3);
  DateTime now = clock.Now();
  EXPECT_EQ(now.year, 2001);
  EXPECT_EQ(now.month, 2);
  EXPECT_EQ(now.weekday, Weekday(now.year, now.month, now.day));
  // The offset is non-zero because it holds the difference between the set date and host time.
  EXPECT_NE(clock.offset().count(), 0);

  SystemClock host;
  // A second SystemClock has its own zero offset, so it shows that the first clock's setting did
  // not reach the host.
  EXPECT_GT(host.Now().year, 2020);  // the host clock did not move
  clock.ResetOffset();
  EXPECT_EQ(clock.offset().count(), 0);
}

TEST(CurrentClock, CanBeReplacedForTests) {
  FakeClock fake(DateTime{1991, 4, 1, 1, 8, 0, 0, 0});
  SetCurrentClock(&fake);
  EXPECT_EQ(CurrentClock().Now().year, 1991);
  SetCurrentClock(nullptr);
  // After nullptr, CurrentClock reads host time again through its own SystemClock.
  EXPECT_NE(CurrentClock().Now().year, 1991);
}

}  // namespace
}  // namespace pelk::dos
