/*
 * Tests which addresses may be passed to a relay command, and how HandToRelay reports a relay that
 * hangs or one that cannot be started.
 */
#include "tools/deliver/relay.h"

#include <gtest/gtest.h>

namespace pelk::deliver {
namespace {

// A leading '-' would be read as an option; blanks, tabs and an empty side of '@' are refused too.
TEST(RelayableAddress, RefusesWhatARelayWouldMisread) {
  struct Case {
    const char* address;
    bool ok;
  } cases[] = {
      {"bob@far.org", true}, {"-oQ/tmp@far.org", false}, {"bob", false},
      {"@far.org", false},   {"bob@", false},            {"bob smith@far.org", false},
      {"bob@far.org\t", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(RelayableAddress(c.address), c.ok);
  }
}

TEST(HandToRelay, StopsARelayThatHangs) {
  // sh runs "sleep 30" with "relay" as its $0; the 200 ms patience ends it long before, killing
  // its whole process group.
  RelayResult result = HandToRelay({"/bin/sh", "-c", "sleep 30", "relay"}, "me@h", "bob@far.org",
                                   {"x"}, std::chrono::milliseconds(200));
  EXPECT_FALSE(result.handed_on);
  EXPECT_EQ(result.problem, "relay command took too long and was stopped");
  // execvp fails in the child, which exits with 127, and that status is reported as not started.
  result = HandToRelay({"/nonexistent/sendmail"}, "me@h", "bob@far.org", {"x"});
  EXPECT_FALSE(result.handed_on);
  EXPECT_EQ(result.problem, "relay command could not be started");
}

}  // namespace
}  // namespace pelk::deliver
