/*
 * Tests how KeyReader turns console key words and mouse events into the program's integer key
 * codes. A typed character passes through as its own code. A word whose second byte is 0 or 0xE0
 * becomes 128 plus its first byte, so F1 (0x3B) gives 187 and Up (0x48) gives 200. Mouse buttons
 * produce a code only on release, and the reader remembers where that release happened. Pointer
 * moves become direction codes, measured from the last cell the pointer was seen in. Every call is
 * given an 80 by 25 screen.
 */
#include "platform/toolkit/key_reader.h"

#include <gtest/gtest.h>

#include "platform/toolkit/key_codes.h"

namespace pelk::toolkit {
namespace {

using console::KeyWord;
using console::MouseButton;
using console::MouseEvent;
using Kind = console::MouseEvent::Kind;

TEST(KeyReader, KeyWordsBecomeCharactersOrExtendedCodes) {
  struct Case {
    const char* name;
    KeyWord key;
    // The code Translate is expected to return for the key word.
    int code;
  } cases[] = {
      {"a", KeyWord::Of(0x1E, 'a'), 'a'},
      {"Enter", KeyWord::Of(0x1C, 13), kEnter},
      {"Ctrl-Enter", KeyWord::Of(0x1C, 10), kCtrlEnter},
      {"Esc", KeyWord::Of(0x01, 27), kEsc},
      {"F1", KeyWord::Of(0x3B, 0), 187},
      {"F10", KeyWord::Of(0x44, 0), 196},
      {"Alt-F1", KeyWord::Of(0x68, 0), 232},
      {"Alt-F10", KeyWord::Of(0x71, 0), 241},
      {"Up", KeyWord::Of(0x48, 0), 200},
      {"grey Up", KeyWord::Of(0x48, 0xE0), 200},
      {"Down", KeyWord::Of(0x50, 0), 208},
      {"Left", KeyWord::Of(0x4B, 0), 203},
      {"Right", KeyWord::Of(0x4D, 0), 205},
      {"PgUp", KeyWord::Of(0x49, 0), 201},
      {"PgDn", KeyWord::Of(0x51, 0), 209},
      {"Home", KeyWord::Of(0x47, 0), 199},
      {"End", KeyWord::Of(0x4F, 0), 207},
      {"Del", KeyWord::Of(0x53, 0), 211},
      {"Alt-P", KeyWord::Of(0x19, 0), AltLetter('p')},
      {"Alt-X", KeyWord::Of(0x2D, 0), 128 + 0x2D},
      {"typed 224", KeyWord::Of(0, 0xE0), 224},
      {"typed 130", KeyWord::Of(0, 130), 130},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh reader for each case, so no remembered pointer place or click carries over from the
    // case before.
    KeyReader reader;
    EXPECT_EQ(reader.Translate(c.key, 80, 25), c.code);
  }
  KeyReader reader;
  // TranslateInput also reports whether the code came from a typed character. This is how a typed
  // 130 is told apart from an extended key that has the same number: 130 and 'a' are flagged,
  // while Left and the wheel are not.
  EXPECT_EQ(reader.TranslateInput(KeyWord::Of(0, 130), 80, 25), (KeyInput{130, true}));
  EXPECT_EQ(reader.TranslateInput(KeyWord::Of(0x1E, 'a'), 80, 25), (KeyInput{'a', true}));
  EXPECT_EQ(reader.TranslateInput(KeyWord::Of(0x4B, 0), 80, 25), (KeyInput{kLeft, false}));
  EXPECT_EQ(reader.TranslateInput(MouseEvent{MouseEvent::Kind::kWheelUp}, 80, 25),
            (KeyInput{kMouseUp, false}));
  EXPECT_EQ(kF1, 187);
  EXPECT_EQ(kF10, 196);
  // The Alt function keys run on from 232 for Alt-F1, so Alt-F10 is 232 + 9 = 241.
  EXPECT_EQ(AltFunctionKey(10), 241);
  EXPECT_EQ(AltLetter('A'), 128 + 0x1E);
  EXPECT_EQ(AltLetter('z'), 128 + 0x2C);
  // Letters of either case map to 128 plus the first byte of their Alt key word, as with 'A' at
  // 0x1E and 'z' at 0x2C. A digit gives 0.
  EXPECT_EQ(AltLetter('1'), 0);
}

// Builds a mouse event from 0-based cell coordinates. The reader's remembered place is 1-based, so
// (9,4) is recorded as (10,5).
MouseEvent At(Kind kind, int col, int row, MouseButton button = MouseButton::kNone) {
  return MouseEvent{kind, button, col, row};
}

TEST(KeyReader, ButtonsClickOnReleaseAndRememberThePlace) {
  KeyReader reader;
  // A press alone yields no code; the click code comes with the release.
  EXPECT_EQ(reader.Translate(At(Kind::kPress, 9, 4, MouseButton::kLeft), 80, 25), std::nullopt);
  EXPECT_EQ(reader.Translate(At(Kind::kRelease, 9, 4, MouseButton::kLeft), 80, 25), kLeftClick);
  EXPECT_EQ(reader.last_click(), (MousePoint{10, 5}));
  EXPECT_EQ(reader.Translate(At(Kind::kPress, 0, 0, MouseButton::kRight), 80, 25), std::nullopt);
  // Terminals that cannot tell which button went up report none.
  EXPECT_EQ(reader.Translate(At(Kind::kRelease, 0, 0), 80, 25), kRightClick);
  // The middle button produces no code on press or on release.
  EXPECT_EQ(reader.Translate(At(Kind::kPress, 0, 0, MouseButton::kMiddle), 80, 25), std::nullopt);
  EXPECT_EQ(reader.Translate(At(Kind::kRelease, 0, 0, MouseButton::kMiddle), 80, 25),
            std::nullopt);
}

TEST(KeyReader, MovementIsMeasuredFromThePointersLastPlace) {
  KeyReader reader;
  struct Step {
    MouseEvent event;
    std::optional<int> code;
  } steps[] = {
      // Before any report the pointer counts as being in the middle (40,12).
      {At(Kind::kMove, 39, 2), kMouseUp},      // to (40,3)
      {At(Kind::kMove, 39, 3), kMouseDown},    // a row down from (40,3)
      {At(Kind::kMove, 40, 3), kMouseRight},
      {At(Kind::kMove, 38, 3), kMouseLeft},
      {At(Kind::kMove, 38, 3), std::nullopt},  // same cell
      {At(Kind::kMove, 39, 7), kMouseDown},    // mostly down
      {At(Kind::kMove, 30, 8), kMouseLeft},    // mostly left
      {At(Kind::kWheelUp, 0, 0), kMouseUp},
      {At(Kind::kWheelDown, 0, 0), kMouseDown},
  };
  int i = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(i++);
    // Each move is measured from the cell of the step before. The step to (39,7) lands on 1-based
    // (40,8), four rows down and one column right of (39,4), so the larger vertical distance gives
    // Down. The step to (30,8) lands on (31,9), nine columns left and one row down of (40,8), so
    // it gives Left. Wheel events ignore their position.
    EXPECT_EQ(reader.Translate(s.event, 80, 25), s.code);
  }
  // A resize is not a key and yields no code.
  EXPECT_EQ(reader.Translate(console::ResizeEvent{100, 40}, 80, 25), std::nullopt);
}

}  // namespace
}  // namespace pelk::toolkit
