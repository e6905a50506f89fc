/*
 * Tests the selection line in two parts. The first checks how ParseSelection splits a pattern into
 * choices and where it puts the first highlight. The second checks how SelectionLine, drawn
 * through a ToolkitRig over a scripted headless terminal, answers keys and mouse clicks. Each case
 * scripts its input before the call. It then checks that the script was used up, what was drawn on
 * the three rows and which row carries the highlight colours.
 */
#include "platform/toolkit/selection_line.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/toolkit/test_toolkit.h"

namespace pelk::toolkit {
namespace {

using console::Attr;
using console::HeadlessBackend;
using console::MouseButton;

// Underscores become blanks inside a choice, a single space separates choices, and '^' marks the
// choice highlighted first; each of the three choices here is 16 cells wide once parsed.
constexpr std::string_view kTransfer = "^_Send_a_file____ _Receive_a_file_ _Return_to_Pelk_";

TEST(SelectionLine, ParsesChoicesBlanksAndTheFirstMark) {
  SelectionChoices choices = ParseSelection(kTransfer);
  ASSERT_EQ(choices.texts.size(), 3u);
  EXPECT_EQ(choices.texts[0], " Send a file    ");
  EXPECT_EQ(choices.texts[1], " Receive a file ");
  EXPECT_EQ(choices.texts[2], " Return to Pelk ");
  EXPECT_EQ(choices.first, 0);
  // The mark may stand on any choice, here the second, index 1.
  EXPECT_EQ(ParseSelection("One ^Two Three").first, 1);
  // Two spaces in a row give no empty choice between them.
  EXPECT_EQ(ParseSelection("One  Two").texts.size(), 2u);
  EXPECT_TRUE(ParseSelection("").texts.empty());
}

TEST(SelectionLine, KeysMoveTakeAndLeave) {
  struct Case {
    const char* name;
    std::function<void(HeadlessBackend&)> keys;
    // The index SelectionLine must return, or -1 when it takes none.
    int choice;
  } cases[] = {
      {"Enter takes the first", [](auto& s) { s.Key(0x1C, 13); }, 0},
      {"Tab and Space go on", [](auto& s) { s.Key(0x0F, 9).Type(" ").Key(0x1C, 13); }, 2},
      {"Right wraps round", [](auto& s) { Ext(Ext(Ext(s, kRight), kDown), kRight).Key(0x1C, 13); },
       0},
      {"Left and Shift-Tab go back",
       [](auto& s) { Ext(Ext(s, kLeft), kShiftTab).Key(0x1C, 13); }, 1},
      {"Up goes back", [](auto& s) { Ext(s, kUp).Key(0x1C, 13); }, 2},
      {"Esc takes none", [](auto& s) { Ext(s, kRight).Key(0x01, 27); }, -1},
      {"a right click takes none", [](auto& s) { Click(s, MouseButton::kRight, 1, 1); }, -1},
      // " Return to Pelk " spans columns 32-47 of row 15.
      {"a left click on a choice takes it", [](auto& s) { Click(s, MouseButton::kLeft, 41, 15); },
       2},
      {"a left click elsewhere takes the highlighted one",
       [](auto& s) { Click(Ext(s, kRight), MouseButton::kLeft, 6, 6); }, 1},
      {"other keys do nothing", [](auto& s) { s.Type("x").Key(0, 130).Key(0x1C, 13); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolkitRig rig;
    c.keys(*rig.script);
    // Choices start at column 32, row 13; normal colours 0 on 7, highlight 15 on 1.
    EXPECT_EQ(SelectionLine(*rig.tk, 32, 13, kTransfer, {0, 7}, {15, 1}), c.choice);
    // A leftover scripted event would mean SelectionLine returned before reading all the input of
    // the case.
    EXPECT_TRUE(rig.script->ScriptDone());
    // The choices stand one a row from column 32 of row 13; the last
    // highlighted one stands out.
    EXPECT_EQ(rig.At(33, 13).ch, 'S');
    EXPECT_EQ(rig.At(33, 14).ch, 'R');
    EXPECT_EQ(rig.At(33, 15).ch, 'R');
    EXPECT_EQ(rig.At(34, 15).ch, 'e');
    // Column 49 lies beyond the 16-cell choices at columns 32-47.
    EXPECT_FALSE(rig.Written(49, 13));
    if (c.choice < 0) continue;
    for (int i = 0; i < 3; ++i) {
      // Only the first cell of each choice row is checked for the colours.
      Attr expected = i == c.choice ? Attr::Of(15, 1) : Attr::Of(0, 7);
      EXPECT_EQ(rig.At(32, 13 + i).attr, expected) << i;
    }
  }
}

}  // namespace
}  // namespace pelk::toolkit
