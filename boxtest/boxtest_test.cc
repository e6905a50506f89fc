/*
 * Checks RunBoxtest on the scripted toolkit rig. It draws only the box and its text over a full
 * screen, keeps the cursor and every other cell as they were, writes no cell outside the box, and
 * returns after exactly one key or mouse event. Each test queues its input on the headless script
 * before the call, since RunBoxtest waits in ReadKey.
 */
#include "boxtest/boxtest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/toolkit/test_toolkit.h"

namespace pelk::boxtest {
namespace {

using console::Attr;
using console::Cell;
using console::HeadlessBackend;
using console::MouseButton;
using Kind = console::MouseEvent::Kind;

struct Rig : toolkit::ToolkitRig {
  // A screen full of text in mixed colours, the cursor somewhere.
  void FillWithText() {
    // Rows and columns here are 1-based, while Screen::Get and Written take 0-based ones;
    // foreground row % 16 and background (row / 3) % 8 make the colours change from row to row.
    for (int row = 1; row <= 25; ++row) {
      std::string line;
      for (int col = 1; col <= 80; ++col) line += static_cast<char>('A' + (row + col) % 26);
      tk->WriteAt(1, row, row % 16, (row / 3) % 8, line);
    }
    tk->GotoXY(7, 23);
  }
};

// The bounds are inclusive, so the frame counts as inside: columns 20 to 60, rows 10 to 14.
bool InBox(int col, int row) {
  return col >= kBoxLeft && col <= kBoxRight && row >= kBoxTop && row <= kBoxBottom;
}

TEST(Boxtest, DrawsOnlyTheBoxAndTheTextOverAFullScreen) {
  Rig rig;
  rig.FillWithText();
  console::Screen before = rig.console->screen();
  rig.script->Type("x");
  EXPECT_EQ(RunBoxtest(*rig.tk), 0);

  Attr box = Attr::Of(15, 3);
  Attr text = Attr::Of(14, 4);
  EXPECT_EQ(rig.At(20, 10), (Cell{201, box}));
  EXPECT_EQ(rig.At(60, 10), (Cell{187, box}));
  EXPECT_EQ(rig.At(20, 14), (Cell{200, box}));
  EXPECT_EQ(rig.At(60, 14), (Cell{188, box}));
  for (int col = 21; col <= 59; ++col) {
    EXPECT_EQ(rig.At(col, 10), (Cell{205, box})) << col;
    EXPECT_EQ(rig.At(col, 14), (Cell{205, box})) << col;
  }
  for (int row = 11; row <= 13; ++row) {
    EXPECT_EQ(rig.At(20, row), (Cell{186, box})) << row;
    EXPECT_EQ(rig.At(60, row), (Cell{186, box})) << row;
    for (int col = 21; col <= 59; ++col) {
      // kText is 16 characters, so the text covers columns 32 to 47 of row 12, and the interior
      // check skips those cells.
      bool in_text = row == 12 && col >= 32 && col < 32 + static_cast<int>(kText.size());
      if (in_text) continue;
      EXPECT_EQ(rig.At(col, row), (Cell{' ', box})) << col << "," << row;
    }
  }
  for (size_t i = 0; i < kText.size(); ++i) {
    EXPECT_EQ(rig.At(32 + static_cast<int>(i), 12), (Cell{static_cast<uint8_t>(kText[i]), text}));
  }
  // ASSERT stops at the first changed cell rather than reporting hundreds of them.
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      if (InBox(col, row)) continue;
      ASSERT_EQ(rig.At(col, row), before.Get(col - 1, row - 1)) << col << "," << row;
    }
  }
  EXPECT_EQ(rig.console->screen().cursor(), before.cursor());
  // What the terminal was last shown while waiting is the box.
  EXPECT_EQ(rig.script->Shown().Get(31, 11).ch, ' ');
  EXPECT_EQ(rig.script->Shown().Get(31, 11).attr, text);
}

TEST(Boxtest, LeavesCellsItNeverDrewToTheTerminal) {
  Rig rig;
  rig.script->Type("x");
  EXPECT_EQ(RunBoxtest(*rig.tk), 0);
  const console::Screen& screen = rig.console->screen();
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      // Nothing is filled first, so Written is true exactly for the box's cells; the text lies
      // inside the box and adds no others.
      ASSERT_EQ(screen.Written(col - 1, row - 1), InBox(col, row)) << col << "," << row;
    }
  }
}

TEST(Boxtest, EndsOnOneKeyOrMouseEvent) {
  struct Case {
    const char* name;
    std::function<void(HeadlessBackend&)> input;
  } cases[] = {
      {"a character key", [](auto& s) { s.Type("q"); }},
      {"an extended key", [](auto& s) { s.Key(0x3B, 0); }},
      {"Esc", [](auto& s) { s.Key(0x01, 27); }},
      {"a left click", [](auto& s) { toolkit::Click(s, MouseButton::kLeft, 6, 6); }},
      {"a right click", [](auto& s) { toolkit::Click(s, MouseButton::kRight, 6, 6); }},
      {"moving the mouse", [](auto& s) { s.Mouse({Kind::kMove, MouseButton::kNone, 2, 2}); }},
      {"the wheel", [](auto& s) { s.Mouse({Kind::kWheelDown, MouseButton::kNone, 2, 2}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.script->Wait(std::chrono::milliseconds(300));
    c.input(*rig.script);
    // This is queued behind the event; if RunBoxtest takes only that one event, the next ReadKey
    // returns the first character here, 'l'.
    rig.script->Type("left over");
    EXPECT_EQ(RunBoxtest(*rig.tk), 0);
    // Exactly one event was taken.
    EXPECT_EQ(rig.tk->ReadKey(), 'l');
  }
}

}  // namespace
}  // namespace pelk::boxtest
