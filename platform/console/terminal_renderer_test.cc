/*
 * Drives TerminalRenderer with FakeCodes, whose readable tags make each expected string spell out
 * the moves, pens, characters and cursor changes sent. Most tests render one renderer several
 * times, so the expectations also show what it remembers between calls: the cells shown, the pen,
 * the cursor's place, visibility and shape, and what Invalidate forgets. HiddenCursorScreen keeps
 * cursor moves out of expectations about cells, and the local Render collects one frame's bytes at
 * a time.
 */
#include "platform/console/terminal_renderer.h"

#include <gtest/gtest.h>

namespace pelk::console {
namespace {

// Readable stand-ins for escape sequences, so an expectation shows what the
// terminal is told: "<5,3>" moves, "<fg4 bg1>" colours, "<bold>" ...
class FakeCodes : public TerminalCodes {
 public:
  // With shapes false, ShapeCursor returns an empty string, as for a terminal that cannot shape
  // its cursor.
  explicit FakeCodes(int colors = 16, bool shapes = true) : colors_(colors), shapes_(shapes) {}
  int Colors() const override { return colors_; }
  std::string MoveTo(int col, int row) const override {
    return "<" + std::to_string(col) + "," + std::to_string(row) + ">";
  }
  std::string Normal() const override { return "<n>"; }
  std::string Bold() const override { return "<bold>"; }
  std::string Underline() const override { return "<ul>"; }
  std::string Reverse() const override { return "<rev>"; }
  std::string Foreground(int ansi) const override { return "<fg" + std::to_string(ansi) + ">"; }
  std::string Background(int ansi) const override { return "<bg" + std::to_string(ansi) + ">"; }
  std::string ShowCursor(bool visible) const override { return visible ? "<cursor>" : "<nocursor>"; }
  std::string ShapeCursor(CursorShape shape) const override {
    if (!shapes_) return "";
    return shape == CursorShape::kUnderline ? "<underline>" : "<block>";
  }

 private:
  int colors_;
  bool shapes_;
};

// Columns first: the clipping test's Size{40, 20} drops column 79 by cols and row 24 by rows.
constexpr Size kTerminal{80, 25};

// A fresh string per call, so each expectation holds one frame's bytes and nothing from earlier
// frames.
std::string Render(TerminalRenderer& renderer, const Screen& screen, Size terminal = kTerminal) {
  std::string out;
  renderer.Render(screen, terminal, &out);
  return out;
}

// A hidden cursor adds only "<nocursor>" on the first frame and nothing afterwards, since
// cursor_visible_ then already matches.
Screen HiddenCursorScreen() {
  Screen screen;
  screen.cursor().visible = false;
  return screen;
}

TEST(TerminalRenderer, SendsOnlyWrittenCellsThatChanged) {
  FakeCodes codes;
  TerminalRenderer renderer(codes);
  Screen screen = HiddenCursorScreen();
  Attr white_on_blue = Attr::Of(15, 1);
  screen.Put(10, 2, Cell{'H', white_on_blue});
  screen.Put(11, 2, Cell{'i', white_on_blue});
  screen.Put(0, 24, Cell{'!', white_on_blue});
  // Foreground 15 maps to AnsiColor(7) + 8 = 15 and background 1 to AnsiColor(1) = 4. 'i' needs no
  // move because writing 'H' left col_ at 11; the jump to (0,24) needs one but no new pen.
  EXPECT_EQ(Render(renderer, screen), "<10,2><n><fg15><bg4>Hi<0,24>!<nocursor>");

  // Nothing changed: nothing is sent, not even the cursor.
  EXPECT_EQ(Render(renderer, screen), "");

  // One cell changes: only it is sent, in the pen the terminal still has.
  screen.Put(11, 2, Cell{'o', white_on_blue});
  // No attribute codes because pen_ still holds white_on_blue; a move because col_ is 1, after the
  // '!'.
  EXPECT_EQ(Render(renderer, screen), "<11,2>o");

  // Writing the same contents again is no change either.
  screen.Put(10, 2, Cell{'H', white_on_blue});
  // shown_ already holds an equal written cell there, so Render skips it.
  EXPECT_EQ(Render(renderer, screen), "");
}

TEST(TerminalRenderer, NeverPaintsCellsNoOneWrote) {
  FakeCodes codes;
  TerminalRenderer renderer(codes);
  Screen screen = HiddenCursorScreen();
  screen.Put(40, 12, Cell{'X', Attr(0x07)});
  std::string out = Render(renderer, screen);
  EXPECT_EQ(out, "<40,12><n><fg7><bg0>X<nocursor>");
  // After the terminal is forgotten (a child ran), still only that cell.
  renderer.Invalidate();
  // Invalidate empties shown_ and forgets the pen and cursor visibility, so even the pen and
  // "<nocursor>" are sent again.
  EXPECT_EQ(Render(renderer, screen), out);
}

TEST(TerminalRenderer, ClipsToTheTerminal) {
  FakeCodes codes;
  TerminalRenderer renderer(codes);
  Screen screen = HiddenCursorScreen();
  screen.Put(79, 0, Cell{'a', Attr(0x07)});
  screen.Put(0, 24, Cell{'b', Attr(0x07)});
  screen.Put(5, 5, Cell{'c', Attr(0x07)});
  // Column 79 and row 24 lie outside the 40 by 20 loop bounds, so only 'c' is sent.
  EXPECT_EQ(Render(renderer, screen, Size{40, 20}), "<5,5><n><fg7><bg0>c<nocursor>");
}

TEST(TerminalRenderer, CodePage437BecomesUtf8) {
  FakeCodes codes;
  TerminalRenderer renderer(codes);
  Screen screen = HiddenCursorScreen();
  const uint8_t bytes[] = {0xC9, 0xCD, 0xBB, 0xB0, 0xFA, 0x18, 0x00, 0x82};
  for (int i = 0; i < 8; ++i) screen.Put(i, 0, Cell{bytes[i], Attr(0x07)});
  EXPECT_EQ(Render(renderer, screen),
            "<0,0><n><fg7><bg0>\u2554\u2550\u2557\u2591\u00B7\u2191 \u00E9<nocursor>");
}

struct ColorCase {
  const char* what;
  int colors;
  Attr attr;
  const char* codes;
};

// Traces: 8-colour yellow on red has fg 14, whose bit 8 gives bold and 14 & 7 = 6 gives AnsiColor
// 3, while bg 4 gives 1; 8-colour bg 9 loses bit 8 and gives AnsiColor(1) = 4; mono 0x70 has bg 7
// above fg 0, hence reverse; mono 0x01 is fg 1 on bg 0, hence underline only.
TEST(TerminalRenderer, DosColoursOnEachKindOfTerminal) {
  const ColorCase cases[] = {
      {"cyan on blue, 16 colours", 16, Attr::Of(3, 1), "<n><fg6><bg4>"},
      {"yellow on red, 16 colours", 16, Attr::Of(14, 4), "<n><fg11><bg1>"},
      {"dark grey on light grey", 256, Attr::Of(8, 7), "<n><fg8><bg7>"},
      {"bright background, 16 colours", 16, Attr::Of(0, 9), "<n><fg0><bg12>"},
      {"yellow on red, 8 colours: bold brown", 8, Attr::Of(14, 4), "<n><bold><fg3><bg1>"},
      {"white on black, 8 colours", 8, Attr::Of(15, 0), "<n><bold><fg7><bg0>"},
      {"bright background, 8 colours", 8, Attr::Of(0, 9), "<n><fg0><bg4>"},
      {"mono: black on light grey is reverse", 0, Attr(0x70), "<n><rev>"},
      {"mono: light grey on black is plain", 0, Attr(0x07), "<n>"},
      {"mono: white on black is bold", 0, Attr(0x0F), "<n><bold>"},
      {"mono: blue on black underlines", 0, Attr(0x01), "<n><ul>"},
  };
  for (const ColorCase& c : cases) {
    SCOPED_TRACE(c.what);
    FakeCodes codes(c.colors);
    // AttrCodes reads only the codes, so a throwaway renderer per case is enough.
    EXPECT_EQ(TerminalRenderer(codes).AttrCodes(c.attr), c.codes);
  }
}

TEST(TerminalRenderer, CursorPlaceShapeAndVisibility) {
  FakeCodes codes;
  TerminalRenderer renderer(codes);
  Screen screen;
  screen.cursor() = Cursor{5, 7, CursorShape::kUnderline, true};
  // Everything is unknown at first: col_ is -1 so a move, and both optionals are unset so
  // visibility and shape are sent.
  EXPECT_EQ(Render(renderer, screen), "<5,7><cursor><underline>");
  screen.cursor().shape = CursorShape::kBlock;
  // Place and visibility are unchanged; only the shape differs.
  EXPECT_EQ(Render(renderer, screen), "<block>");
  screen.cursor().visible = false;
  // While hidden no move and no shape is sent; cursor_shape_ keeps kBlock.
  EXPECT_EQ(Render(renderer, screen), "<nocursor>");
  // After a cell is written the cursor goes back where the program wants it.
  screen.cursor().visible = true;
  screen.Put(0, 0, Cell{'x', Attr(0x07)});
  // Writing 'x' leaves col_ at 1, so the cursor is moved back to (5,7); the block shape is still
  // known and not resent.
  EXPECT_EQ(Render(renderer, screen), "<0,0><n><fg7><bg0>x<5,7><cursor>");
}

TEST(TerminalRenderer, NoShapeSequenceWhereTheTerminalHasNone) {
  FakeCodes codes(16, /*shapes=*/false);
  TerminalRenderer renderer(codes);
  Screen screen;
  screen.cursor() = Cursor{0, 0, CursorShape::kBlock, true};
  // ShapeCursor gives "", which adds nothing, though cursor_shape_ still records kBlock.
  EXPECT_EQ(Render(renderer, screen), "<0,0><cursor>");
}

TEST(TerminalRenderer, BottomRightCellSkippedWhereItWouldScroll) {
  struct ScrollingCodes : FakeCodes {
    // RenderCell returns before shown_.Put for (79,24), so that cell stays unshown and is skipped
    // again on every frame.
    bool LastCellScrolls() const override { return true; }
  } codes;
  TerminalRenderer renderer(codes);
  Screen screen = HiddenCursorScreen();
  screen.Put(78, 24, Cell{'a', Attr(0x07)});
  screen.Put(79, 24, Cell{'b', Attr(0x07)});
  EXPECT_EQ(Render(renderer, screen), "<78,24><n><fg7><bg0>a<nocursor>");
}

}  // namespace
}  // namespace pelk::console
