/*
 * Table-driven tests of ReadLine on a headless console. Each case queues its keys and mouse events
 * on the rig's script first, because ReadLine keeps reading until an ending key. It then runs the
 * field and checks the edited text, the key returned, the drawn cells or the cursor. The helpers
 * below push one key with its scan code and character and return the backend, so calls chain.
 */
#include "screen/read_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/console/headless.h"
#include "platform/toolkit/key_codes.h"
#include "platform/toolkit/test_toolkit.h"
#include "platform/toolkit/toolkit.h"

namespace pelk::screen {
namespace {

namespace tkc = toolkit;
using console::HeadlessBackend;
using Kind = console::MouseEvent::Kind;

using Rig = toolkit::ToolkitRig;

using Script = std::function<void(HeadlessBackend&)>;

using toolkit::Ext;
HeadlessBackend& Enter(HeadlessBackend& s) { return s.Key(0x1C, 13); }
HeadlessBackend& Esc(HeadlessBackend& s) { return s.Key(0x01, 27); }
HeadlessBackend& Backspace(HeadlessBackend& s) { return s.Key(0x0E, 8); }

// Readable stand-ins for the field's three code page characters.
std::string Cells(std::string text) {
  // Maps the three code page marks to '.', '<' and '>' so expected cells can be written as plain
  // text.
  for (char& ch : text) {
    if (ch == kFillChar) ch = '.';
    if (ch == kScrolledLeft) ch = '<';
    if (ch == kMoreRight) ch = '>';
  }
  return text;
}

// With maximum 5 the cursor stops at 5, so in overwrite mode "abcde" leaves it on 'e' and 'f'
// replaces it, giving "abcdf". In insert mode at the maximum, 'X' goes in at 1, and the text, now
// 6 long, is cut back to 5, which drops 'e'.
TEST(ReadLine, EditingKeys) {
  struct Case {
    const char* name;
    const char* start;
    int max;
    Script keys;
    const char* want;
  } cases[] = {
      {"typing appends", "", 20, [](auto& s) { Enter(s.Type("abc")); }, "abc"},
      {"overwrite replaces under the cursor", "abcd", 20,
       [](auto& s) { Enter(Ext(s, tkc::kHome).Type("XY")); }, "XYcd"},
      {"insert pushes the rest right", "abcd", 20,
       [](auto& s) { Enter(Ext(Ext(s, tkc::kHome), tkc::kIns).Type("XY")); }, "XYabcd"},
      {"six typed into five in overwrite keep four and the sixth", "", 5,
       [](auto& s) { Enter(s.Type("abcdef")); }, "abcdf"},
      {"insert at the maximum drops the last character", "abcde", 5,
       [](auto& s) { Enter(Ext(Ext(s, tkc::kHome), tkc::kIns).Type("X")); }, "Xabcd"},
      {"backspace removes before the cursor", "abcd", 20,
       [](auto& s) { Enter(Backspace(Ext(s, tkc::kLeft))); }, "abd"},
      {"backspace at the start does nothing", "ab", 20,
       [](auto& s) { Enter(Backspace(Ext(s, tkc::kHome))); }, "ab"},
      {"del removes under the cursor", "abcd", 20,
       [](auto& s) { Enter(Ext(Ext(s, tkc::kHome), tkc::kDel)); }, "bcd"},
      {"del after the text does nothing", "abcd", 20,
       [](auto& s) { Enter(Ext(s, tkc::kDel)); }, "abcd"},
      {"right stops at the end of the text", "ab", 20,
       [](auto& s) { Enter(Ext(Ext(Ext(s, tkc::kHome), tkc::kRight), tkc::kRight).Type("Z")); },
       "abZ"},
      {"right and left of the mouse move too", "abc", 20,
       [](auto& s) {
         // The field takes this move as a move right: after Home the cursor goes from 1 to 2, so Z
         // overwrites b and the text becomes aZc.
         Ext(s, tkc::kHome).Mouse({Kind::kMove, console::MouseButton::kNone, 45, 12});
         Enter(s.Type("Z"));
       },
       "aZc"},
      {"function keys and tab are ignored", "ab", 20,
       [](auto& s) { Enter(Ext(Ext(s, tkc::kF1), tkc::kUp).Key(0x0F, 9)); }, "ab"},
      {"an Alt letter between 136 and 186 is a character", "", 20,
       [](auto& s) { Enter(Ext(s, tkc::AltLetter('Q'))); }, "\x90"},
      {"Esc keeps what was typed", "to", 20, [](auto& s) { Esc(s.Type("m")); }, "tom"},
      {"F10 ends", "", 20, [](auto& s) { Ext(s.Type("x"), tkc::kF10); }, "x"},
      {"a longer start is cut to the maximum", "abcdefgh", 5, [](auto& s) { Enter(s); },
       "abcde"},
  };
  // Each case gets its own rig and script; the field at (12, 23) is 60 wide, so no case scrolls.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    c.keys(*rig.script);
    std::string text = c.start;
    ReadLine(*rig.tk, 12, 23, 60, c.max, 15, 1, text);
    EXPECT_EQ(text, c.want);
    // The script must be used up: ReadLine read every queued event, and none was left after the
    // ending key.
    EXPECT_TRUE(rig.script->ScriptDone());
  }
}

TEST(ReadLine, EndingKeyIsReturned) {
  struct Case {
    Script keys;
    int want;
  } cases[] = {
      {[](auto& s) { Enter(s); }, tkc::kEnter},
      {[](auto& s) { Esc(s); }, tkc::kEsc},
      {[](auto& s) { Ext(s, tkc::kF10); }, tkc::kF10},
      {[](auto& s) {
         // A press and a release on the same cell make the left click that ends the field.
         s.Mouse({Kind::kPress, console::MouseButton::kLeft, 3, 3})
             .Mouse({Kind::kRelease, console::MouseButton::kLeft, 3, 3});
       },
       tkc::kLeftClick},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    Rig rig;
    c.keys(*rig.script);
    std::string text;
    EXPECT_EQ(ReadLine(*rig.tk, 1, 1, 10, 10, 7, 0, text), c.want);
  }
}

// The window of a field of width 6 shows 5 text cells and a mark column.
TEST(ReadLine, ScrollingMarksAndCursor) {
  // Trace of "cursor past the window": a text of 8 gives cursor 9, so the first shown position is
  // 9 - 5 + 1 = 5. The five cells show e to h and a fill, '<' replaces e, and the cursor sits at
  // field column 9 - 5 + 1 = 5. With maximum 8 the cursor is held at 8, so the window starts at 4
  // and shows d to h with '<' in place of d.
  struct Case {
    const char* name;
    const char* start;
    Script keys;
    const char* cells;
    int cursor_col;
    int max = 20;
  } cases[] = {
      {"short text shows the fill", "ab", [](auto&) {}, "ab....", 3},
      {"text beyond the window shows the right mark", "abcdefgh",
       [](auto& s) { Ext(s, tkc::kHome); }, "abcde>", 1},
      {"cursor past the window scrolls with the left mark", "abcdefgh", [](auto&) {},
       "<fgh..", 5},
      {"scrolled in the middle shows both marks", "abcdefgh",
       [](auto& s) { Ext(Ext(Ext(s, tkc::kLeft), tkc::kLeft), tkc::kLeft); }, "<cdef>", 5},
      // A full field keeps the cursor on its last character, which stays in view.
      {"a full field shows its last character under the cursor", "abcdefgh", [](auto&) {},
       "<efgh.", 5, 8},
      {"typing on in a full field replaces the last character", "abcdefgh",
       [](auto& s) { s.Type("XY"); }, "<efgY.", 5, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    c.keys(*rig.script);
    Enter(*rig.script);
    std::string text = c.start;
    ReadLine(*rig.tk, 10, 5, 6, c.max, 15, 1, text);
    EXPECT_EQ(Cells(rig.Text(10, 5, 6)), c.cells);
    EXPECT_EQ(rig.tk->WhereX(), 10 + c.cursor_col - 1);
  }
}

// Ins turns insert mode on, and the field draws the block cursor when it redraws before reading
// Enter; ReadLine leaves that shape in place when it returns.
TEST(ReadLine, CursorShapeFollowsTheMode) {
  Rig rig;
  Ext(*rig.script, tkc::kIns);
  Enter(*rig.script);
  std::string text;
  ReadLine(*rig.tk, 1, 1, 10, 10, 7, 0, text);
  EXPECT_EQ(rig.console->screen().cursor().shape, console::CursorShape::kBlock);
}

}  // namespace
}  // namespace pelk::screen
