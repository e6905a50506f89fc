/*
 * Checks counter parsing, 16-bit wraparound and where the sending notice lands on screen.
 */
#include "queue/job_number.h"

#include "queue/sending_notice.h"

#include <gtest/gtest.h>

namespace pelk::queue {
namespace {

TEST(ParseSequenceNumber, ReadsTheCounterOrZero) {
  struct Case {
    const char* line;
    int16_t want;
  } cases[] = {
      {"41", 41},        {"  7  ", 7},      {"-32768", -32768}, {"32767", 32767},
      {"", 0},           {"abc", 0},        {"12abc", 0},       {"32768", 0},
      {"-32769", 0},     {"+5", 5},         {"+-5", 0},         {"1 2", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ParseSequenceNumber(c.line), c.want);
  }
}

TEST(NextJobNumber, WrapsAtSixteenBits) {
  EXPECT_EQ(NextJobNumber(0), 1);
  EXPECT_EQ(NextJobNumber(32767), -32768);
  EXPECT_EQ(NextJobNumber(-1), 0);
  EXPECT_EQ(JobNumberText(-32768), "-32768");
}

TEST(SendingNotice, EndsAtColumn77OnTheSecondToLastRow) {
  EXPECT_EQ(SendingNoticeText(-32768), "Sending message #-32768");
  // "Sending message #-32768" is 23 characters, so starting at its column puts its last character
  // at column 77. The 18-character notice for 7 starts at 60 and also ends at 77.
  EXPECT_EQ(SendingNoticeColumn(-32768) + 23 - 1, 77);
  EXPECT_EQ(SendingNoticeColumn(7), 60);
  // On a 25-row screen the notice goes on row 24.
  EXPECT_EQ(SendingNoticeRow(25), 24);
}

}  // namespace
}  // namespace pelk::queue
