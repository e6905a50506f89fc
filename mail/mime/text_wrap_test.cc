// Long decoded lines broken at blanks.

#include "mail/mime/text_wrap.h"

#include <gtest/gtest.h>

namespace pelk::mime {
namespace {

// Each case is one input line and the lines WrapLine must give at a width of 12 columns. In "one
// two three four", "one two three" would need 13 columns, so the break comes at the blank after
// "two".
TEST(WrapLineTest, BreaksAtBlanksWithinTheWidth) {
  struct Case {
    const char* name;
    std::string line;
    std::vector<std::string> lines;
  };
  // With tab stops every 8 columns, "\tone" ends at column 11 and " two" would reach 15. A word
  // wider than 12 columns, like the link, takes a line of its own and is never cut.
  const Case cases[] = {
      {"fits", "one two thr", {"one two thr"}},
      {"exactly the width", "one two thre", {"one two thre"}},
      {"empty", "", {""}},
      {"breaks at the last blank", "one two three four", {"one two", "three four"}},
      {"a word longer than the width stands alone",
       "see https://example.org/a/very/long/path ok",
       {"see", "https://example.org/a/very/long/path", "ok"}},
      {"a long first word", "https://example.org/long x", {"https://example.org/long", "x"}},
      {"tabs count to the next stop", "\tone two", {"\tone", "two"}},
      {"blanks at a break go", "abcdefghijk   x", {"abcdefghijk", "x"}},
      {"indentation of a long line stays on its first line", "  one two three", {"  one two", "three"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WrapLine(c.line, 12), c.lines);
  }
}

}  // namespace
}  // namespace pelk::mime
