// Editing and movement commands, driven by keys: a table of cases for the
// word, tab and wrap rules, and the cases that need their own setup.

#include <gtest/gtest.h>

#include <functional>

#include "editor/screen/editor_fixture.h"

namespace pelk::editor {
namespace {

using key::Ctrl;

// A step of a case: a key, or text typed.
struct Step {
  // A code of 0 with non-empty text means the text is typed; a key step has empty text.
  uint16_t key = 0;
  std::string text;
};
Step K(uint16_t code) { return {code, ""}; }
Step T(std::string text) { return {0, std::move(text)}; }

// Each case gives a name, the file name, its lines, the starting line and column, an optional
// Config change, the steps, and the expected lines, line and column.
struct Case {
  const char* what;
  std::string file;  // name decides the tab widths and C mode
  std::vector<std::string> lines;
  LineNo line;
  int col;
  std::function<void(Config&)> setup;
  std::vector<Step> steps;
  std::vector<std::string> expect;
  LineNo expect_line;
  int expect_col;
};

// Writes each line with CRLF, starts the editor on that file, and applies the Config change before
// any key is queued. It then places the cursor, queues every step, runs them all with one Run, and
// compares the cursor and the lines.
void RunCase(const Case& c) {
  SCOPED_TRACE(c.what);
  EditorFixture f;
  std::string text;
  for (const std::string& l : c.lines) text += l + "\r\n";
  f.Start({f.dir().Write(c.file, text)});
  if (c.setup) c.setup(f.config());
  f.model().MoveToLine(c.line);
  f.buffer().win_row = static_cast<int>(c.line);
  f.buffer().col = c.col;
  for (const Step& s : c.steps) {
    // A step with no text is sent as a key.
    if (s.text.empty()) {
      f.Key(s.key);
    } else {
      f.Type(s.text);
    }
  }
  f.Run();
  EXPECT_EQ(f.buffer().line, c.expect_line);
  EXPECT_EQ(f.buffer().col, c.expect_col);
  EXPECT_EQ(f.Lines(), c.expect);
}

// Returns a setter that captures the margin, so a case can ask for any right margin in its setup
// field.
auto Margin(int margin) {
  return [margin](Config& c) { c.RightMargin = static_cast<uint16_t>(margin); };
}
// Plain functions fit Case::setup as std::function values just as the Margin lambdas do.
void Overwrite(Config& c) { c.InsertMode = false; }
void NoExpand(Config& c) { c.TabsExpand = false; }
void Smart(Config& c) { c.SmartTabs = true; }
void Matching(Config& c) { c.EnterMatching = true; }

TEST(EditCommands, WordRules) {
  const Case cases[] = {
      {"WordRight to the next word", "a.txt", {"foo bar"}, 1, 1, {}, {K(Ctrl('F'))}, {"foo bar"}, 1, 5},
      {"WordRight off the last word stops after it", "a.txt", {"foo", "bar"}, 1, 2, {}, {K(Ctrl('F'))},
       {"foo", "bar"}, 1, 4},
      {"WordRight from a blank continues below", "a.txt", {"ab", " -cd"}, 1, 3, {}, {K(Ctrl('F'))},
       {"ab", " -cd"}, 2, 3},
      {"WordRight on the last line stays at its end", "a.txt", {"ab"}, 1, 3, {}, {K(Ctrl('F'))}, {"ab"}, 1, 3},
      {"WordLeft to the start of the word", "a.txt", {"foo bar"}, 1, 7, {}, {K(Ctrl('A'))}, {"foo bar"}, 1, 5},
      {"WordLeft over non-word characters", "a.txt", {"foo -- bar"}, 1, 8, {}, {K(Ctrl('A'))},
       {"foo -- bar"}, 1, 1},
      {"WordLeft to the end of the line above", "a.txt", {"abc", "  x"}, 2, 2, {}, {K(Ctrl('A'))},
       {"abc", "  x"}, 1, 4},
      {"DelRtWord a whole word and its blanks", "a.txt", {"foo  bar"}, 1, 1, {}, {K(Ctrl('T'))}, {"bar"}, 1, 1},
      {"DelRtWord the rest of a word keeps blanks", "a.txt", {"foobar baz"}, 1, 4, {}, {K(Ctrl('T'))},
       {"foo baz"}, 1, 4},
      {"DelRtWord a run of blanks", "a.txt", {"a   b"}, 1, 2, {}, {K(Ctrl('T'))}, {"ab"}, 1, 2},
      {"DelRtWord one other character", "a.txt", {"a--b"}, 1, 2, {}, {K(Ctrl('T'))}, {"a-b"}, 1, 2},
      {"DelRtWord beyond the end joins", "a.txt", {"ab", "cd"}, 1, 5, {}, {K(Ctrl('T'))}, {"ab  cd"}, 1, 5},
      {"DelLtWord a word and the blanks before it", "a.txt", {"foo  bar"}, 1, 9, {}, {K(key::kCtrlBackspace)},
       {"foo"}, 1, 4},
      {"DelLtWord a run of blanks", "a.txt", {"ab   cd"}, 1, 6, {}, {K(key::kCtrlBackspace)}, {"abcd"}, 1, 3},
      {"DelLtWord one other character", "a.txt", {"a-+b"}, 1, 4, {}, {K(key::kCtrlBackspace)}, {"a-b"}, 1, 3},
      {"DelLtWord at column 1 joins", "a.txt", {"ab", "cd"}, 2, 1, {}, {K(key::kCtrlBackspace)}, {"abcd"}, 1, 3},
      {"DelLtWord beyond the end goes to the end", "a.txt", {"ab"}, 1, 9, {}, {K(key::kCtrlBackspace)},
       {"ab"}, 1, 3},
  };
  for (const Case& c : cases) RunCase(c);
}

// In a.c, TabRight at 1:1 inserts four blanks, so the stops are at 5, 9 and so on. TabLeft at 1:7
// in "ab    x" removes the blanks in columns 5-6 and stops at 1:5. In "abc   x" from 1:5, the
// non-blank at column 3 stops it after one blank, at 1:4. The smart tab moves to column 7, below
// where "def" starts on the line above.
TEST(EditCommands, TabRules) {
  const Case cases[] = {
      {"TabRight inserts blanks to the stop", "a.c", {"x"}, 1, 1, {}, {K(key::kTab)}, {"    x"}, 1, 5},
      {"TabRight without expansion inserts a tab", "a.c", {"x"}, 1, 1, NoExpand, {K(key::kTab)}, {"\tx"}, 1, 2},
      {"TabRight in overwrite mode moves", "a.c", {"abcdef"}, 1, 2, Overwrite, {K(key::kTab)}, {"abcdef"}, 1, 5},
      {"TabLeft in overwrite mode from a stop", "a.c", {"x"}, 1, 9, Overwrite, {K(key::kShiftTab)}, {"x"}, 1, 5},
      {"TabLeft in overwrite mode between stops", "a.c", {"x"}, 1, 7, Overwrite, {K(key::kShiftTab)}, {"x"}, 1, 5},
      {"TabLeft deletes only blanks", "a.c", {"ab    x"}, 1, 7, {}, {K(key::kShiftTab)}, {"ab  x"}, 1, 5},
      {"TabLeft stops at a non-blank", "a.c", {"abc   x"}, 1, 5, {}, {K(key::kShiftTab)}, {"abc  x"}, 1, 4},
      {"smart tab to the next word above", "a.txt", {"abc   def", ""}, 2, 2, Smart, {K(key::kTab)},
       {"abc   def", ""}, 2, 7},
      {"stored tabs expand at the physical width", "a.pas", {"\tx"}, 1, 1, {}, {T("y")}, {"y  x"}, 1, 2},
  };
  for (const Case& c : cases) RunCase(c);
}

TEST(EditCommands, WrapAndLineRules) {
  // A 512-character line ending in "z"; with wrap off, typing Q at column 512 inserts it there and
  // pushes the "z" off the end.
  std::string full(kMaxLine, 'a');
  full.back() = 'z';
  std::string full_after = std::string(kMaxLine - 1, 'a') + "Q";
  auto no_wrap = [](Config& c) { c.WordWrap = false; };
  // Long-line worked numbers: Backspace joins 500 a's with 20 b's, so only 12 b's fit and 8 stay
  // below, with the cursor at 1:501. F6 at 1:301 kills the 200 a's; brought back at 2:1 in front
  // of 400 c's that makes 600, so 312 c's stay and 88 go down. Brought back at 2:400 it makes 399
  // c's, 200 a's and one c: 113 a's fit, and 87 a's and the "c" are carried.
  std::string long_a(500, 'a');
  std::string long_b(300, 'b');
  std::string long_c(400, 'c');
  const Case cases[] = {
      {"a word ending past the margin moves down", "a.txt", {""}, 1, 1, Margin(10), {T("hello worlds")},
       {"hello", "worlds"}, 2, 7},
      {"a single long word does not wrap", "a.txt", {""}, 1, 1, Margin(5), {T("abcdefgh")}, {"abcdefgh"}, 1, 9},
      {"typing at column 512 drops the last character", "a.txt", {full}, 1, kMaxLine, no_wrap, {T("Q")},
       {full_after}, 1, kMaxLine},
      {"Enter in overwrite mode on the last line appends", "a.txt", {"abc"}, 1, 2, Overwrite, {K(key::kEnter)},
       {"abc", ""}, 2, 1},
      {"Enter splits and indents", "a.txt", {"   abc def"}, 1, 8, {}, {K(key::kEnter)}, {"   abc", "   def"}, 2, 4},
      {"Enter after an open brace in C mode", "a.c", {"if (x) {"}, 1, 9, {}, {K(key::kEnter)},
       {"if (x) {", ""}, 2, 5},
      {"closing brace on a blank line tabs left", "a.c", {"if (x) {", "    "}, 2, 5, {}, {T("}")},
       {"if (x) {", "}"}, 2, 2},
      {"Backspace at column 1 of line 1", "a.txt", {"abc"}, 1, 1, {}, {K(key::kBackspace)}, {"abc"}, 1, 1},
      {"Backspace joins lines", "a.txt", {"ab", "cd"}, 2, 1, {}, {K(key::kBackspace)}, {"abcd"}, 1, 3},
      {"Backspace in overwrite mode blanks", "a.txt", {"abc"}, 1, 3, Overwrite, {K(key::kBackspace)},
       {"a c"}, 1, 2},
      {"bracket completion", "a.txt", {""}, 1, 1, Matching, {T("(")}, {"()"}, 1, 2},
      {"no completion of a brace in C mode", "a.c", {""}, 1, 1, Matching, {T("{")}, {"{"}, 1, 2},
      {"WrapPara joins up to the margin", "a.txt", {"aaa bbb", "ccc", "ddd eee", "", "next"}, 1, 1, Margin(12),
       {K(key::kAltB)}, {"aaa bbb ccc", "ddd eee", "", "next"}, 2, 1},
      {"CenterLine", "a.txt", {"  abc  "}, 1, 1, Margin(20), {K(Ctrl('O')), T("t")}, {"        abc"}, 1, 1},
      {"DelLine then UnKill restores the line", "a.txt", {"one", "two"}, 1, 1, {}, {K(Ctrl('Y')), K(Ctrl('U'))},
       {"one", "two"}, 1, 1},
      {"DelToEol then UnKill puts the text back", "a.txt", {"abcdef"}, 1, 3, {}, {K(key::kF6), K(Ctrl('U'))},
       {"abcdef"}, 1, 3},
      {"a piece deleted before its line keeps its place", "a.txt", {"alpha beta", "second"}, 1, 1, {},
       {K(Ctrl('T')), K(Ctrl('Y')), K(Ctrl('U')), K(key::kDown), K(Ctrl('U'))}, {"beta", "alpha second"}, 2, 1},
      {"Goto line offers the last answer", "a.txt", {"1", "2", "3", "4"}, 1, 1, {},
       {K(Ctrl('J')), T("3"), K(key::kEnter), K(key::kCtrlPgUp), K(Ctrl('J')), K(key::kEnter)},
       {"1", "2", "3", "4"}, 3, 1},
      {"UndoCursorline", "a.txt", {"abc"}, 1, 4, {}, {T("xyz"), K(Ctrl('Q')), T("l")}, {"abc"}, 1, 7},
      {"JoinLine fills to the cursor", "a.txt", {"ab", "cd"}, 1, 4, {}, {K(key::kAltJ)}, {"ab cd"}, 1, 4},
      {"SplitLine keeps the cursor", "a.txt", {"abcd"}, 1, 3, {}, {K(key::kAltS)}, {"ab", "cd"}, 1, 3},
      {"Backspace joins what fits, the rest stays below", "a.txt", {long_a, "bbbbbbbbbbbbbbbbbbbb"}, 2, 1, {},
       {K(key::kBackspace)}, {long_a + "bbbbbbbbbbbb", "bbbbbbbb"}, 1, 501},
      {"JoinLine past the line length keeps the rest", "a.txt", {"ab", std::string(kMaxLine, 'c')}, 1, 3, {},
       {K(key::kAltJ)}, {"ab" + std::string(kMaxLine - 2, 'c'), "cc"}, 1, 3},
      // A piece brought back into a long line: what passes column 512 goes
      // to the next line, as a join does, instead of off the end.
      {"UnKill of a piece into a long line carries its end", "a.txt", {long_b + long_a.substr(0, 200), long_c}, 1,
       301, {}, {K(key::kF6), K(key::kDown), K(key::kHome), K(Ctrl('U'))},
       {long_b, long_a.substr(0, 200) + long_c.substr(0, 312), long_c.substr(312)}, 2, 1},
      {"UnKill of a piece past the end of a long line", "a.txt", {long_b + long_a.substr(0, 200), long_c}, 1, 301,
       {}, {K(key::kF6), K(key::kDown), K(key::kEnd), K(key::kLeft), K(Ctrl('U'))},
       {long_b, long_c.substr(0, 399) + long_a.substr(0, 113), long_a.substr(0, 87) + "c"}, 2, 400},
  };
  for (const Case& c : cases) RunCase(c);
}

TEST(EditCommands, PrevPositionToggles) {
  EditorFixture f;
  std::string text;
  for (int i = 0; i < 50; ++i) text += "line\r\n";
  f.Start({f.dir().Write("a.txt", text)});
  f.Key(key::kCtrlPgDn);  // EndFile
  f.Key(Ctrl('Q'));
  f.Type("p");
  f.Run();
  EXPECT_EQ(f.buffer().line, 1);
  f.Key(Ctrl('Q'));
  f.Type("p");
  f.Run();
  EXPECT_EQ(f.buffer().line, 50);
}

TEST(EditCommands, NoKillBufferMeansNothingToUnKill) {
  EditorFixture f;
  f.Start({f.dir().Write("a.txt", "one\r\ntwo\r\n")});
  f.config().KillBufferLines = 0;
  f.Key(Ctrl('Y'));
  f.Key(Ctrl('U'));
  f.Run();
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"two"}));
}

TEST(EditCommands, DateTimeAndRightMargin) {
  EditorFixture f;
  f.Start({f.dir().Write("a.txt", "")});
  EXPECT_TRUE(f.editor().RunCommand(Cmd::TypeDate));
  EXPECT_TRUE(f.editor().RunCommand(Cmd::TypeTime));
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"Sat  02-03-1990  14:05:09"}));
  EXPECT_EQ(f.model().temp_name(), "145933.qqq");

  // Ctrl-O R asks for the right margin; 40 is accepted, and the answer 501 leaves the margin at
  // 40.
  f.Key(Ctrl('O'));
  f.Type("r");
  f.Type("40");
  f.Key(key::kEnter);
  f.Run();
  EXPECT_EQ(f.config().RightMargin, 40);
  f.Key(Ctrl('O'));
  f.Type("r");
  f.Type("501");
  f.Key(key::kEnter);
  f.Run();
  EXPECT_EQ(f.config().RightMargin, 40);
}

TEST(EditCommands, RepeatCmdRunsThePreviousCommand) {
  // Ctrl-Q Q with answer 3 runs the last command three more times: the Del case removes four
  // characters in all, and the x case types four x's, leaving the cursor at 1:5.
  const Case cases[] = {
      {"Del", "a.txt", {"abcdefgh"}, 1, 1, {}, {K(key::kDel), K(Ctrl('Q')), T("q3"), K(key::kEnter)}, {"efgh"}, 1,
       1},
      {"a typed character, not the digit or Enter of the question", "a.txt", {"ab"}, 1, 1, {},
       {T("x"), K(Ctrl('Q')), T("q3"), K(key::kEnter)}, {"xxxxab"}, 1, 5},
  };
  for (const Case& c : cases) RunCase(c);
}

}  // namespace
}  // namespace pelk::editor

namespace pelk::editor {
namespace {

TEST(EditCommands, PromptsTakeDigitsOnlyWhereAsked) {
  EditorFixture f;
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + "\r\n";
  f.Start({f.dir().Write("a.txt", text)});
  f.Key(key::Ctrl('J'));
  f.Type("1x5");
  f.Key(key::kEnter);
  f.Key(key::Ctrl('J'));
  f.Type("3");
  f.Key(key::kEsc);  // Escape: nothing happens
  f.Run();
  EXPECT_EQ(f.buffer().line, 15);
}

// "Goto column:" has no key of its own; its answer is the next default.
TEST(EditCommands, GotoColumnOffersTheLastAnswer) {
  EditorFixture f;
  f.Start({f.dir().Write("a.txt", "some text here\r\n")});
  // Keys queued before RunCommand answer its prompt, so "7" and Enter fill in the first "Goto
  // column:" question.
  f.Type("7");
  f.Key(key::kEnter);
  EXPECT_TRUE(f.editor().RunCommand(Cmd::GotoColumn));
  EXPECT_EQ(f.buffer().col, 7);
  f.editor().RunCommand(Cmd::BegLine);
  f.Pause();
  // Enter alone takes the default, which must be the 7 given last time.
  f.Key(key::kEnter);
  EXPECT_TRUE(f.editor().RunCommand(Cmd::GotoColumn));
  EXPECT_EQ(f.buffer().col, 7);
  EXPECT_TRUE(f.ShownAtPause(0, "Goto column:"));
}

}  // namespace
}  // namespace pelk::editor
