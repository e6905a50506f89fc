// Which lines are searched and which words are offered as numbers.

#include "mail/dialer/phone_numbers.h"

#include <gtest/gtest.h>

namespace pelk::mail {
namespace {

using Numbers = std::vector<std::string>;

// What the dialer offers for one line of a message.
Numbers Offered(std::string_view line) {
  Numbers offered;
  if (!IsSearchedLine(line)) return offered;
  for (const std::string& word : NumbersInLine(line)) offered.push_back(DialedNumber(word));
  return offered;
}

TEST(PhoneNumbers, WhatALineOffers) {
  struct Case {
    std::string_view line;
    Numbers want;
  } cases[] = {
      // An area code in parentheses is a word of its own.
      {"Call (555) 123-4567 today", {"(555)", "123 4567"}},
      {"  fax 555,1234  or 555.1235", {"555 1234", "555 1235"}},
      {"-555-", {"555"}},
      // A date with points in a text line looks like a number ...
      {"We met on 12.05.1994 in town", {"12 05 1994"}},
      // ... but the date header is never searched, in any case.
      {"Date: 12.05.1994", {}},
      {"DATE: 12.05.1994", {}},
      {"date:12.05.1994", {}},
      // The envelope line is skipped; other lines that start alike are not.
      {"From ann@pelk.test Mon May 12 10:00:00 1994", {}},
      {"From the office: 555-1234", {"555 1234"}},
      {"from ann@pelk.test 555-1234", {"555 1234"}},
      // A single character never is a number; neither is punctuation alone.
      {"Room 5 on floor 3", {}},
      {"Room 5, floor 3", {"5"}},  // "5," is two characters of the set
      {"-- ", {}},
      {"Wait... (--) ,.", {}},
      // Every character must be in the set.
      {"tel:555-1234 555-1234x 555/1234 +1-555-1234", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Offered(c.line), c.want);
  }
}

}  // namespace
}  // namespace pelk::mail
