// Blocks through keys: marking, the block following edits, and the scrap
// commands (Copy, Cut, Paste, named buffers, Copy/Move/Overlay/DeleteBlock).

#include <gtest/gtest.h>

#include "editor/commands/block_test_steps.h"

namespace pelk::editor {
namespace {

using key::Ctrl;

// Each row names the case, then gives the starting lines, the steps, the lines expected after
// them, the block as Describe shows it (type letter, then begin and end as line:column) and the
// cursor line and column expected at the end. These rows change no text, so the same vector serves
// as input and result. Alt-A at columns 5 and 9 shows end 10, while MarkStream at the same columns
// shows end 9, so an inclusive block is shown with its end one column past the last marked one.
TEST(BlockMarking, MarkingCommands) {
  // Three lines of 10, 10 and 6 characters; a line block is shown ending at column 513, one past
  // the 512 columns a line can hold.
  const std::vector<std::string> text = {"abcdefghij", "klmnopqrst", "uvwxyz"};
  const BlockCase cases[] = {
      {"Alt-A at 5 and at 9 marks 5-9 inclusive", text, {At(1, 5), K(key::kAltA), At(1, 9), K(key::kAltA)}, text,
       "I 1:5-1:10", 1, 9},
      {"MarkStream at 5 and at 9 marks 5-8", text, {At(1, 5), C(Cmd::MarkStream), At(1, 9), C(Cmd::MarkStream)}, text,
       "C 1:5-1:9", 1, 9},
      {"begin and end on one position mark nothing", text, {At(2, 3), K(key::kF7), K(key::kF8)}, text, "-", 2, 3},
      {"begin and end", text, {At(1, 3), K(key::kF7), At(2, 5), K(key::kF8)}, text, "C 1:3-2:5", 2, 5},
      {"end before begin marks nothing", text, {At(2, 5), K(key::kF7), At(1, 3), K(key::kF8)}, text, "-", 1, 3},
      {"a line block follows the cursor down", text, {At(1, 4), K(key::kAltL), K(key::kDown), K(key::kAltL)}, text,
       "L 1:1-2:513", 2, 4},
      {"a column block spans anchor and cursor", text, {At(3, 4), K(key::kAltK), At(1, 2), K(key::kAltK)}, text,
       "K 1:2-3:5", 1, 2},
      {"a stream block marked backwards", text, {At(2, 5), C(Cmd::MarkStream), At(1, 3), C(Cmd::MarkStream)}, text,
       "C 1:3-2:5", 1, 3},
      {"a finished column block grows to the cursor", text,
       {At(1, 2), K(key::kAltK), At(2, 3), K(key::kAltK), At(3, 6), K(key::kAltK)}, text, "K 1:2-3:7", 3, 6},
      {"a finished stream block: the begin moves back", text,
       {At(2, 3), C(Cmd::MarkStream), At(2, 6), C(Cmd::MarkStream), At(1, 2), C(Cmd::MarkStream)}, text,
       "C 1:2-2:6", 1, 2},
      {"inside a finished block marking starts again", text,
       {At(1, 2), K(key::kAltA), At(3, 3), K(key::kAltA), At(2, 2), K(key::kAltL)}, text, "L 2:1-2:513", 2, 2},
      {"MarkWord keeps the cursor column", {"one two three"}, {At(1, 6), K(Ctrl('K')), T("t")}, {"one two three"},
       "C 1:5-1:8", 1, 6},
      {"MarkWord on a blank marks nothing", {"one two"}, {At(1, 4), K(Ctrl('K')), T("t")}, {"one two"}, "-", 1, 4},
      {"UnmarkBlock", text, {At(1, 1), K(key::kAltL), K(key::kAltL), K(key::kAltU)}, text, "-", 1, 1},
      {"while marking, the block follows every move", text, {At(1, 2), K(key::kAltA), K(key::kRight), K(key::kDown)},
       text, "I 1:2-2:4", 2, 3},
      {"GotoBlockEnd and GotoBlockBeg", text,
       {At(1, 3), K(key::kF7), At(3, 2), K(key::kF8), At(2, 1), K(Ctrl('Q')), T("b")}, text, "C 1:3-3:2", 1, 3},
      {"GotoBlockEnd of a line block keeps the column", text,
       {At(1, 7), K(key::kAltL), K(key::kAltL), At(3, 2), K(Ctrl('Q')), T("k")}, text, "L 1:1-1:513", 1, 2},
  };
  for (const BlockCase& c : cases) RunBlockCase(c);
}

// Jumping to the block must put its line on the window row the cursor was on, not scroll it to the
// top.
TEST(BlockMarking, GotoBlockKeepsTheWindowRow) {
  EditorFixture f;
  std::vector<std::string> lines;
  for (int i = 1; i <= 100; ++i) lines.push_back("line " + std::to_string(i));
  f.Start({f.dir().Write("a.txt", DosText(lines))});
  RunSteps(f, {At(60, 1), K(key::kAltL), K(key::kAltL), At(5, 3)});
  EXPECT_EQ(f.buffer().win_row, 5);
  RunSteps(f, {K(Ctrl('Q')), T("b")});
  EXPECT_EQ(f.buffer().line, 60);
  EXPECT_EQ(f.buffer().win_row, 5);
  EXPECT_EQ(f.Row(6), "line 60");
}

// The marked block's ends must shift with edits made before, across and after them.
TEST(BlockMarking, TheBlockFollowsEdits) {
  const std::vector<std::string> text = {"0123456789", "abcdefghij", "ABCDEFGHIJ"};
  // A stream block from line 2 column 3 to line 3 column 5.
  const std::vector<BlockStep> mark = {At(2, 3), K(key::kF7), At(3, 5), K(key::kF8)};
  // Copies the shared marking steps and appends the row's own, so every row starts from the block
  // C 2:3-3:5.
  auto with = [&](std::vector<BlockStep> more) {
    std::vector<BlockStep> all = mark;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  const BlockCase cases[] = {
      {"typing before the begin moves it", text, with({At(2, 1), T("xy")}),
       {"0123456789", "xyabcdefghij", "ABCDEFGHIJ"}, "C 2:5-3:5", 2, 3},
      {"typing after the end leaves it", text, with({At(3, 6), T("xy")}), {"0123456789", "abcdefghij", "ABCDExyFGHIJ"},
       "C 2:3-3:5", 3, 8},
      {"deleting a line above moves it up", text, with({At(1, 1), K(Ctrl('Y'))}), {"abcdefghij", "ABCDEFGHIJ"},
       "C 1:3-2:5", 1, 1},
      {"deleting its first line moves the begin to column 1", text, with({At(2, 1), K(Ctrl('Y'))}),
       {"0123456789", "ABCDEFGHIJ"}, "C 2:1-2:5", 2, 1},
      {"deleting its last line ends it on the line above", text, with({At(3, 1), K(Ctrl('Y'))}),
       {"0123456789", "abcdefghij"}, "C 2:3-2:513", 3, 1},
      {"a line split before the end takes the end down", text, with({At(3, 2), K(key::kAltS)}),
       {"0123456789", "abcdefghij", "A", "BCDEFGHIJ"}, "C 2:3-4:4", 3, 2},
      {"a joined line brings the begin up", text, with({At(1, 11), K(key::kDel)}),
       {"0123456789abcdefghij", "ABCDEFGHIJ"}, "C 1:13-2:5", 1, 11},
  };
  for (const BlockCase& c : cases) RunBlockCase(c);
}

// A block whose characters were all deleted holds nothing; splitting its
// line there must not leave a block running backwards over the text the
// block commands would then take.
TEST(BlockMarking, AnEmptiedBlockIsNoBlock) {
  const std::vector<std::string> text = {"abcdefgh", "second", "third"};
  const std::vector<std::string> split = {"ab", "efgh", "second", "third"};
  // The block 1:3-1:5 holds "cd"; two Dels at column 3 remove both characters, leaving the block
  // with nothing in it, and Alt-S then splits "abefgh" into "ab" and "efgh".
  const std::vector<BlockStep> emptied = {At(1, 3), K(key::kF7), At(1, 5), K(key::kF8), At(1, 3), K(key::kDel),
                                          K(key::kDel), K(key::kAltS)};
  // An empty piece copied from past the end of a line and pasted back.
  const std::vector<BlockStep> pasted_empty = {At(1, 9), K(key::kF7), At(1, 12), K(key::kF8), K(key::kGreyPlus),
                                               At(1, 3), K(key::kGreyStar), K(key::kAltS)};
  // Pasting the empty piece at column 3 inserts nothing, so Alt-S alone turns "abcdefgh" into
  // these lines; the block commands that follow must leave them as they are.
  const std::vector<std::string> pasted_split = {"ab", "cdefgh", "second", "third"};
  // Only the resulting lines are checked here, so these cases carry no block description or cursor
  // and run through the loop below instead of RunBlockCase.
  struct Case {
    const char* what;
    std::vector<BlockStep> setup;
    std::vector<BlockStep> keys;
    std::vector<std::string> expect;
  };
  const Case cases[] = {
      {"Cut", emptied, {K(key::kGreyMinus)}, split},
      {"MoveBlock", emptied, {At(3, 2), K(key::kAltM)}, split},
      {"DeleteBlock", emptied, {K(key::kAltG)}, split},
      {"Copy and Paste", emptied, {K(key::kGreyPlus), At(3, 2), K(key::kGreyStar)}, split},
      {"Cut after an empty paste", pasted_empty, {K(key::kGreyMinus)}, pasted_split},
      {"DeleteBlock after an empty paste", pasted_empty, {K(key::kAltG)}, pasted_split},
  };
  // Each case gets its own fixture and file; the setup steps run first, then the command keys, and
  // SCOPED_TRACE puts the case name on any failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture f;
    f.Start({f.dir().Write("a.txt", DosText(text))});
    RunSteps(f, c.setup);
    RunSteps(f, c.keys);
    EXPECT_EQ(f.Lines(), c.expect);
  }
}

TEST(BlockMarking, DeletingTheOnlyLineOfABlockUnmarksIt) {
  RunBlockCase({"", {"one", "two"}, {At(1, 1), K(key::kAltL), K(key::kAltL), K(Ctrl('Y'))}, {"two"}, "-", 1, 1});
}

// The block belongs to the file it was marked in.
TEST(BlockMarking, ABlockStaysWithItsFile) {
  EditorFixture f;
  std::string a = f.dir().Write("a.txt", DosText({"alpha one", "alpha two", "alpha three"}));
  std::string b = f.dir().Write("b.txt", DosText({"beta one", "beta two", "beta three"}));
  f.Start({a, b});
  ASSERT_EQ(f.buffer().name, a);
  RunSteps(f, {At(2, 1), K(key::kAltL), K(key::kAltL)});
  uint16_t a_id = f.buffer().id;
  RunSteps(f, {K(key::kAltN)});
  ASSERT_EQ(f.buffer().name, b);
  // In b: inserting lines above line 2, typing, TabRight on "line 2",
  // Cut and Sort must neither move nor use a's block.
  RunSteps(f, {At(1, 1), K(key::kF2), At(2, 1), K(key::kTab), K(key::kGreyMinus), K(key::kShiftF3), T("x")});
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"beta one", "        x", "beta two", "beta three"}));
  EXPECT_EQ(f.model().block().buffer_id, a_id);
  EXPECT_EQ(Describe(f.model().block()), "L 2:1-2:513");
  // Marking in b unmarks a's block first.
  RunSteps(f, {At(3, 1), K(key::kAltA)});
  // Alt-A in b starts a new block there, so the block now carries b's id.
  EXPECT_EQ(f.model().block().buffer_id, f.buffer().id);
  // With two files open, Alt-N from b returns to a; a's text is unchanged, so unmarking its block
  // touched no text.
  RunSteps(f, {K(key::kAltN)});
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"alpha one", "alpha two", "alpha three"}));
}

TEST(BlockScrap, CutAndPaste) {
  const std::vector<std::string> text = {"first line here", "second line", "third line here"};
  // Copying 1:1-1:301 takes 300 x's; pasting at 2:100 makes 99 y's, 300 x's and 201 y's, 600 in
  // all, so 113 y's stay and 88 are carried to a new line.
  std::string long_a(500, 'a');
  std::string long_b(500, 'b');
  const BlockCase cases[] = {
      {"cut from the middle of one line to the middle of another joins the pieces", text,
       {At(1, 7), K(key::kF7), At(3, 7), K(key::kF8), K(key::kGreyMinus)}, {"first line here"}, "-", 1, 7},
      {"paste puts the cut text back exactly", text,
       {At(1, 7), K(key::kF7), At(3, 7), K(key::kF8), K(key::kGreyMinus), K(key::kGreyStar)}, text, "C 1:7-3:7", 1,
       7},
      {"a block ending at a line end takes the line break", text,
       {At(2, 1), K(key::kF7), At(2, 1), K(key::kDown), K(key::kF8), K(key::kGreyMinus)}, {text[0], text[2]}, "-", 2,
       1},
      {"a line block is pasted after the cursor line", text,
       {At(1, 3), K(key::kAltL), K(key::kAltL), K(key::kGreyPlus), At(3, 2), K(key::kGreyStar)},
       {text[0], text[1], text[2], text[0]}, "L 4:1-4:513", 3, 2},
      {"a column block is pasted into the cursor column", {"abcd", "efgh", "ijkl"},
       {At(1, 2), K(key::kAltK), At(2, 3), K(key::kAltK), K(key::kGreyMinus), At(2, 1), K(key::kGreyStar)},
       {"ad", "bceh", "fgijkl"}, "K 2:1-3:3", 2, 1},
      {"a column block near the end of the file adds lines", {"abcd", "efgh", "x"},
       {At(1, 2), K(key::kAltK), At(2, 3), K(key::kAltK), K(key::kGreyPlus), At(3, 3), K(key::kGreyStar)},
       {"abcd", "efgh", "x bc", "  fg"}, "K 3:3-4:5", 3, 3},
      {"PasteOver overwrites the columns", {"abcd", "efgh", "ijkl", "mnop"},
       {At(1, 1), K(key::kAltK), At(2, 2), K(key::kAltK), K(key::kGreyPlus), At(3, 3), K(key::kCtrlPrtSc)},
       {"abcd", "efgh", "ijab", "mnef"}, "K 3:3-4:5", 3, 3},
      {"the cursor after the block moves with its text", text,
       {At(1, 7), K(key::kF7), At(2, 3), K(key::kF8), At(3, 7), K(key::kGreyMinus), T("X")},
       {"first cond line", "third Xline here"}, "-", 2, 8},
      {"Copy and Cut do nothing without a block", text, {K(key::kGreyPlus), K(key::kGreyMinus), K(key::kGreyStar)},
       text, "-", 1, 1},
      {"with CopyLineWithoutBlock, Cut takes the cursor line", text, {At(2, 4), K(key::kGreyMinus)},
       {text[0], text[2]}, "-", 2, 4, [](Config& c) { c.CopyLineWithoutBlock = true; }},
      {"with PasteLineAtCursor lines go before the cursor line", text,
       {At(3, 1), K(key::kAltL), K(key::kAltL), K(key::kGreyPlus), At(1, 5), K(key::kGreyStar)},
       {text[2], text[0], text[1], text[2]}, "L 1:1-1:513", 1, 5, [](Config& c) { c.PasteLineAtCursor = true; }},
      {"cutting every line, then pasting them back", text,
       {At(1, 1), K(key::kAltL), At(3, 1), K(key::kAltL), K(key::kGreyMinus), K(key::kGreyStar)}, text,
       "L 1:1-3:513", 1, 1},
      {"pasting a stream block past the end of a line", text,
       {At(2, 1), K(key::kF7), At(2, 7), K(key::kF8), K(key::kGreyPlus), At(1, 20), K(key::kGreyStar)},
       {"first line here    second", text[1], text[2]}, "C 1:20-1:26", 1, 20},
      {"a 600-character join carries its tail to the next line", {long_a, long_b},
       {At(1, 400), K(key::kF7), At(2, 10), K(key::kF8), K(key::kGreyMinus)},
       {std::string(399, 'a') + std::string(113, 'b'), std::string(378, 'b')}, "-", 1, 400},
      {"pasting into a long line carries the rest", {std::string(300, 'x'), std::string(300, 'y')},
       {At(1, 1), K(key::kF7), At(1, 301), K(key::kF8), K(key::kGreyPlus), At(2, 100), K(key::kGreyStar)},
       {std::string(300, 'x'), std::string(99, 'y') + std::string(300, 'x') + std::string(113, 'y'),
        std::string(88, 'y')},
       "C 2:100-2:400", 2, 100},
  };
  for (const BlockCase& c : cases) RunBlockCase(c);
}

TEST(BlockScrap, ColumnCutOnTabbedLinesDeletesWhatIsHighlighted) {
  EditorFixture f;
  // Each line starts with a tab or holds one, so stored columns and screen columns differ.
  f.Start({f.dir().Write("a.txt", "\tone\r\n\ttwo\r\nx\tthree\r\n")});
  // The block is set on screen columns 9 to 11, the first three characters after each tab stop at
  // column 9.
  RunSteps(f, {At(1, 9), K(key::kAltK), At(3, 11), K(key::kAltK)});
  // Columns 9-11 on the screen: "one", "two", "thr".
  for (int row = 2; row <= 4; ++row) {
    // Screen row is line + 1 here; column 9 lies in the block on every row and column 12 lies
    // outside it.
    EXPECT_EQ(f.Cell(9, row).attr.value, f.config().BlockColor) << row;
    EXPECT_EQ(f.Cell(12, row).attr.value == f.config().BlockColor, false) << row;
  }
  RunSteps(f, {K(key::kGreyMinus), At(1, 1), K(key::kGreyStar)});
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"one", "two", "thrx       ee"}));
}

TEST(BlockScrap, NamedBuffersAreScrapBuffersOnly) {
  EditorFixture f;
  std::string path = f.dir().Write("a.txt", DosText({"one", "two", "three"}));
  f.Start({path});
  // Queues Ctrl-B, the second key choosing the command, and the answer to its name prompt, then
  // runs them, so each request finishes before the next.
  auto ask = [&](uint16_t second, std::string name) {
    f.Key(Ctrl('B'));
    f.Key(second);
    f.Key(Ctrl('Y'));  // clears the default answer
    f.Type(name);
    f.Key(key::kEnter);
    f.Run();
  };
  RunSteps(f, {At(1, 1), K(key::kAltL), K(key::kAltL)});
  ask(Ctrl('S'), "keep");
  RunSteps(f, {At(2, 1), K(key::kAltL), K(key::kAltL)});
  ask(Ctrl('A'), "KEEP");  // names do not care about case
  // A deleted line goes to the file's KillBuffer, named "+" and the rest
  // of the file's name; no scrap command reaches it, nor the file.
  RunSteps(f, {At(3, 1), K(Ctrl('Y')), At(1, 1), K(key::kAltL), K(key::kAltL)});
  std::string kill = "+" + path.substr(1);
  // Each of these requests names the kill buffer or the file itself and must leave both as they
  // were: the text stays "one", "two" and the kill buffer still holds only "three".
  ask(Ctrl('S'), kill);
  ask(Ctrl('A'), kill);
  ask(Ctrl('S'), path);
  ask(Ctrl('L'), kill);
  ask(Ctrl('L'), path);
  ask(Ctrl('L'), "nothing");
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"one", "two"}));
  // Ctrl-U at 2:1 brings back only "three", proving the requests above put nothing into the kill
  // buffer.
  RunSteps(f, {At(2, 1), K(Ctrl('U')), At(1, 1)});
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"one", "three", "two"}));
  ask(Ctrl('L'), "keep");
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"one", "one", "two", "three", "two"}));
  EXPECT_EQ(Describe(f.model().block()), "L 2:1-3:513");
}

TEST(BlockScrap, CopyMoveOverlayAndDeleteBlock) {
  const std::vector<std::string> text = {"one", "two", "three", "four"};
  const std::vector<BlockStep> two = {At(2, 1), K(key::kAltL), K(key::kAltL)};
  // Takes both vectors by value and returns the joined copy, so the shared "two" steps are never
  // changed.
  auto with = [](std::vector<BlockStep> a, std::vector<BlockStep> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const BlockCase cases[] = {
      {"CopyBlock inserts a copy that becomes the block", text, with(two, {At(4, 1), K(key::kAltC)}),
       {"one", "two", "three", "four", "two"}, "L 5:1-5:513", 4, 1},
      {"MoveBlock moves it below", text, with(two, {At(3, 2), K(key::kAltM)}), {"one", "three", "two", "four"},
       "L 3:1-3:513", 2, 2},
      {"MoveBlock moves it above", text, with(two, {At(4, 2), K(Ctrl('K')), T("v"), At(1, 1), K(key::kAltM)}),
       {"one", "two", "three", "four"}, "L 2:1-2:513", 1, 1},
      {"MoveBlock with the cursor inside does nothing", text, with(two, {At(2, 2), K(key::kAltM)}), text,
       "L 2:1-2:513", 2, 2},
      {"a stream block moved along its own line", {"abcdefgh"},
       {At(1, 2), K(key::kF7), At(1, 4), K(key::kF8), At(1, 7), K(key::kAltM)}, {"adefbcgh"}, "C 1:5-1:7", 1, 5},
      {"a column block moved right on its own lines", {"abcdefgh", "ABCDEFGH"},
       {At(1, 2), K(key::kAltK), At(2, 3), K(key::kAltK), At(1, 6), K(key::kAltM)}, {"adebcfgh", "ADEBCFGH"},
       "K 1:4-2:6", 1, 4},
      {"OverlayBlock overwrites with a column block", {"abcd", "efgh", "ijkl"},
       {At(1, 1), K(key::kAltK), At(1, 2), K(key::kAltK), At(3, 3), K(key::kAltZ)}, {"abcd", "efgh", "ijab"},
       "K 3:3-3:5", 3, 3},
      {"OverlayBlock needs a column block", text, with(two, {At(4, 1), K(key::kAltZ)}), text, "L 2:1-2:513", 4, 1},
      {"DeleteBlock, then UnKill brings the lines back one by one", text,
       {At(2, 1), K(key::kAltL), K(key::kDown), K(key::kAltL), K(key::kAltG), K(Ctrl('U')), K(Ctrl('U'))}, text, "-",
       2, 1},
  };
  for (const BlockCase& c : cases) RunBlockCase(c);
}

TEST(BlockScrap, CopyBlockEmptiesItsIntermediateBuffer) {
  EditorFixture f;
  f.Start({f.dir().Write("a.txt", DosText({"one", "two"}))});
  RunSteps(f, {At(1, 1), K(key::kAltL), K(key::kAltL), At(2, 1), K(key::kAltC)});
  // The copy passes through the buffer with this name; it must exist afterwards and hold no lines.
  TextBuffer* sys2 = f.model().BufferById(f.model().FindBuffer("++sys2++"));
  ASSERT_NE(sys2, nullptr);
  EXPECT_EQ(sys2->count, 0);
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"one", "two", "one"}));
}

TEST(BlockScrap, KeysTerminalsCannotSendHaveTwoKeySubstitutes) {
  const std::vector<std::string> text = {"abc", "def"};
  const BlockCase cases[] = {
      {"Ctrl-B X cuts, Ctrl-B V pastes", text,
       {At(1, 1), K(key::kAltL), K(key::kAltL), K(Ctrl('B')), T("x"), At(1, 2), K(Ctrl('B')), K(Ctrl('V'))},
       {"def", "abc"}, "L 2:1-2:513", 1, 2},
      {"Ctrl-B C copies", text, {At(1, 1), K(key::kAltL), K(key::kAltL), K(Ctrl('B')), T("c"), K(Ctrl('B')), T("v")},
       {"abc", "abc", "def"}, "L 2:1-2:513", 1, 1},
      {"Ctrl-B O pastes over", text,
       {At(1, 1), K(key::kAltK), K(key::kAltK), K(key::kGreyPlus), At(2, 2), K(Ctrl('B')), T("o")}, {"abc", "daf"},
       "K 2:2-2:3", 2, 2},
  };
  for (const BlockCase& c : cases) RunBlockCase(c);
}

}  // namespace
}  // namespace pelk::editor
