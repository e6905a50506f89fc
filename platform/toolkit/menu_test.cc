/*
 * Tests the pull-down menus on a scripted headless console. Each test queues keys or mouse events
 * on rig.script, then runs a three-level menu opened at column 5, row 6. Screen cells are checked
 * from the idle procedure while a scripted wait holds the menu open. The results are compared as
 * whole MenuChoice values, command together with path. In the main menu, 'F' is the hot letter of
 * two items (2 and 3), F1 to F9 and '?' are hot keys, and item 4 is the separator.
 */
#include "platform/toolkit/menu.h"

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

// Command numbers: the key each item hands to the program.
Menu MonitorMenu() {
  Menu menu(" Select Monitor ");
  menu.Add("Colour monitor", 101).Add("Black&White monitor", 102).Add("Autodetect monitor", 103);
  return menu;
}

Menu UtilityMenu() {
  Menu menu(" Utility Menu ");
  // Taking this item opens MonitorMenu, whose hot letters C, B and A each belong to one item.
  menu.AddSubmenu("Type of Monitor?    \x07", MonitorMenu())
      .AddSeparator()
      .Add("Add-ON manager  Alt-A", AltLetter('a'), AltLetter('a'))
      .Add("dial Telephone  Alt-T", AltLetter('t'));
  return menu;
}

Menu MainMenu() {
  Menu menu(" Main Menu ");
  menu.Add("Help    v92.05.06", '1', kF1)
      .Add("Quit to DOS", '3', kF3)
      .Add("mail Files", '7', kF7)
      .Add("Forward a message", '9', kF9)
      .AddSeparator()
      .AddSubmenu("Utilities       \x07", UtilityMenu())
      .Add("LAN status      ?", '?', '?');
  return menu;
}

// The same colours as the MenuColors defaults.
const MenuColors kColors{{0, 7}, {15, 7}, {0, 7}, {7, 1}};

struct Rig : ToolkitRig {
  MenuChoice Run(const Menu& menu) { return RunMenu(*tk, menu, kColors, 5, 6); }
};

// Builds a key word with first byte code - 128 and second byte 0, which the key reader turns back
// into the extended code.
console::KeyWord Ext(int code) { return console::KeyWord::Of(static_cast<uint8_t>(code - 128), 0); }

TEST(Menu, HotLetterIsTheFirstUpperCaseLetter) {
  EXPECT_EQ(HotLetter("mail Files"), 'F');
  EXPECT_EQ(HotLetter("add-On apps"), 'O');
  EXPECT_EQ(HotLetter("dial Telephone  Alt-T"), 'T');
  EXPECT_EQ(HotLetter("-"), 0);
  EXPECT_EQ(HotLetter("none here"), 0);
  Menu menu(std::string(50, 'T'));
  menu.Add(std::string(45, 'x'), 1);
  EXPECT_EQ(menu.title.size(), kMenuTextMax);
  EXPECT_EQ(menu.items[0].text.size(), kMenuTextMax);
  EXPECT_FALSE(Menu().AddSeparator().items[0].selectable);
}

TEST(Menu, DrawsItsBoxTitleBarAndHotLetters) {
  Rig rig;
  // Up from the first item wraps to "LAN status", item 6, which is drawn on row 6 + 1 + 6 = 13.
  rig.script->Key(0x48, 0);  // Up: wraps round to the last item
  rig.script->Type("x");     // no such letter: nothing
  // Freeze the screen at the next key by checking it from the idle procedure.
  bool checked = false;
  // The idle procedure runs during the wait, while the menu is still open.
  rig.script->Wait(std::chrono::milliseconds(100)).Key(0x01, 27);
  rig.tk->SetIdle([&] {
    if (checked) return;
    checked = true;
    // Box over columns 5-25 (17-character longest text + 4), rows 6-14.
    EXPECT_EQ(rig.At(5, 6), (Cell{213, Attr::Of(0, 7)}));
    EXPECT_EQ(rig.At(25, 6), (Cell{184, Attr::Of(0, 7)}));
    EXPECT_EQ(rig.At(5, 14), (Cell{212, Attr::Of(0, 7)}));
    EXPECT_EQ(rig.At(5, 7).ch, 179);
    EXPECT_EQ(rig.At(10, 6).ch, 'M');  // " Main Menu " centred on the top border
    // The separator joins the sides.
    EXPECT_EQ(rig.At(5, 11).ch, 195);
    EXPECT_EQ(rig.At(15, 11).ch, 196);
    EXPECT_EQ(rig.At(25, 11).ch, 180);
    // "LAN status" is selected: between 221 and 222, light grey on blue.
    EXPECT_EQ(rig.At(6, 13), (Cell{221, Attr::Of(1, 7)}));
    EXPECT_EQ(rig.At(7, 13), (Cell{'L', Attr::Of(7, 1)}));
    EXPECT_EQ(rig.At(24, 13), (Cell{222, Attr::Of(1, 7)}));
    // Others show their hot letter in white.
    EXPECT_EQ(rig.At(6, 7), (Cell{' ', Attr::Of(0, 7)}));
    EXPECT_EQ(rig.At(7, 7), (Cell{'H', Attr::Of(15, 7)}));
    EXPECT_EQ(rig.At(8, 7), (Cell{'e', Attr::Of(0, 7)}));
    EXPECT_EQ(rig.At(12, 9), (Cell{'F', Attr::Of(15, 7)}));  // "mail Files"
  });
  // Puts non-blank cells under the box, so the put-back check at the end has something to compare.
  rig.tk->WriteAt(1, 7, 14, 4, std::string(80, '#'));
  console::Screen before = rig.console->screen();
  auto same_cells = [&] {
    for (int r = 0; r < 25; ++r) {
      for (int c = 0; c < 80; ++c) {
        if (rig.console->screen().Get(c, r) != before.Get(c, r)) return false;
      }
    }
    return true;
  };
  // Turned on before the run so that its visibility can be checked afterwards.
  rig.tk->CursorOn();
  EXPECT_FALSE(rig.Run(MainMenu()).chosen);
  EXPECT_TRUE(checked);
  EXPECT_TRUE(same_cells());  // the menu put back what it covered
  EXPECT_TRUE(rig.tk->CursorVisible());
}

TEST(Menu, KeysChooseItemsAndSubmenus) {
  struct Case {
    const char* name;
    std::function<void(HeadlessBackend&)> keys;
    MenuChoice choice;
  } cases[] = {
      {"Enter takes the first item", [](auto& s) { s.Key(0x1C, 13); }, {true, '1', {0}}},
      {"Down twice", [](auto& s) { s.Key(Ext(kDown)).Key(Ext(kDown)).Key(0x1C, 13); },
       {true, '7', {2}}},
      {"Down skips the separator",
       [](auto& s) { s.Key(Ext(kEnd)).Key(Ext(kUp)).Key(Ext(kUp)).Key(0x1C, 13); },
       {true, '9', {3}}},
      {"Down wraps round", [](auto& s) { s.Key(Ext(kEnd)).Key(Ext(kDown)).Key(0x1C, 13); },
       {true, '1', {0}}},
      {"End", [](auto& s) { s.Key(Ext(kEnd)).Key(0x1C, 13); }, {true, '?', {6}}},
      {"Home", [](auto& s) { s.Key(Ext(kEnd)).Key(Ext(kHome)).Key(0x1C, 13); },
       {true, '1', {0}}},
      {"unique hot letter, either case", [](auto& s) { s.Type("q"); }, {true, '3', {1}}},
      {"shared hot letter moves the bar", [](auto& s) { s.Type("F").Key(0x1C, 13); },
       {true, '7', {2}}},
      {"shared hot letter again", [](auto& s) { s.Type("ff").Key(0x1C, 13); }, {true, '9', {3}}},
      {"hot key", [](auto& s) { s.Key(Ext(kF9)); }, {true, '9', {3}}},
      {"hot key that is a character", [](auto& s) { s.Type("?"); }, {true, '?', {6}}},
      {"submenus by letter and Enter", [](auto& s) { s.Type("u").Key(0x1C, 13).Type("b"); },
       {true, 102, {5, 0, 1}}},
      {"submenu by Right and Enter",
       [](auto& s) { s.Type("u").Key(Ext(kRight)).Key(Ext(kDown)).Key(Ext(kDown)).Key(0x1C, 13); },
       {true, 103, {5, 0, 2}}},
      {"Right on a plain item does nothing",
       [](auto& s) { s.Key(Ext(kRight)).Key(0x1C, 13); }, {true, '1', {0}}},
      {"Esc goes back one level to the same item",
       [](auto& s) { s.Type("u").Key(0x01, 27).Key(Ext(kDown)).Key(0x1C, 13); },
       {true, '?', {6}}},
      {"Left goes back from a submenu",
       [](auto& s) { s.Type("u").Key(Ext(kRight)).Key(Ext(kLeft)).Type("t").Key(0x1C, 13); },
       {true, AltLetter('t'), {5, 3}}},
      {"Left in the top menu does nothing", [](auto& s) { s.Key(Ext(kLeft)).Type("q"); },
       {true, '3', {1}}},
      {"a submenu's own hot key", [](auto& s) { s.Type("u").Key(Ext(AltLetter('a'))); },
       {true, AltLetter('a'), {5, 2}}},
      {"a hot key of the menu above", [](auto& s) { s.Type("u").Key(0x1C, 13).Key(Ext(kF3)); },
       {true, '3', {1}}},
      {"a typed character 128-255 is no mouse report",
       [](auto& s) { s.Type("u").Key(0, 130).Key(0, 132).Key(0x1C, 13).Key(0x1C, 13); },
       {true, 101, {5, 0, 0}}},
      {"Esc leaves", [](auto& s) { s.Key(0x01, 27); }, {}},
      {"Esc twice from a submenu", [](auto& s) { s.Type("u").Key(0x01, 27).Key(0x01, 27); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    c.keys(*rig.script);
    EXPECT_EQ(rig.Run(MainMenu()), c.choice);
    // Each case expects its whole script to have been used up.
    EXPECT_TRUE(rig.script->ScriptDone());
  }
}

TEST(Menu, MouseMovesTakesAndLeaves) {
  {
    SCOPED_TRACE("a click on an item takes it");
    Rig rig;
    // Row 9 is item 2, because 6 + 1 + 2 = 9.
    Click(*rig.script, MouseButton::kLeft, 10, 9);  // "mail Files" on row 9
    EXPECT_EQ(rig.Run(MainMenu()), (MenuChoice{true, '7', {2}}));
  }
  {
    SCOPED_TRACE("a click elsewhere takes the bar's item; the wheel moves the bar");
    Rig rig;
    rig.script->Mouse({Kind::kWheelDown, MouseButton::kNone, 0, 0});
    // The wheel moves the bar to item 1. The click at (60,20) falls outside the box, so the bar's
    // item is taken.
    Click(*rig.script, MouseButton::kLeft, 60, 20);
    EXPECT_EQ(rig.Run(MainMenu()), (MenuChoice{true, '3', {1}}));
  }
  {
    SCOPED_TRACE("a click on the separator does nothing; a right click leaves");
    Rig rig;
    // Row 11 is separator item 4, because 6 + 1 + 4 = 11.
    Click(*rig.script, MouseButton::kLeft, 10, 11);
    Click(*rig.script, MouseButton::kRight, 10, 11);
    EXPECT_FALSE(rig.Run(MainMenu()).chosen);
  }
}

TEST(Menu, SubmenusOpenBesideTheirItemAndFitTheScreen) {
  Rig rig;
  bool checked = false;
  rig.script->Type("u").Wait(std::chrono::milliseconds(100)).Key(0x01, 27).Key(0x01, 27);
  rig.tk->SetIdle([&] {
    if (checked) return;
    checked = true;
    // The Utility Menu (21-character texts: 25 wide) opens right of the
    // main menu's box (column 26) on its item's row (12).
    EXPECT_EQ(rig.At(26, 12).ch, 213);
    EXPECT_EQ(rig.At(50, 12).ch, 184);
    EXPECT_EQ(rig.At(28, 13).ch, 'T');
  });
  EXPECT_FALSE(rig.Run(MainMenu()).chosen);
  EXPECT_TRUE(checked);

  Rig corner;
  corner.script->Key(0x01, 27);
  corner.tk->SetIdle([&] {
    // Asked for the bottom-right corner, the box moves up and left to fit.
    EXPECT_EQ(corner.At(80, 25).ch, 190);
    // Asked for (78,24), the 21 by 9 box lands at (60,17), so its bottom-right corner is at
    // (80,25).
    EXPECT_EQ(corner.At(60, 17).ch, 213);
  });
  corner.script->Wait(std::chrono::milliseconds(100));
  EXPECT_FALSE(RunMenu(*corner.tk, MainMenu(), kColors, 78, 24).chosen);
}

}  // namespace
}  // namespace pelk::toolkit
