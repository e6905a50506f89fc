// Pages of printed lines: top and bottom margins, the left margin, form
// feeds between pages and in the text, and printer errors.

#include "editor/print/page_printer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelk::editor {
namespace {

// Prints `lines` numbered lines ("1", "2", ...) and returns the bytes.
std::string Print(PrintLayout layout, int lines) {
  std::string out;
  // The sink keeps every byte and never fails, so the output depends only on the layout.
  PagePrinter printer(layout, [&](std::string_view bytes) {
    out.append(bytes);
    return true;
  });
  EXPECT_TRUE(printer.Start());
  for (int i = 1; i <= lines; ++i) EXPECT_TRUE(printer.Line(std::to_string(i)));
  return out;
}

std::string Numbered(int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += std::to_string(i) + "\r\n";
  return out;
}

std::string Blank(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "\r\n";
  return out;
}

TEST(PagePrinter, PagesWithMargins) {
  // In the first case, 55 - 3 - 2 leaves 50 lines per page, so 120 lines give pages 1-50, 51-100
  // and 101-120, each after three empty lines. In the second, 5 - 1 - 0 leaves 4, so 8 lines end
  // on a full page with no form feed after them.
  struct Case {
    const char* what;
    PrintLayout layout;
    int lines;
    std::string expected;
  } cases[] = {
      {"55 lines, top 3, bottom 2: pages of 50 after 3 empty lines", {0, 55, 3, 2}, 120,
       Blank(3) + Numbered(1, 50) + "\f" + Blank(3) + Numbered(51, 100) + "\f" + Blank(3) + Numbered(101, 120)},
      {"a text that fills its last page ends there", {0, 5, 1, 0}, 8,
       Blank(1) + Numbered(1, 4) + "\f" + Blank(1) + Numbered(5, 8)},
      {"page length 0: no pages, no top margin", {0, 0, 3, 0}, 70, Numbered(1, 70)},
      {"margins that leave no line: no pages", {0, 10, 6, 4}, 12, Numbered(1, 12)},
      {"left margin", {4, 0, 0, 0}, 2, "    1\r\n    2\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Print(c.layout, c.lines), c.expected);
  }
}

TEST(PagePrinter, FormFeedInTheTextStartsThePageAgain) {
  std::string out;
  PagePrinter printer({0, 4, 1, 0}, [&](std::string_view bytes) {
    out.append(bytes);
    return true;
  });
  ASSERT_TRUE(printer.Start());
  for (std::string_view line : {"a", "b", "\fc", "d", "e", "f", "g"}) ASSERT_TRUE(printer.Line(line));
  // LinesPerPage is 4 - 1 - 0 = 3. "\fc" sets the count to 0, so d, e and f fill the page, and g
  // starts a new page after a form feed and one empty line.
  EXPECT_EQ(out, "\r\na\r\nb\r\n\fc\r\nd\r\ne\r\nf\r\n\f\r\ng\r\n");
}

TEST(PagePrinter, APrinterErrorStopsAtOnce) {
  int writes = 0;
  // Start writes nothing with a top margin of 0, and each Line is one write, so writes 1 and 2
  // ("one", "two") succeed and write 3 ("three") fails.
  PagePrinter printer({2, 55, 0, 0}, [&](std::string_view) { return ++writes < 3; });
  EXPECT_TRUE(printer.Start());
  EXPECT_TRUE(printer.Line("one"));
  EXPECT_TRUE(printer.Line("two"));
  EXPECT_FALSE(printer.Line("three"));
  // With a top margin of 3, the first empty line Start writes already fails, so Start returns
  // false.
  PagePrinter top({0, 55, 3, 0}, [](std::string_view) { return false; });
  EXPECT_FALSE(top.Start());
}

}  // namespace
}  // namespace pelk::editor
