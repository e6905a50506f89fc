#include "platform/toolkit/selection_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/console/headless.h"
#include "platform/toolkit/key_codes.h"

namespace pelk::toolkit {
namespace {

using console::Attr;
using console::HeadlessBackend;
using console::MouseButton;
using Kind = console::MouseEvent::Kind;

constexpr std::string_view kTransfer = "^_Send_a_file____ _Receive_a_file_ _Return_to_Pelk_";

TEST(SelectionLine, ParsesChoicesBlanksAndTheFirstMark) {
  SelectionChoices choices = ParseSelection(kTransfer);
  ASSERT_EQ(choices.texts.size(), 3u);
  EXPECT_EQ(choices.texts[0], " Send a file    ");
  EXPECT_EQ(choices.texts[1], " Receive a file ");
  EXPECT_EQ(choices.texts[2], " Return to Pelk ");
  EXPECT_EQ(choices.first, 0);
  EXPECT_EQ(ParseSelection("One ^Two Three").first, 1);
  EXPECT_EQ(ParseSelection("One  Two").texts.size(), 2u);
  EXPECT_TRUE(ParseSelection("").texts.empty());
}

TEST(SelectionLine, KeysMoveTakeAndLeave) {
  auto ext = [](HeadlessBackend& s, int code) -> HeadlessBackend& {
    return s.Key(static_cast<uint8_t>(code - kExtendedBase), 0);
  };
  struct Case {
    const char* name;
    std::function<void(HeadlessBackend&)> keys;
    int choice;
  } cases[] = {
      {"Enter takes the first", [](auto& s) { s.Key(0x1C, 13); }, 0},
      {"Tab and Space go on", [](auto& s) { s.Key(0x0F, 9).Type(" ").Key(0x1C, 13); }, 2},
      {"Right wraps round", [&](auto& s) { ext(ext(ext(s, kRight), kDown), kRight).Key(0x1C, 13); },
       0},
      {"Left and Shift-Tab go back",
       [&](auto& s) { ext(ext(s, kLeft), kShiftTab).Key(0x1C, 13); }, 1},
      {"Up goes back", [&](auto& s) { ext(s, kUp).Key(0x1C, 13); }, 2},
      {"Esc takes none", [&](auto& s) { ext(s, kRight).Key(0x01, 27); }, -1},
      {"a right click takes none",
       [](auto& s) {
         s.Mouse({Kind::kPress, MouseButton::kRight, 0, 0})
             .Mouse({Kind::kRelease, MouseButton::kRight, 0, 0});
       },
       -1},
      {"a left click on a choice takes it",
       [](auto& s) {
         // " Return to Pelk " spans columns 32-47 of row 15 (0-based 31-46, 14).
         s.Mouse({Kind::kPress, MouseButton::kLeft, 40, 14})
             .Mouse({Kind::kRelease, MouseButton::kLeft, 40, 14});
       },
       2},
      {"a left click elsewhere takes the highlighted one",
       [&](auto& s) {
         ext(s, kRight)
             .Mouse({Kind::kPress, MouseButton::kLeft, 5, 5})
             .Mouse({Kind::kRelease, MouseButton::kLeft, 5, 5});
       },
       1},
      {"other keys do nothing", [](auto& s) { s.Type("x").Key(0, 130).Key(0x1C, 13); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto owned = std::make_unique<HeadlessBackend>();
    HeadlessBackend& script = *owned;
    console::Console console(std::move(owned));
    Toolkit tk(console);
    c.keys(script);
    EXPECT_EQ(SelectionLine(tk, 32, 13, kTransfer, {0, 7}, {15, 1}), c.choice);
    EXPECT_TRUE(script.ScriptDone());
    // The choices stand one a row from column 32 of row 13; the last
    // highlighted one stands out.
    EXPECT_EQ(console.screen().Get(32, 12).ch, 'S');
    EXPECT_EQ(console.screen().Get(32, 13).ch, 'R');
    EXPECT_EQ(console.screen().Get(32, 14).ch, 'R');
    EXPECT_EQ(console.screen().Get(33, 14).ch, 'e');
    EXPECT_FALSE(console.screen().Written(48, 12));
    if (c.choice < 0) continue;
    for (int i = 0; i < 3; ++i) {
      Attr expected = i == c.choice ? Attr::Of(15, 1) : Attr::Of(0, 7);
      EXPECT_EQ(console.screen().Get(31, 12 + i).attr, expected) << i;
    }
  }
}

}  // namespace
}  // namespace pelk::toolkit
