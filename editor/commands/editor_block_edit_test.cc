// Blocks through keys: shifting, the tab keys and CenterLine on blocks, the
// case commands, FillBlock, Sort, MatchPairs and box drawing.

#include <gtest/gtest.h>

#include "editor/commands/block_test_steps.h"

namespace pelk::editor {
namespace {

using key::Ctrl;

const std::vector<BlockStep> kLines2To3 = {At(2, 1), K(key::kAltL), K(key::kDown), K(key::kAltL)};

// first is taken by value, so the shared step lists such as kLines2To3 are never changed.
std::vector<BlockStep> Then(std::vector<BlockStep> first, std::vector<BlockStep> more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

// Each row gives a name, the starting lines, the steps, the expected lines, the expected block
// description, and the cursor line and column afterward.
TEST(BlockEdit, ShiftsAndTabKeys) {
  const std::vector<std::string> text = {"one", "two", "three", "four"};
  // A column block over columns 2-4 of "abcdefgh" lines.
  const std::vector<std::string> grid = {"abcdefgh", "ABCDEFGH", "ab"};
  // The corners are (1,2) and (3,4), and the third line "ab" ends inside the block's columns. The
  // shifts change only those columns and leave the rest of each line in place.
  const std::vector<BlockStep> columns = {At(1, 2), K(key::kAltK), At(3, 4), K(key::kAltK)};
  const BlockCase cases[] = {
      {"ShiftRight moves the block's lines", text, Then(kLines2To3, {At(2, 2), K(key::kShiftF8)}),
       {"one", " two", " three", "four"}, "L 2:1-3:513", 2, 2},
      {"ShiftLeft takes the first character", text, Then(kLines2To3, {At(3, 1), K(key::kShiftF7)}),
       {"one", "wo", "hree", "four"}, "L 2:1-3:513", 3, 1},
      {"outside the block only the cursor line moves", text, Then(kLines2To3, {At(4, 1), K(key::kShiftF8)}),
       {"one", "two", "three", " four"}, "L 2:1-3:513", 4, 1},
      {"a column block shifts inside its columns", grid, Then(columns, {At(2, 3), K(key::kShiftF8)}),
       {"a bcefgh", "A BCEFGH", "a b"}, "K 1:2-3:5", 2, 3},
      {"a column block shifts left inside its columns", grid, Then(columns, {At(2, 3), K(key::kShiftF7)}),
       {"acd efgh", "ACD EFGH", "a"}, "K 1:2-3:5", 2, 3},
      {"TabRight in the block shifts it a tab width", text, Then(kLines2To3, {At(2, 1), K(key::kTab)}),
       {"one", "        two", "        three", "four"}, "L 2:1-3:513", 2, 1},
      {"TabLeft in the block shifts it back", {"        one", "        two"},
       {At(1, 1), K(key::kAltL), K(key::kDown), K(key::kAltL), K(key::kShiftTab)}, {"one", "two"}, "L 1:1-2:513", 2,
       1},
      {"TabRight in overwrite mode only moves", text,
       Then(kLines2To3, {At(2, 1), K(key::kIns), K(key::kTab)}), text, "L 2:1-3:513", 2, 9},
      {"a stream block follows its shifted text", text,
       {At(2, 2), K(key::kF7), At(3, 3), K(key::kF8), At(2, 3), K(key::kShiftF8)},
       {"one", " two", " three", "four"}, "C 2:3-3:4", 2, 3},
      {"CenterLine centres a column block's lines between its columns", {"ab      |", "abcd    |"},
       {At(1, 1), K(key::kAltK), At(2, 8), K(key::kAltK), K(Ctrl('O')), T("t")}, {"   ab   |", "  abcd  |"},
       "K 1:1-2:9", 2, 8},
  };
  // Every table row goes through RunBlockCase.
  for (const BlockCase& c : cases) RunBlockCase(c);
}

// A column paste, a shift or a move that would push a line past column 512
// is refused with a message before anything changes.
TEST(BlockEdit, ALineThatWouldPass512IsRefusedBeforeAnythingChanges) {
  const std::vector<std::string> lines = {"ab", "cd", std::string(511, 'z'), std::string(kMaxLine, 'x')};
  const std::vector<BlockStep> columns = {At(1, 1), K(key::kAltK), At(2, 2), K(key::kAltK)};
  const std::vector<BlockStep> last_two = {At(3, 1), K(key::kAltL), K(key::kDown), K(key::kAltL)};
  // key is pressed last, after the steps have set up the block and the cursor.
  struct Case {
    const char* what;
    std::vector<BlockStep> steps;
    uint16_t key;
  } const cases[] = {
      {"column paste", Then(columns, {K(key::kGreyPlus), At(2, 5)}), key::kGreyStar},
      {"column paste over", Then(columns, {K(key::kGreyPlus), At(2, 512)}), key::kCtrlPrtSc},
      {"column block moved", Then(columns, {At(3, 3)}), key::kAltM},
      {"ShiftRight", last_two, key::kShiftF8},
      {"TabRight on the block", Then(last_two, {At(3, 4)}), key::kTab},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture f;
    f.Start({f.dir().Write("a.txt", DosText(lines))});
    RunSteps(f, c.steps);
    f.Key(c.key);
    PauseThenEscape(f);
    // The message must be on screen at the first pause, and every line must still match the
    // original.
    f.Run();
    EXPECT_TRUE(f.ShownAtPause(0, msg::kLineTooLong));
    EXPECT_EQ(f.Lines(), lines);
  }
}

TEST(BlockEdit, CaseAndFill) {
  const std::vector<std::string> text = {"Hello World", "mixed Case 1", "last"};
  // F7 at (1,7) and F8 at (2,6) mark a stream block from "World" through "mixed".
  const std::vector<BlockStep> stream = {At(1, 7), K(key::kF7), At(2, 6), K(key::kF8)};
  const BlockCase cases[] = {
      {"Upper in the block", text, Then(stream, {At(2, 1), K(key::kAlt1)}),
       {"Hello WORLD", "MIXED Case 1", "last"}, "C 1:7-2:6", 2, 1},
      {"Lower in the block", text, Then(stream, {At(1, 9), K(key::kAlt2)}), {"Hello world", "mixed Case 1", "last"},
       "C 1:7-2:6", 1, 9},
      {"Flip outside the block: the character under the cursor", text, Then(stream, {At(3, 1), K(key::kAlt3)}),
       {"Hello World", "mixed Case 1", "Last"}, "C 1:7-2:6", 3, 1},
      {"FillBlock lengthens a column block's short lines", {"abcdef", "ab", "abcdef"},
       {At(1, 3), K(key::kAltK), At(3, 5), K(key::kAltK), K(Ctrl('K')), T("l"), T("*"), K(key::kEnter)},
       {"ab***f", "ab***", "ab***f"}, "K 1:3-3:6", 3, 5},
      {"FillBlock of a stream block", text, Then(stream, {K(Ctrl('K')), T("l"), T("#"), K(key::kEnter)}),
       {"Hello #####", "##### Case 1", "last"}, "C 1:7-2:6", 2, 6},
      {"FillBlock without a block does nothing", text, {C(Cmd::FillBlock)}, text, "-", 1, 1},
  };
  for (const BlockCase& c : cases) RunBlockCase(c);
}

TEST(BlockEdit, SortIsStableOnTheBlockColumns) {
  const std::vector<std::string> text = {"head", "b 3", "a 1", "b 1", "a 2", "", "tail"};
  const std::vector<BlockStep> key_column = {At(2, 1), K(key::kAltK), At(6, 1), K(key::kAltK)};
  const BlockCase cases[] = {
      {"equal keys keep their order; a short line sorts as blanks", text, Then(key_column, {K(key::kShiftF3)}),
       {"head", "", "a 1", "a 2", "b 3", "b 1", "tail"}, "K 2:1-6:2", 6, 1},
      {"Sort needs a column block", text, {At(2, 1), K(key::kAltL), K(key::kAltL), K(key::kShiftF3)}, text,
       "L 2:1-2:513", 2, 1},
  };
  for (const BlockCase& c : cases) RunBlockCase(c);

  // The same sort runs again with Ctrl-O then h typed first, and the text must not change.
  EditorFixture f;
  f.Start({f.dir().Write("a.txt", DosText(text))});
  RunSteps(f, Then(key_column, {K(Ctrl('O')), T("h"), K(key::kShiftF3)}));
  EXPECT_EQ(f.Lines(), text);  // not with two windows
}

// Each row gives the text, the starting cursor, whether a partner is found, and where the cursor
// ends.
TEST(BlockEdit, MatchPairs) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    LineNo line;
    int col;
    bool found;
    LineNo to_line;
    int to_col;
  } const cases[] = {
      {"the first opening parenthesis goes to the last closing one", {"(a(b)c)"}, 1, 1, true, 1, 7},
      {"a closing bracket goes back", {"x[y[z]]"}, 1, 7, true, 1, 2},
      {"across lines", {"{", "  {}", "}"}, 3, 1, true, 1, 1},
      {"no partner", {"((x)"}, 1, 1, false, 1, 1},
      {"not on a pair character", {"(x)"}, 1, 2, false, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture f;
    f.Start({f.dir().Write("a.txt", DosText(c.lines))});
    RunSteps(f, {At(c.line, c.col)});
    EXPECT_EQ(f.editor().RunCommand(Cmd::MatchPairs), c.found);
    EXPECT_EQ(f.buffer().line, c.to_line);
    EXPECT_EQ(f.buffer().col, c.to_col);
    // Only the "no partner" row also checks the message, and it is picked out by its name.
    if (std::string_view(c.what) == "no partner") {
      EXPECT_TRUE(f.Shows("No match found."));
    }
  }
}

// Code page 437 line characters.
constexpr char kH = '\xC4', kV = '\xB3', kTL = '\xDA', kTR = '\xBF', kBL = '\xC0', kBR = '\xD9', kCross = '\xC5';
constexpr char kDH = '\xCD', kDV = '\xBA', kHd = '\xD8';

TEST(BlockEdit, BoxDrawing) {
  const std::vector<std::string> blank = {"", "", ""};
  // Shift-F1 starts drawing. Right 2, Down 2, Left 2, Up 2 and Right trace a 3 by 3 square that
  // ends at (1,2).
  const std::vector<BlockStep> box = {K(key::kShiftF1), K(key::kRight), K(key::kRight), K(key::kDown),
                                      K(key::kDown), K(key::kLeft), K(key::kLeft), K(key::kUp), K(key::kUp),
                                      K(key::kRight)};
  // Alt-F1 followed by a letter picks the drawing style. The cases below use 'd', 't' and 'e'.
  auto style = [](char letter) { return std::vector<BlockStep>{K(key::kAltF1), T(std::string(1, letter))}; };
  const BlockCase cases[] = {
      {"a single box", blank, box,
       {std::string{kTL, kH, kTR}, std::string{kV, ' ', kV}, std::string{kBL, kH, kBR}}, "-", 1, 2},
      {"a double box", blank, Then(style('d'), box),
       {"\xC9\xCD\xBB", std::string{kDV, ' ', kDV}, "\xC8\xCD\xBC"}, "-", 1, 2},
      {"crossing a line makes a cross", {"", std::string{kH, kH, kH}, ""},
       {At(1, 2), K(key::kShiftF1), K(key::kDown), K(key::kDown)},
       {std::string{' ', kV}, std::string{kH, kCross, kH}, ""}, "-", 3, 2},
      {"double top: horizontal double, vertical single", {"", std::string{kDH, kDH, kDH}, ""},
       Then(style('t'), {At(1, 2), K(key::kShiftF1), K(key::kDown), K(key::kDown)}),
       {std::string{' ', kV}, std::string{kDH, kHd, kDH}, ""}, "-", 3, 2},
      {"single meets double on one axis: single style stays single", {std::string{kDH}},
       {At(1, 2), K(key::kShiftF1), K(key::kRight)}, {std::string{kDH, kH}}, "-", 1, 3},
      {"double and single arms on one axis: single style keeps the single one", {std::string{kDH, ' ', kH}},
       {At(1, 2), K(key::kShiftF1), K(key::kDown)}, {std::string{kDH, kTL, kH}, ""}, "-", 2, 2},
      {"double and single arms on one axis: double top keeps the double one", {std::string{kDH, ' ', kH}},
       Then(style('t'), {At(1, 2), K(key::kShiftF1), K(key::kDown)}), {std::string{kDH, '\xB8', kH}, ""}, "-", 2,
       2},
      {"the eraser writes blanks", {"abc"}, Then(style('e'), {At(1, 1), K(key::kShiftF1), K(key::kRight)}),
       {" bc"}, "-", 1, 2},
      {"down on the last line adds a line", {""}, {K(key::kShiftF1), K(key::kDown)}, {std::string{kV}, ""}, "-", 2,
       1},
      {"drawing at the text's corner looks at nothing outside it", {"x"}, {K(key::kShiftF1), K(key::kLeft)},
       {std::string{kH}}, "-", 1, 1},
  };
  for (const BlockCase& c : cases) RunBlockCase(c);

  // After Shift-F1, position 22 of screen row 1 changes from a blank to 'B'.
  EditorFixture f;
  f.Start({f.dir().Write("a.txt", "\r\n")});
  EXPECT_EQ(f.Row(1)[22], ' ');
  RunSteps(f, {K(key::kShiftF1)});
  EXPECT_EQ(f.Row(1)[22], 'B');
}

TEST(BlockEdit, TheBlockIsHighlighted) {
  EditorFixture f;
  f.Start({f.dir().Write("a.txt", DosText({"abcdef", "ghijkl", "mnopqr"}))});
  RunSteps(f, {At(1, 3), K(key::kF7), At(2, 3), K(key::kF8)});
  uint8_t block = static_cast<uint8_t>(f.config().BlockColor);
  auto marked = [&](int col, int row) { return f.Cell(col, row).attr.value == block; };
  EXPECT_FALSE(marked(2, 2));
  EXPECT_TRUE(marked(3, 2));
  EXPECT_TRUE(marked(6, 2));
  EXPECT_TRUE(marked(1, 3));
  EXPECT_TRUE(marked(2, 3));
  EXPECT_FALSE(marked(3, 3));
  EXPECT_FALSE(marked(1, 4));
}

}  // namespace
}  // namespace pelk::editor
