/*
 * Table-driven check of RecipientEntries. Each case gives compose lines and the exact entries
 * expected, and SCOPED_TRACE names the failing case.
 */
#include "queue/recipients.h"

#include <gtest/gtest.h>

namespace pelk::queue {
namespace {

using Lines = std::vector<std::string>;

TEST(RecipientEntries, TakesToCcAndContinuationLines) {
  struct Case {
    const char* what;
    Lines compose;
    Lines want;
  } cases[] = {
      {"continued To: line",
       {"Date: x", "From: me", "To: a@far.org,", "    b@other.net", "Subject: s", ""},
       {"a@far.org,", "b@other.net"}},
      {"quoted name and angle brackets",
       {"To: \"John Smith\" <jsmith@here>,", "    \"Ann\" <ann@x.org>"},
       {"jsmith@here", "ann@x.org"}},
      {"Cc: typed by the user, any case",
       {"to: a", "cC:   b  ", "subject: x"},
       {"a", "b"}},
      {"a tab does not continue a To: line",
       {"To: a", "\tb", " c"},
       {"a"}},
      {"no To: or Cc: line", {"From: me", "Subject: x", "", "To: body"}, {}},
      {"empty To: line gives an empty entry, later Cc: still read",
       {"To:", "Cc: b", "", "Cc: c"},
       {"", "b"}},
      {"Reply-to: is not To:", {"Reply-to: r@x", "    s@x"}, {}},
      {"header ends at a blank-only line", {"To: a", "   ", "    b"}, {"a", ""}},
      {"several addresses on one line, each its own entry",
       {"To: jsmith, bob@far.org,", " \"Lee, Ann\" <ann@x.org>, c@d.e (Smith, Carl)",
        "Cc: <x@y.z>,,w"},
       {"jsmith", "bob@far.org", "ann@x.org", "c@d.e (Smith, Carl)", "x@y.z", "w"}},
  };
  // In the blank-only case, "   " begins with a blank, so it is taken as a continuation and yields
  // an empty entry before reading stops.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RecipientEntries(c.compose), c.want);
  }
}

}  // namespace
}  // namespace pelk::queue
