// Search and replace through the keys: where Find stops, what FindReplace
// changes and says, the asking loop, RepeatFind, the block limit and the
// break key.

#include <gtest/gtest.h>

#include "editor/macros/macro_table.h"
#include "editor/screen/editor_fixture.h"

namespace pelk::editor {
namespace {

using key::Ctrl;

// Builds the file text with CRLF after every line.
std::string File(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// An answer at a prompt: typing replaces the default; "" clears it.
void Answer(EditorFixture& f, std::string_view text) {
  if (text.empty()) f.Key(Ctrl('Y'));
  f.Type(text);
  f.Key(key::kEnter);
}
// Ctrl-Q F asks first for the text and then for the options.
void FindKeys(EditorFixture& f, std::string_view text, std::string_view options) {
  f.Key(Ctrl('Q'));
  f.Type("f");
  Answer(f, text);
  Answer(f, options);
}
// Ctrl-Q A asks for the text, then the replacement, then the options.
void ReplaceKeys(EditorFixture& f, std::string_view text, std::string_view with, std::string_view options) {
  f.Key(Ctrl('Q'));
  f.Type("a");
  Answer(f, text);
  Answer(f, with);
  Answer(f, options);
}

// The stored text of every line (the working copy shows tabs expanded).
std::vector<std::string> StoredLines(EditorFixture& f) {
  f.model().CommitLine();
  std::vector<std::string> out;
  for (LineNo n = 1; n <= f.buffer().count; ++n) {
    out.emplace_back(f.model().NodeText(f.model().NodeAt(f.buffer(), n)));
  }
  return out;
}

struct At {
  LineNo line;
  int col;
};

// Word wrap is turned off so typed keys and replacements never move text to another line.
EditorFixture& Open(EditorFixture& f, const std::vector<std::string>& lines, At cursor) {
  f.Start({f.dir().Write("a.txt", File(lines))});
  f.config().WordWrap = false;
  f.model().MoveToLine(cursor.line);
  f.buffer().win_row = static_cast<int>(cursor.line);
  f.buffer().col = cursor.col;
  return f;
}

// Worked numbers for backward search: in "ab ab ab ab" from 1:10, the match at 10 starts at the
// cursor, and the one at 7 is the last to end before it. In "abab" from 1:4, the match at 3 covers
// column 4, so the one at 1 is taken. In "\tab", "ab" is found as stored but reported at screen
// column 9.
TEST(EditorFind, WhereFindStops) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    At from;
    const char* text;
    const char* options;
    At expect;  // {0, 0}: not found, the cursor stays
  } cases[] = {
      {"whole words pass xabc and abc_d, stop in abc-d", {"xabc abc_d", "abc-d"}, {1, 1}, "abc", "w", {2, 1}},
      {"without W the first one", {"xabc abc_d", "abc-d"}, {1, 1}, "abc", "", {1, 2}},
      {"starts one column after the cursor", {"abc abc"}, {1, 1}, "abc", "", {1, 5}},
      {"ignoring case by default", {"one TWO"}, {1, 1}, "two", "i", {1, 5}},
      {"case matters without I", {"one TWO two"}, {1, 1}, "two", "", {1, 9}},
      {"U is I", {"one TWO"}, {1, 1}, "two", "u", {1, 5}},
      {"back: the last of three before the cursor", {"ab ab ab ab"}, {1, 10}, "ab", "b", {1, 7}},
      {"back: a match must end before the cursor", {"abab"}, {1, 4}, "ab", "b", {1, 1}},
      {"back goes on at the end of the line above", {"ab x ab", "no"}, {2, 1}, "ab", "b", {1, 6}},
      {"a count and G search from line 1", {"ab", "x", "ab"}, {2, 1}, "ab", "2g", {1, 1}},
      {"G with B starts at the last line", {"ab", "x ab", "x"}, {1, 1}, "ab", "GB", {2, 3}},
      {"not found: the cursor stays", {"abc", "def"}, {1, 2}, "xyz", "", {0, 0}},
      {"a cursor past the end of the line searches the next line", {"abc", "abc"}, {1, 40}, "abc", "", {2, 1}},
      {"back from past the end takes the whole line", {"abc  x"}, {1, 40}, "x", "b", {1, 6}},
      {"whole word at the end of a line", {"zz abc"}, {1, 1}, "abc", "w", {1, 4}},
      {"matches work on stored text: a tab is one character", {"\tab"}, {1, 1}, "ab", "", {1, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture f;
    Open(f, c.lines, c.from);
    FindKeys(f, c.text, c.options);
    f.Run();
    At expect = c.expect.line ? c.expect : c.from;
    EXPECT_EQ(f.buffer().line, expect.line);
    EXPECT_EQ(f.buffer().col, expect.col);
    if (!c.expect.line) {
      // The not-found message repeats the search text.
      EXPECT_TRUE(f.Shows(std::string(c.text) + " Not found."));
    }
  }
}

TEST(EditorFind, AltEqualsFindsTheWordUnderTheCursor) {
  EditorFixture f;
  Open(f, {"foo bar", "Foo foot foo"}, {1, 2});
  f.Key(key::kAltEquals);
  f.Run();
  EXPECT_EQ(f.buffer().line, 2);
  EXPECT_EQ(f.buffer().col, 1);  // ignoring case, as Find's options offer
}

TEST(EditorFind, TheFoundTextShowsInTheHighlightColourUntilTheNextKey) {
  EditorFixture f;
  Open(f, {"one two three"}, {1, 1});
  FindKeys(f, "two", "");
  f.Run();
  uint8_t highlight = static_cast<uint8_t>(f.config().HighlightColor);
  EXPECT_EQ(f.Cell(5, 2).attr.value, highlight);
  EXPECT_EQ(f.Cell(7, 2).attr.value, highlight);
  EXPECT_NE(f.Cell(8, 2).attr.value, highlight);
  f.Key(key::kRight);
  f.Run();
  EXPECT_NE(f.Cell(5, 2).attr.value, highlight);
}

TEST(EditorFind, SearchStringsAreAtMost59Characters) {
  EditorFixture f;
  std::string sixty(60, 'q');
  Open(f, {"x" + sixty}, {1, 1});
  // Only 59 of the 60 typed q's are kept, so the string also matches at column 2 of the 60 q's
  // after "x".
  FindKeys(f, sixty, "");
  f.Run();
  EXPECT_EQ(f.buffer().col, 2);  // the 59 q's typed first match at column 2
  f.Key(Ctrl('L'));  // RepeatFind: the next 59 q's start at column 3
  f.Run();
  EXPECT_EQ(f.buffer().col, 3);
}

TEST(EditorFind, EscapeAtAnyPromptKeepsTheLastSearch) {
  EditorFixture f;
  Open(f, {"ab cd ab cd"}, {1, 1});
  FindKeys(f, "cd", "");
  f.Key(Ctrl('Q'));
  f.Type("f");
  Answer(f, "ab");
  // Escape at the options prompt drops the new "ab" search. Ctrl-L repeats "cd" from 1:4, where
  // the first Find stopped, and reaches 1:10.
  f.Key(key::kEsc);
  f.Key(Ctrl('L'));
  f.Run();
  EXPECT_EQ(f.buffer().col, 10);
}

struct ReplaceCase {
  const char* what;
  std::vector<std::string> lines;
  At from;
  const char* text;
  const char* with;
  const char* options;
  std::vector<std::string> expect;
  const char* message;
};

// Queues the three prompt answers, then any answers to the replace question, runs everything, and
// checks the stored lines and the final message.
void RunReplaceCase(const ReplaceCase& c, const std::function<void(EditorFixture&)>& answers = {}) {
  SCOPED_TRACE(c.what);
  EditorFixture f;
  Open(f, c.lines, c.from);
  ReplaceKeys(f, c.text, c.with, c.options);
  if (answers) answers(f);
  f.Run();
  EXPECT_EQ(StoredLines(f), c.expect);
  EXPECT_TRUE(f.Shows(c.message)) << f.Screenful();
}

TEST(EditorFind, ReplaceWithoutAsking) {
  // 509 x's, a blank and "ab" make 512 characters. Making "abcd" would give 514, so that line is
  // left whole, while the 511-character line below can take "abc" and reach exactly 512.
  const std::string long_line = std::string(509, 'x') + " ab";
  const ReplaceCase cases[] = {
      {"a by bb in aaa: the inserted text is not searched again", {"aaa"}, {1, 1}, "a", "bb", "n",
       {"bbbbbb"}, "3 changes made."},
      {"a count of 2 replaces the first two", {"a a a"}, {1, 1}, "a", "b", "2", {"b b a"}, "2 changes made."},
      {"a count of 0 replaces nothing", {"a a a"}, {1, 1}, "a", "b", "0", {"a a a"}, "0 changes made."},
      {"65536 is a count, not 0", {"a a a"}, {1, 1}, "a", "b", "65536", {"b b b"}, "3 changes made."},
      {"from the cursor on, over the lines", {"ab", "ab ab"}, {1, 2}, "ab", "X", "n", {"ab", "X X"},
       "2 changes made."},
      {"G from line 1", {"ab", "ab ab"}, {2, 3}, "ab", "X", "ng", {"X", "X X"}, "3 changes made."},
      {"back with G from the end", {"ab", "ab ab"}, {1, 1}, "ab", "X", "bgn", {"X", "X X"}, "3 changes made."},
      {"whole words and ignoring case", {"Ab abc AB"}, {1, 1}, "ab", "Y", "wni", {"Y abc Y"}, "2 changes made."},
      {"shorter: the surplus goes", {"abcdef"}, {1, 1}, "bcd", "X", "n", {"aXef"}, "1 changes made."},
      {"a line that would pass 512 characters is left whole", {long_line, "ab"}, {1, 1}, "ab", "abcd", "n",
       {long_line, "abcd"}, "1 changes made. 1 not made: the line would pass 512 characters."},
      {"up to exactly 512 is made", {std::string(508, 'x') + " ab"}, {1, 1}, "ab", "abc", "n",
       {std::string(508, 'x') + " abc"}, "1 changes made."},
      {"a tab before the match stays a tab", {"\tfoo bar"}, {1, 1}, "bar", "baz", "n", {"\tfoo baz"},
       "1 changes made."},
      {"nothing found", {"abc"}, {1, 1}, "zz", "y", "n", {"abc"}, "0 changes made."},
  };
  for (const ReplaceCase& c : cases) RunReplaceCase(c);
}

// Worked numbers: "yn\ry" on "a a a a" replaces the first, skips the second, then Enter and y
// replace the third and fourth. Going back from 1:6, "nny" skips the a at 5 and the one at 3, then
// replaces the a at 1.
TEST(EditorFind, ReplaceAsking) {
  struct Case {
    ReplaceCase replace;
    const char* answers;
  } cases[] = {
      {{"Y and Enter replace and go on, N leaves one", {"a a a a"}, {1, 1}, "a", "b", "", {"b a b b"},
        "3 changes made."},
       "yn\ry"},
      {{"O replaces exactly one", {"a a a"}, {1, 1}, "a", "b", "", {"a b a"}, "1 changes made."}, "nO"},
      {{"R replaces the rest without asking", {"a a", "a"}, {1, 1}, "a", "b", "", {"a b", "b"},
        "2 changes made."},
       "nr"},
      {{"G is R", {"a a"}, {1, 1}, "a", "b", "", {"b b"}, "2 changes made."}, "g"},
      {{"Q stops", {"a a"}, {1, 1}, "a", "b", "", {"b a"}, "1 changes made."}, "yq"},
      {{"Escape stops", {"a a"}, {1, 1}, "a", "b", "", {"a a"}, "0 changes made."}, "\x1b"},
      {{"other keys are ignored", {"a"}, {1, 1}, "a", "b", "", {"b"}, "1 changes made."}, "xz7y"},
      {{"back: N goes on before the match", {"a a a"}, {1, 6}, "a", "b", "b", {"b a a"}, "1 changes made."},
       "nny"},
  };
  for (const Case& c : cases) {
    RunReplaceCase(c.replace, [&](EditorFixture& f) {
      // Each character of the answer string is sent as a key: carriage return as Enter, 0x1b as
      // Escape, anything else as typed text.
      for (char ch : std::string_view(c.answers)) {
        if (ch == '\r') {
          f.Key(key::kEnter);
        } else if (ch == '\x1b') {
          f.Key(key::kEsc);
        } else {
          f.Type(std::string(1, ch));
        }
      }
    });
  }
}

TEST(EditorFind, TheReplaceQuestionShowsTheMatch) {
  EditorFixture f;
  Open(f, {"xx ab"}, {1, 1});
  ReplaceKeys(f, "ab", "c", "");
  // The pause records the screen while the question is shown, before q answers it; the cursor sits
  // on the match at column 4 and no text has changed yet.
  f.Pause();
  f.Type("q");
  f.Run();
  EXPECT_TRUE(f.ShownAtPause(0, "Replace (Yes/No/Only/Rest/Quit):"));
  EXPECT_EQ(f.buffer().col, 4);
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"xx ab"}));
}

TEST(EditorFind, RepeatFindAfterFindAndAfterFindReplace) {
  EditorFixture f;
  Open(f, {"ab ab ab", "ab"}, {1, 1});
  FindKeys(f, "ab", "");
  f.Key(Ctrl('L'));
  f.Run();
  EXPECT_EQ(f.buffer().col, 7);
  // With a count of 1 this changes only the "ab" at 1:7, where the cursor stands after RepeatFind.
  ReplaceKeys(f, "ab", "X", "1");
  f.Run();
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"ab ab X", "ab"}));
  f.Key(Ctrl('L'));  // the same count and options, from the cursor on
  f.Run();
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"ab ab X", "X"}));
  EXPECT_TRUE(f.Shows("1 changes made."));
}

TEST(EditorFind, RepeatFindWithNothingSoughtAsksLikeFind) {
  EditorFixture f;
  Open(f, {"x ab"}, {1, 1});
  f.Key(Ctrl('L'));
  Answer(f, "ab");
  Answer(f, "");
  f.Run();
  EXPECT_EQ(f.buffer().col, 3);
}

TEST(EditorFind, AMatchThatHoldsATabReplacesTheStoredTab) {
  // The search string holds a tab, typed by a start-up keystroke file.
  std::vector<uint8_t> body = {static_cast<uint8_t>(Cmd::FindReplace)};
  auto type = [&](std::string_view text) {
    for (char ch : text) body.insert(body.end(), {static_cast<uint8_t>(Cmd::InsertChar), static_cast<uint8_t>(ch)});
    body.push_back(static_cast<uint8_t>(Cmd::CReturn));
  };
  type("\tfoo");
  type("X");
  type("n");
  EditorFixture f;
  std::vector<uint8_t> record = MakeMacroRecord(0, body);
  std::string keys = f.dir().Write("k.key", std::string(record.begin(), record.end()));
  f.Start({f.dir().Write("a.txt", "a\tfoo bar\r\n"), "-e" + keys});
  f.Run();
  // The tab in the search string matches the stored tab in "a\tfoo bar", so "\tfoo" becomes "X".
  EXPECT_EQ(StoredLines(f), (std::vector<std::string>{"aX bar"}));
}

TEST(EditorFind, TheBlockLimitsASearchToItsColumnsInThisFileOnly) {
  struct Case {
    const char* what;
    bool block_here;
    At from;
    const char* options;
    std::vector<std::string> expect;
  } cases[] = {
      {"matches outside the block's columns are passed", true, {1, 1}, "ln", {"ab X ab", "ab X ab", "ab ab ab"}},
      {"a cursor below the block starts at its first line", true, {3, 1}, "ln", {"ab X ab", "ab X ab", "ab ab ab"}},
      {"back from below", true, {3, 1}, "lnb", {"ab X ab", "ab X ab", "ab ab ab"}},
      {"no block in this file: nothing happens", false, {1, 1}, "ln", {"ab ab ab", "ab ab ab", "ab ab ab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture f;
    Open(f, {"ab ab ab", "ab ab ab", "ab ab ab"}, c.from);
    Block& block = f.model().block();
    // An id other than this file's gives a block that belongs to another file, and then nothing is
    // replaced.
    block.buffer_id = c.block_here ? f.buffer().id : static_cast<uint16_t>(f.buffer().id + 100);
    block.type = BlockType::kColumn;
    block.marked = true;
    block.begin_line = 1;
    block.end_line = 2;
    block.begin_col = 3;
    block.end_col = 6;
    ReplaceKeys(f, "ab", "X", c.options);
    f.Run();
    EXPECT_EQ(f.Lines(), c.expect);
  }
}

TEST(EditorFind, TheBreakKeyStopsALongSearch) {
  EditorFixture f;
  std::vector<std::string> lines(2000, "nothing here");
  Open(f, lines, {1, 1});
  // An interval of 0 checks for the break key at once, so the search over 2000 lines is stopped
  // before it ends.
  f.editor().set_break_poll_interval(std::chrono::milliseconds(0));
  FindKeys(f, "absent", "");
  f.Key(Editor::kBreakKey);
  f.Pause();
  f.Key(key::kEsc);
  f.Pause();
  f.Run();
  EXPECT_TRUE(f.ShownAtPause(0, "<Break> pressed - Press <Esc>"));
  EXPECT_EQ(f.buffer().line, 1);
  // The next search starts with the flag cleared.
  f.editor().set_break_poll_interval(std::chrono::milliseconds(50));
  f.model().MoveToLine(1);
  f.Type("x");
  f.Key(key::kHome);
  FindKeys(f, "here", "");
  f.Run();
  EXPECT_EQ(f.buffer().col, 10);
}

}  // namespace
}  // namespace pelk::editor
