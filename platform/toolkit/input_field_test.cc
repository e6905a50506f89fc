/*
 * Drives InputField and PromptChar with scripted keys and mouse reports on a headless console.
 * Each case runs on a fresh rig and checks the value, whether it was taken, and that every
 * scripted input was used. Other tests read the screen cells, the cursor, and snapshots taken
 * during a resize.
 */
#include "platform/toolkit/input_field.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/toolkit/test_toolkit.h"

namespace pelk::toolkit {
namespace {

using console::Attr;
using console::Cell;
using console::HeadlessBackend;
using console::MouseButton;
using Kind = console::MouseEvent::Kind;

using Rig = ToolkitRig;
using Script = std::function<void(HeadlessBackend&)>;

// Each helper gives a scan code and a character, as a console key word carries both.
HeadlessBackend& Enter(HeadlessBackend& s) { return s.Key(0x1C, 13); }
HeadlessBackend& Esc(HeadlessBackend& s) { return s.Key(0x01, 27); }
HeadlessBackend& Backspace(HeadlessBackend& s) { return s.Key(0x0E, 8); }
// Where a click lands does not matter to a field.
HeadlessBackend& Click(HeadlessBackend& s, MouseButton button) {
  // A click lands at 1-based (4, 4); the field ignores the position and uses only the button.
  return toolkit::Click(s, button, 4, 4);
}

// In the full-field cases, typing "abcdef" into 5 cells overwrites the last cell with "f", giving
// "abcdf". Insert with Home on "abcde" gives "xabcde", cut back to "xabcd". Left from cursor 5 on
// "abcde" goes to 3, so "x" lands there, giving "abcxe".
TEST(InputField, EditingKeysAndEndingRules) {
  struct Case {
    const char* name;
    const char* start;
    int max;
    Script keys;
    const char* value;
    bool taken;
  } cases[] = {
      {"Enter takes the typed text", "", 10, [](auto& s) { Enter(s.Type("abc")); }, "abc", true},
      {"Esc leaves the value as it was", "old", 10, [](auto& s) { Esc(s.Type("xyz")); }, "old",
       false},
      {"a right click leaves it too", "old", 10,
       [](auto& s) { Click(s.Type("xyz"), MouseButton::kRight); }, "old", false},
      {"a left click takes it", "old", 10, [](auto& s) { Click(s.Type("!"), MouseButton::kLeft); },
       "old!", true},
      {"the cursor starts after the text", "Jo", 10, [](auto& s) { Enter(s.Type("hn")); }, "John",
       true},
      {"overwrite at the maximum replaces the last", "", 5, [](auto& s) { Enter(s.Type("abcdef")); },
       "abcdf", true},
      {"a one-character field is replaced", "Y", 1, [](auto& s) { Enter(s.Type("nE")); }, "E", true},
      {"overwrite in the middle", "abcd", 10,
       [](auto& s) { Enter(Ext(Ext(s, kHome), kRight).Type("X")); }, "aXcd", true},
      {"insert mode", "ac", 10, [](auto& s) { Enter(Ext(Ext(Ext(s, kHome), kRight), kIns).Type("b")); },
       "abc", true},
      {"insert on a full field drops the last", "abcde", 5,
       [](auto& s) { Enter(Ext(Ext(s, kHome), kIns).Type("x")); }, "xabcd", true},
      {"Backspace removes the one before", "abc", 10, [](auto& s) { Enter(Backspace(s)); }, "ab",
       true},
      {"Backspace empties a full one-character field", "Y", 1, [](auto& s) { Enter(Backspace(s)); },
       "", true},
      {"Backspace at the start does nothing", "ab", 10,
       [](auto& s) { Enter(Backspace(Ext(s, kHome))); }, "ab", true},
      {"Del removes the one under the cursor", "abc", 10,
       [](auto& s) { Enter(Ext(Ext(s, kHome), kDel)); }, "bc", true},
      {"Left from the end of a full field", "abcde", 5,
       [](auto& s) { Enter(Ext(s, kLeft).Type("x")); }, "abcxe", true},
      {"Right stops at the end of the text", "ab", 10,
       [](auto& s) { Enter(Ext(Ext(Ext(s, kHome), kRight), kRight).Type("c")); }, "abc", true},
      {"End after Home", "ab", 10, [](auto& s) { Enter(Ext(Ext(s, kHome), kEnd).Type("c")); },
       "abc", true},
      {"other keys and the mouse moving up or down are ignored", "ab", 10,
       [](auto& s) {
         // F1 and Up are extended keys with no edit case; Tab (9) and Ctrl-Enter (10) are
         // characters below a blank, so all four leave the text alone.
         Ext(Ext(s, kF1), kUp).Key(0x0F, 9).Key(0x1C, 10);  // F1, Up, Tab, Ctrl-Enter
         // The wheel gives the mouse-up code, which is not a character and has no edit case
         // either.
         Enter(s.Mouse({Kind::kWheelUp}).Type("c"));
       },
       "abc", true},
      {"typed characters from 128 up are text", "", 10,
       [](auto& s) { Enter(s.Key(0, 133).Key(0, 130)); }, "\x85\x82", true},
      {"a longer start is cut", "abcdefgh", 4, [](auto& s) { Enter(s); }, "abcd", true},
      {"and kept whole on Esc", "abcdefgh", 4, [](auto& s) { Esc(s.Type("z")); }, "abcdefgh",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    c.keys(*rig.script);
    // Each case uses the same field place and colours; only the start text and the width vary.
    FieldResult result = InputField(*rig.tk, 20, 5, 14, 4, c.start, c.max);
    EXPECT_EQ(result.value, c.value);
    EXPECT_EQ(result.taken(), c.taken);
    // A leftover scripted key would mean the field ended too early.
    EXPECT_TRUE(rig.script->ScriptDone());
  }
}

TEST(InputField, ShowsTheFieldAndItsCursorThenPutsTheCursorBack) {
  Rig rig;
  // A visible cursor position and an off cursor are set first, so the test can see whether the
  // field puts them back.
  rig.tk->GotoXY(1, 1);
  rig.tk->CursorOff();
  int checks = 0;
  rig.script->Wait(std::chrono::milliseconds(100));
  Ext(*rig.script, kIns).Wait(std::chrono::milliseconds(100)).Type("X");
  Esc(*rig.script);
  // The idle hook checks the screen while the field waits for input. The first check comes before
  // Ins, so it sees the underline; later checks see the block.
  rig.tk->SetIdle([&] {
    const console::Cursor& cursor = rig.console->screen().cursor();
    EXPECT_EQ(rig.Text(20, 5, 6), "Jo    ");
    // The field's six cells run from column 20 to 25, so 25 is its last, blank-padded cell.
    EXPECT_EQ(rig.At(25, 5), (Cell{' ', Attr::Of(14, 4)}));
    // The screen is 0-based, so (25, 4) is column 26, row 5.
    EXPECT_FALSE(rig.console->screen().Written(25, 4));  // column 26: past the field
    EXPECT_TRUE(cursor.visible);
    // The field is at column 20 and the cursor stands after "Jo", so it shows at 22.
    EXPECT_EQ(cursor.col + 1, 22);
    EXPECT_EQ(cursor.row + 1, 5);
    EXPECT_EQ(cursor.shape, checks == 0 ? console::CursorShape::kUnderline
                                        : console::CursorShape::kBlock);
    ++checks;
  });
  FieldResult result = InputField(*rig.tk, 20, 5, 14, 4, "Jo", 6);
  EXPECT_GE(checks, 2);
  EXPECT_EQ(result.key, kEsc);
  // Esc drops the typed "X", so the field is redrawn with its starting value.
  EXPECT_EQ(rig.Text(20, 5, 6), "Jo    ");  // the value as it was, not "JoX"
  EXPECT_FALSE(rig.tk->CursorVisible());
  EXPECT_EQ(rig.tk->WhereX(), 1);
}

TEST(PromptChar, UpperCaseAnswerEnterTakesEscKeeps) {
  struct Case {
    const char* name;
    const char* answer;
    Script keys;
    const char* result;
  } cases[] = {
      {"a typed letter becomes upper case", "Y", [](auto& s) { Enter(s.Type("e")); }, "E"},
      {"Enter on the prefilled answer", "E", [](auto& s) { Enter(s); }, "E"},
      {"Esc keeps the answer whatever was typed", "Y", [](auto& s) { Esc(s.Type("n")); }, "Y"},
      {"the field can be emptied", "Y", [](auto& s) { Enter(Backspace(s)); }, ""},
      {"an empty answer takes a letter", "", [](auto& s) { Enter(s.Type("n")); }, "N"},
      {"other characters stay as they are", "Y", [](auto& s) { Enter(s.Type("?")); }, "?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    c.keys(*rig.script);
    // The prompt "OK to send? " is 12 characters at column 10, so the one-cell answer field is at
    // column 22.
    std::string answer = PromptChar(*rig.tk, 10, 20, "OK to send? ", {1, 7}, {14, 4}, c.answer);
    EXPECT_EQ(answer, c.result);
    EXPECT_EQ(rig.Text(10, 20, 12), "OK to send? ");
    EXPECT_EQ(rig.At(10, 20).attr, Attr::Of(1, 7));
    EXPECT_EQ(rig.At(22, 20), (Cell{static_cast<uint8_t>(answer.empty() ? ' ' : answer[0]),
                                    Attr::Of(14, 4)}));
    // The 0-based (22, 19) is column 23, row 20, just past the one-cell field.
    EXPECT_FALSE(rig.console->screen().Written(22, 19));  // a field of one cell
  }
}

// A field waiting on the row over the bottom of a 50-row screen when the
// terminal shrinks to 25 rows: it stands on that row of the 25 at once and
// takes the keys typed next; a field in the upper half keeps its row.
TEST(InputField, FollowsTheBottomWhenTheTerminalShrinks) {
  struct Case {
    int row, expected;
  } cases[] = {{49, 24}, {48, 23}, {10, 10}};
  // Each case starts a field on a 50-row screen, shrinks it to 25 rows, then types "ab" and Enter.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    ToolkitRig rig(50);
    ASSERT_TRUE(rig.tk->SetRows(50));
    // The handler shrinks the toolkit's rows when the console reports the resize, which is what
    // makes the field move.
    rig.tk->SetResizeHandler([&] { (void)rig.tk->SetRows(25); });
    // The snapshot is taken right after the resize, before "ab" is typed, so it shows the field
    // already moved.
    rig.script->Resize({80, 25}).Snapshot().Type("ab").Key(0x1C, 13);
    FieldResult result = InputField(*rig.tk, 5, c.row, 14, 4, "", 6);
    EXPECT_EQ(result.value, "ab");
    const console::Screen& shrunk = rig.script->Snapshots().at(0);
    ASSERT_EQ(shrunk.Rows(), 25);
    // The field's first cell is at 0-based column 4 on the row it moved to.
    EXPECT_EQ(shrunk.Get(4, c.expected - 1).attr, console::Attr::Of(14, 4)) << "the field";
    EXPECT_EQ(shrunk.cursor().row, c.expected - 1);
    EXPECT_EQ(rig.Text(5, c.expected, 2), "ab");
  }
  EXPECT_EQ(FollowRow(24, 25, 50), 49) << "and back down when it grows";
}

}  // namespace
}  // namespace pelk::toolkit
