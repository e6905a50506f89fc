/*
 * Tests the toolkit's drawing, saved screens, cursor, row modes and key reading against a
 * ToolkitRig. Cells are read back 1-based, and the tests also check which cells were ever written,
 * so a stray write just outside the expected area fails a test. Each test builds its own rig. Key
 * tests script the headless terminal first, then read from it, and check what the terminal was
 * shown apart from the screen itself.
 */
#include "platform/toolkit/toolkit.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/toolkit/test_toolkit.h"

namespace pelk::toolkit {
namespace {

using console::Attr;
using console::Cell;

using Rig = ToolkitRig;

TEST(Toolkit, WriteAtIsOneBasedAndCutAtTheRightEdge) {
  Rig rig;
  rig.tk->WriteAt(1, 1, 14, 4, "Hi");
  EXPECT_EQ(rig.At(1, 1), (Cell{'H', Attr::Of(14, 4)}));
  EXPECT_EQ(rig.At(2, 1), (Cell{'i', Attr::Of(14, 4)}));
  // Nothing is drawn past the text.
  EXPECT_FALSE(rig.Written(3, 1));

  rig.tk->WriteAt(78, 25, 15, 1, "abcdef");
  // Columns 78-80 take "abc"; the rest falls off the edge.
  EXPECT_EQ(rig.Text(78, 25, 3), "abc");

  rig.tk->WriteAt(5, 3, 7, 0, "\xFA\xCD");  // code page 437 bytes pass as they are
  EXPECT_EQ(rig.At(5, 3).ch, 0xFA);
  EXPECT_EQ(rig.At(6, 3).ch, 0xCD);
  // The cursor stays at its default place.
  EXPECT_EQ(rig.console->screen().cursor(), console::Cursor{});  // writing leaves the cursor
}

TEST(Toolkit, CenteredTextStartsWhereTheScreensLayoutsExpect) {
  // Each column follows (79 - length) / 2 + 1: "x" gives 40, 79 characters give 1 and 80 give 1 by
  // truncation toward zero, while 90 give -4 and are held at 1 by the clamp.
  struct Case {
    std::string text;
    int column;
  } cases[] = {
      {" This is a test ", 32},
      {"Dial the number   Search for Next number   Quit", 17},
      {"  Make selection or [ESC] to cancel  ", 22},
      {"x", 40},
      {std::string(79, 'w'), 1},
      {std::string(80, 'w'), 1},
      {std::string(90, 'w'), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Rig rig;
    rig.tk->WriteCentered(12, 14, 4, c.text);
    // Only the first character and its colours are checked.
    EXPECT_EQ(rig.At(c.column, 12), (Cell{static_cast<uint8_t>(c.text[0]), Attr::Of(14, 4)}));
    if (c.column > 1) {
      // The unwritten cell to the left proves the text starts exactly at the expected column.
      EXPECT_FALSE(rig.Written(c.column - 1, 12));
    }
  }
  // Width 61, (60 - 18) / 2 = 21, so 10 + 21 = 31.
  EXPECT_EQ(Toolkit::CenteredColumn(10, 70, 18), 31);  // a title on a box's border
  // (10 - 30) / 2 = -10 puts the start left of x1, so it is held at 10.
  EXPECT_EQ(Toolkit::CenteredColumn(10, 20, 30), 10);
}

TEST(Toolkit, BoxStylesDrawTheirFrameCharacters) {
  struct Case {
    BoxStyle style;
    const char* name;
    uint8_t tl, tr, bl, br, top, side;
  } cases[] = {
      {BoxStyle::kBlank, "blank", ' ', ' ', ' ', ' ', ' ', ' '},
      {BoxStyle::kSingle, "single", 218, 191, 192, 217, 196, 179},
      {BoxStyle::kDouble, "double", 201, 187, 200, 188, 205, 186},
      {BoxStyle::kSingleSidesDoubleTop, "single sides", 213, 184, 212, 190, 205, 179},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    // Columns 3-8 and rows 2-6, with the inside cleared.
    rig.tk->DrawBox(3, 2, 8, 6, 15, 3, c.style, true);
    Attr attr = Attr::Of(15, 3);
    EXPECT_EQ(rig.At(3, 2), (Cell{c.tl, attr}));
    EXPECT_EQ(rig.At(8, 2), (Cell{c.tr, attr}));
    EXPECT_EQ(rig.At(3, 6), (Cell{c.bl, attr}));
    EXPECT_EQ(rig.At(8, 6), (Cell{c.br, attr}));
    EXPECT_EQ(rig.At(5, 2), (Cell{c.top, attr}));
    EXPECT_EQ(rig.At(5, 6), (Cell{c.top, attr}));
    EXPECT_EQ(rig.At(3, 4), (Cell{c.side, attr}));
    EXPECT_EQ(rig.At(8, 4), (Cell{c.side, attr}));
    // The cleared inside takes the frame's colours.
    EXPECT_EQ(rig.At(5, 4), (Cell{' ', attr}));
    // One cell outside each edge stays untouched.
    EXPECT_FALSE(rig.Written(2, 4));
    EXPECT_FALSE(rig.Written(9, 4));
    EXPECT_FALSE(rig.Written(5, 1));
    EXPECT_FALSE(rig.Written(5, 7));
  }
}

TEST(Toolkit, BoxWithoutClearingKeepsItsInside) {
  Rig rig;
  rig.tk->WriteAt(4, 3, 7, 0, "keep");
  rig.tk->DrawBox(2, 2, 10, 4, 0, 7, BoxStyle::kSingle, false);
  EXPECT_EQ(rig.Text(4, 3, 4), "keep");
  EXPECT_EQ(rig.At(4, 3).attr, Attr::Of(7, 0));
  // Without clear, the inside cell next to the frame is never written.
  EXPECT_FALSE(rig.Written(3, 3));
  // x2 lies left of x1, so neither the frame nor the inside is drawn.
  rig.tk->DrawBox(10, 10, 9, 12, 0, 7, BoxStyle::kSingle, true);  // inverted: nothing
  EXPECT_FALSE(rig.Written(9, 10));
  EXPECT_FALSE(rig.Written(10, 10));
}

TEST(Toolkit, FillAndRecolorCoverExactlyTheRectangle) {
  Rig rig;
  rig.tk->WriteAt(1, 5, 7, 0, "ABCDEFGH");
  rig.tk->Recolor(2, 5, 4, 6, 8, 0);
  EXPECT_EQ(rig.At(1, 5), (Cell{'A', Attr::Of(7, 0)}));
  EXPECT_EQ(rig.At(2, 5), (Cell{'B', Attr::Of(8, 0)}));
  EXPECT_EQ(rig.At(4, 5), (Cell{'D', Attr::Of(8, 0)}));
  EXPECT_EQ(rig.At(5, 5), (Cell{'E', Attr::Of(7, 0)}));
  // Row 6 was never written; Recolor keeps its blank and gives it the colours.
  EXPECT_EQ(rig.At(3, 6), (Cell{' ', Attr::Of(8, 0)}));

  rig.tk->Fill(1, 24, 80, 25, 3, 1, 177);
  EXPECT_EQ(rig.At(1, 24), (Cell{177, Attr::Of(3, 1)}));
  EXPECT_EQ(rig.At(80, 25), (Cell{177, Attr::Of(3, 1)}));
  // The row above the filled band stays unwritten.
  EXPECT_FALSE(rig.Written(80, 23));
  rig.tk->Fill(75, 25, 90, 30, 3, 1, 'x');  // the part off the screen is dropped
  EXPECT_EQ(rig.At(80, 25).ch, 'x');
}

TEST(Toolkit, SaveSlotsKeepWholeScreensApart) {
  Rig rig;
  rig.tk->WriteAt(1, 1, 7, 0, "one");
  ASSERT_TRUE(rig.tk->SaveScreen(1));
  rig.tk->WriteAt(1, 1, 7, 0, "two");
  ASSERT_TRUE(rig.tk->SaveScreen(10));
  // Covers every cell, so each restore must bring back the saved text.
  rig.tk->DrawBox(1, 1, 80, 25, 15, 1, BoxStyle::kDouble, true);

  ASSERT_TRUE(rig.tk->RestoreScreen(1));
  EXPECT_EQ(rig.Text(1, 1, 3), "one");
  // Cells nobody ever wrote before the save go back to what they were.
  EXPECT_EQ(rig.At(40, 12), Cell{});
  ASSERT_TRUE(rig.tk->RestoreScreen(10));
  EXPECT_EQ(rig.Text(1, 1, 3), "two");
  ASSERT_TRUE(rig.tk->RestoreScreen(1));  // a restore keeps the copy
  EXPECT_EQ(rig.Text(1, 1, 3), "one");

  ASSERT_TRUE(rig.tk->FreeScreen(1));
  EXPECT_FALSE(rig.tk->SlotUsed(1));
  EXPECT_FALSE(rig.tk->RestoreScreen(1));
  EXPECT_FALSE(rig.tk->FreeScreen(1));
  EXPECT_EQ(rig.Text(1, 1, 3), "one");  // a failed restore changes nothing
  EXPECT_TRUE(rig.tk->SlotUsed(10));

  // Zero, eleven and negative numbers lie outside slots 1-10, and all three calls refuse them.
  for (int bad : {0, 11, -1}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(rig.tk->SaveScreen(bad));
    EXPECT_FALSE(rig.tk->RestoreScreen(bad));
    EXPECT_FALSE(rig.tk->FreeScreen(bad));
  }
}

TEST(Toolkit, RestoreLeavesCellsNeitherCopyWroteToTheTerminal) {
  Rig rig;
  ASSERT_TRUE(rig.tk->SaveScreen(2));
  rig.tk->WriteAt(10, 10, 14, 4, "box");
  ASSERT_TRUE(rig.tk->RestoreScreen(2));
  // The drawn cells are blanked again (and sent), the untouched ones are not
  // painted over whatever the terminal showed before the program started.
  EXPECT_TRUE(rig.Written(10, 10));
  // The cell drawn after the save goes back to the default Cell.
  EXPECT_EQ(rig.At(10, 10), Cell{});
  // Column 13, just after "box" at columns 10-12, was never written before or after.
  EXPECT_FALSE(rig.Written(13, 10));
  EXPECT_FALSE(rig.Written(1, 1));
}

TEST(Toolkit, CursorPlaceShapeAndVisibility) {
  Rig rig;
  rig.tk->GotoXY(20, 12);
  EXPECT_EQ(rig.tk->WhereX(), 20);
  EXPECT_EQ(rig.tk->WhereY(), 12);
  // The screen's cursor keeps the 0-based column.
  EXPECT_EQ(rig.console->screen().cursor().col, 19);
  // Both values lie outside the screen and are clamped to column 80 and row 1.
  rig.tk->GotoXY(200, 0);
  EXPECT_EQ(rig.tk->WhereX(), 80);
  EXPECT_EQ(rig.tk->WhereY(), 1);
  rig.tk->CursorOff();
  EXPECT_FALSE(rig.tk->CursorVisible());
  rig.tk->CursorOn(console::CursorShape::kBlock);
  EXPECT_TRUE(rig.tk->CursorVisible());
  EXPECT_EQ(rig.console->screen().cursor().shape, console::CursorShape::kBlock);
  rig.tk->CursorOn();
  EXPECT_EQ(rig.console->screen().cursor().shape, console::CursorShape::kUnderline);
}

TEST(Toolkit, RowModesFollowTheAdapterAndTheTerminal) {
  // The terminal has 50 rows, but the screen starts with 25.
  Rig tall(50);
  EXPECT_EQ(tall.tk->Rows(), 25);
  EXPECT_TRUE(tall.tk->ColorDisplay());
  EXPECT_TRUE(tall.tk->SetRows(43));
  EXPECT_EQ(tall.tk->Rows(), 43);
  EXPECT_TRUE(tall.tk->SetRows(50));
  // 30 is not an allowed row count, so the screen keeps 50 rows.
  EXPECT_FALSE(tall.tk->SetRows(30));
  EXPECT_EQ(tall.tk->Rows(), 50);
  EXPECT_TRUE(tall.tk->SetRows(25));
  EXPECT_EQ(tall.tk->Rows(), 25);

  Rig short_terminal(25);
  // The terminal is only 25 rows tall.
  EXPECT_FALSE(short_terminal.tk->SetRows(43));
  EXPECT_EQ(short_terminal.tk->Rows(), 25);

  Rig mono(50, /*colors=*/false);
  EXPECT_EQ(mono.tk->Adapter(), console::Adapter::kMonochrome);
  EXPECT_FALSE(mono.tk->ColorDisplay());
  // The monochrome adapter cannot show 50 rows.
  EXPECT_FALSE(mono.tk->SetRows(50));
}

TEST(Toolkit, ReadKeyRunsTheIdleProcedureAndShowsTheScreen) {
  Rig rig;
  // A one-second pause, then an extended key that ReadKey reports as kF3, then 'q'.
  rig.script->Wait(std::chrono::milliseconds(1000)).Key(0x3D, 0).Type("q");
  int idle = 0;
  rig.tk->SetIdle([&] {
    ++idle;
    rig.tk->WriteAt(71, 3, 3, 1, "clock");
  });
  rig.tk->WriteAt(1, 1, 7, 0, "x");
  EXPECT_EQ(rig.tk->ReadKey(), kF3);
  // The idle procedure keeps running throughout the pause.
  EXPECT_GE(idle, 10);
  // 0-based (70, 2) is 1-based (71, 3), where the idle procedure wrote.
  EXPECT_EQ(rig.script->Shown().Get(70, 2).ch, 'c');  // idle drawing reaches the terminal
  EXPECT_EQ(rig.script->Shown().Get(0, 0).ch, 'x');
  // nullptr empties the idle function, which removes it.
  rig.tk->SetIdle(nullptr);
  EXPECT_EQ(rig.tk->ReadKey(), 'q');
}

TEST(Toolkit, KeyPressedDoesNotWaitAndKeepsTheKey) {
  Rig rig;
  Click(*rig.script, console::MouseButton::kLeft, 6, 6).Type("z");
  EXPECT_TRUE(rig.tk->KeyPressed());  // the press is taken, the release is the key
  // The kept key answers again without reading any further event.
  EXPECT_TRUE(rig.tk->KeyPressed());
  EXPECT_EQ(rig.tk->ReadKey(), kLeftClick);
  EXPECT_EQ(rig.tk->LastClick(), (MousePoint{6, 6}));
  EXPECT_TRUE(rig.tk->KeyPressed());
  EXPECT_EQ(rig.tk->ReadKey(), 'z');
}

TEST(Toolkit, DateAndTimeTextsComeFromTheClock) {
  Rig rig;
  // A fixed clock makes both texts predictable.
  rig.tk->SetClock([] { return LocalTime{{2026, 12, 12}, {13, 5, 9}}; });
  EXPECT_EQ(rig.tk->DateText(), "Saturday December 12, 2026");
  // 13:05:09 is shown on a 12-hour clock, with a blank before the single-digit hour.
  EXPECT_EQ(rig.tk->TimeText(), " 1:05:09 p.m.");
}

TEST(Toolkit, PresentShowsTheScreenWithoutAKey) {
  Rig rig;
  // 13 characters start at column (79 - 13) / 2 + 1 = 34 with a blank, so 'P' stands at column 35,
  // which is 0-based 34 on the shown screen.
  rig.tk->WriteCentered(25, 14, 4, " PLEASE WAIT ");
  // Drawing alone has not reached the terminal yet.
  EXPECT_NE(rig.script->Shown().Get(34, 24).ch, 'P');
  rig.tk->Present();
  EXPECT_EQ(rig.script->Shown().Get(34, 24), (Cell{'P', Attr::Of(14, 4)}));
}

TEST(Toolkit, WarningBeepRingsTheBell) {
  Rig rig;
  rig.tk->WarningBeep();
  // One call rings the bell once.
  EXPECT_EQ(rig.script->Beeps(), 1);
}

}  // namespace
}  // namespace pelk::toolkit
