// The block seen from one line: the inside rule per block type and buffer,
// and the mapping of its screen columns onto stored text with tabs.

#include "editor/text/text_block.h"

#include <gtest/gtest.h>

namespace pelk::editor {
namespace {

Block Marked(BlockType type, LineNo begin_line, int begin_col, LineNo end_line, int end_col) {
  Block b;
  b.buffer_id = 7;
  b.type = type;
  b.begin_line = begin_line;
  b.begin_col = begin_col;
  b.end_line = end_line;
  b.end_col = end_col;
  b.marked = true;
  return b;
}

TEST(TextBlock, TabsMapBetweenScreenColumnsAndStoredCharacters) {
  //            a  tab(2-8)  b  tab(10-16) c
  std::string_view stored = "a\tb\tc";
  EXPECT_EQ(ScreenText(stored, 8, true), "a       b       c");
  EXPECT_EQ(ScreenText(stored, 8, false), stored);
  EXPECT_EQ(ScreenText(std::string(600, '\t'), 8, true).size(), 512u);
  struct {
    int col;
    size_t index;
  } const cases[] = {{1, 0}, {2, 1}, {8, 1}, {9, 2}, {10, 3}, {16, 3}, {17, 4}, {18, 5}, {400, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.col);
    EXPECT_EQ(StoredIndex(stored, c.col, 8, true), c.index);
  }
  EXPECT_EQ(StoredIndex(stored, 3, 8, false), 2u);
  EXPECT_EQ(ScreenColumn(stored, 2, 8, true), 9);
  EXPECT_EQ(ScreenColumn(stored, 4, 4, true), 9);
  EXPECT_EQ(ScreenColumn(stored, 9, 8, true), 18);
  EXPECT_EQ(ScreenColumn(stored, 2, 8, false), 3);
}

TEST(TextBlock, InsideRulePerTypeAndBuffer) {
  struct Case {
    const char* what;
    Block block;
    uint16_t buffer;
    LineNo line;
    int col;
    bool inside;
  };
  Block character = Marked(BlockType::kChar, 2, 5, 4, 3);
  Block column = Marked(BlockType::kColumn, 2, 5, 4, 9);
  Block line = Marked(BlockType::kLine, 2, 1, 4, kBlockLineEnd);
  Block unfinished = character;
  unfinished.marked = false;
  const Case cases[] = {
      {"first line before the begin", character, 7, 2, 4, false},
      {"first line at the begin", character, 7, 2, 5, true},
      {"first line far right", character, 7, 2, 512, true},
      {"middle line column 1", character, 7, 3, 1, true},
      {"last line before the end", character, 7, 4, 2, true},
      {"last line at the end column", character, 7, 4, 3, false},
      {"line below", character, 7, 5, 1, false},
      {"another buffer", character, 8, 3, 1, false},
      {"not marked", unfinished, 7, 3, 1, false},
      {"column block left of it", column, 7, 3, 4, false},
      {"column block inside", column, 7, 3, 8, true},
      {"column block right edge", column, 7, 3, 9, false},
      {"line block any column", line, 7, 4, 300, true},
      {"line block of another buffer", line, 9, 4, 300, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BlockHolds(c.block, c.buffer, c.line, c.col), c.inside);
  }
  EXPECT_EQ(BlockColumns(character, 7, 2), (ColumnSpan{5, kBlockLineEnd}));
  EXPECT_EQ(BlockColumns(character, 7, 4), (ColumnSpan{1, 3}));
  EXPECT_TRUE(BlockColumns(character, 7, 1).empty());
}

TEST(TextBlock, StoredSpanKeepsOnlyCharactersWhollyInside) {
  // Screen: "ab" then a tab over columns 3-8, then "cd" at 9-10.
  std::string_view stored = "ab\tcd";
  struct Case {
    int from, to;  // column block columns
    StoredSpan span;
  } const cases[] = {
      {1, 3, {0, 2}},    // "ab"
      {3, 9, {2, 3}},    // the whole tab
      {4, 10, {3, 4}},   // the tab is cut at its start: only "c"
      {2, 6, {1, 2}},    // the tab is cut at its end: only "b"
      {5, 7, {3, 3}},    // inside the tab only: nothing
      {9, 40, {3, 5}},   // "cd" and beyond the end
      {20, 30, {5, 5}},  // past the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << "-" << c.to);
    Block b = Marked(BlockType::kColumn, 1, c.from, 1, c.to);
    StoredSpan got = BlockStoredSpan(b, 7, 1, stored, 8, true);
    if (c.span.empty()) {
      EXPECT_TRUE(got.empty());
    } else {
      EXPECT_EQ(got, c.span);
    }
  }
  EXPECT_EQ(BlockPartOf("abcdef", {2, 4}), "bc");
  EXPECT_EQ(BlockPartOf("abc", {2, 40}), "bc");
  EXPECT_EQ(BlockPartOf("abc", {5, 40}), "");
}

}  // namespace
}  // namespace pelk::editor
