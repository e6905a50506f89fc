// The Date: line of outgoing mail for a few dates and zones.

#include "queue/date_line.h"

#include <gtest/gtest.h>

namespace pelk::queue {
namespace {

TEST(DateLine, Forms) {
  struct Case {
    dos::DateTime when;
    const char* zone;
    const char* want;
  } cases[] = {
      {{1992, 5, 6, 3, 9, 5, 0, 0}, "EST", "Date: Wed, 6 May 92 09:05:00 EST"},
      {{2026, 12, 1, 2, 13, 15, 0, 0}, "UTC", "Date: Tue, 1 Dec 26 13:15:00 UTC"},
      {{2000, 1, 31, 1, 0, 0, 9, 0}, "", "Date: Mon, 31 Jan 00 00:00:09 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(DateLineText(c.when, c.zone), c.want);
  }
}

}  // namespace
}  // namespace pelk::queue
