// The main menu as the user drives it: every item hands on the key its
// hot key or letter stands for, Esc goes back one level, the colours follow
// the display, and the Add-On Applications menu offers each slot with a
// program and a description, choosing that slot itself.

#include "mail/menu/main_menu.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/toolkit/test_toolkit.h"

namespace pelk::mail {
namespace {

namespace k = toolkit;
using console::Attr;
using console::HeadlessBackend;

struct MenuRig : k::ToolkitRig {
  explicit MenuRig(bool colors = true) : k::ToolkitRig(25, colors) {}
  MenuOutcome Run() { return RunMainMenu(MenuContext{*tk, config, env, tk->ColorDisplay()}); }
  HeadlessBackend& Ext(int code) { return k::Ext(*script, code); }

  config::Configuration config;
  config::Environment env;
};

TEST(MainMenu, EveryItemHandsOnTheKeyOfItsCommand) {
  using Keys = std::function<void(MenuRig&)>;
  auto type = [](const char* text) { return [text](MenuRig& r) { r.script->Type(text); }; };
  auto ext = [](int code) { return [code](MenuRig& r) { r.Ext(code); }; };
  auto alt = [](char letter) { return k::AltLetter(letter); };
  struct Case {
    const char* what;
    Keys keys;
    int key;
  };
  const Case cases[] = {
      // Hot keys of the main menu.
      {"F1 help", ext(k::kF1), '1'},
      {"F2 compose", ext(k::kF2), '2'},
      {"F3 quit", ext(k::kF3), '3'},
      {"Alt-P print", ext(alt('P')), alt('P')},
      {"F5 setup", ext(k::kF5), '5'},
      {"F6 address book", ext(k::kF6), '6'},
      {"F7 mail files", ext(k::kF7), '7'},
      {"F9 forward", ext(k::kF9), '9'},
      {"F10 reply", ext(k::kF10), '0'},
      {"? LAN status", type("?"), '?'},
      // Hot letters; F is shared, so it moves the bar and Enter takes.
      {"H", type("h"), '1'},
      {"C", type("c"), '2'},
      {"Q", type("Q"), '3'},
      {"P", type("p"), alt('P')},
      {"S", type("s"), '5'},
      {"N", type("n"), '6'},
      {"F Enter", type("f\r"), '7'},
      {"F F Enter", type("ff\r"), '9'},
      {"A", type("a"), '0'},
      {"L", type("l"), '?'},
      {"Down Enter", [](MenuRig& r) { r.Ext(k::kDown); r.script->Key(0x1C, 13); }, '2'},
      // The Utility Menu.
      {"U A", type("ua"), alt('A')},
      {"U C", type("uc"), alt('C')},
      {"U D", type("ud"), alt('D')},
      {"U W", type("uw"), alt('F')},
      {"U P", type("up"), alt('P')},
      {"U R", type("ur"), alt('R')},
      {"U S", type("us"), alt('S')},
      {"U T Enter", type("ut\r"), alt('T')},
      {"U U", type("uu"), alt('U')},
      {"U F", type("uf"), alt('Z')},
      {"U Alt-S", [](MenuRig& r) { r.script->Type("u"); r.Ext(k::AltLetter('S')); }, alt('S')},
      {"U then F3 from the submenu", [](MenuRig& r) { r.script->Type("u"); r.Ext(k::kF3); }, '3'},
      // The Add-On Applications menu's manager item.
      {"O A", type("oa"), alt('A')},
      // Esc leaves a submenu for the menu above, and the main menu for none.
      {"Esc", type("\x1b"), '/'},
      {"U Esc Esc", type("u\x1b\x1b"), '/'},
      {"U Esc C", type("u\x1b" "c"), '2'},
      {"U Enter Esc Esc Q", type("u\r\x1b\x1bq"), '3'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuRig rig;
    c.keys(rig);
    MenuOutcome outcome = rig.Run();
    EXPECT_EQ(outcome.key, c.key);
    EXPECT_EQ(outcome.add_on_slot, 0);
    EXPECT_FALSE(outcome.redraw_all);
    EXPECT_TRUE(rig.script->ScriptDone());
  }
}

TEST(MainMenu, ColoursFollowTheDisplay) {
  struct Case {
    bool colors;
    Attr border, item, selected, hot;
  };
  const Case cases[] = {
      {true, Attr::Of(0, 7), Attr::Of(0, 7), Attr::Of(7, 1), Attr::Of(15, 7)},
      {false, Attr::Of(15, 0), Attr::Of(7, 0), Attr::Of(0, 7), Attr::Of(15, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colors);
    MenuRig rig(c.colors);
    std::optional<console::Screen> seen;
    rig.tk->SetIdle([&] { seen = rig.console->screen(); });
    rig.script->Wait(std::chrono::milliseconds(100)).Key(0x01, 27);
    EXPECT_EQ(rig.Run().key, '/');
    ASSERT_TRUE(seen);
    // The box at (3, 6); "Help    v92.05.06" selected on row 7, then
    // "Compose a message" with its hot letter C at column 5.
    EXPECT_EQ(seen->Get(2, 5), (console::Cell{213, c.border}));
    EXPECT_EQ(seen->Get(5, 6).attr, c.selected);
    EXPECT_EQ(seen->Get(4, 7), (console::Cell{'C', c.hot}));
    EXPECT_EQ(seen->Get(5, 7), (console::Cell{'o', c.item}));
  }
}

// Slot 2 has no description, slot 4 no program; slots 3 and 5 share a hot
// key and slot 3 has none at all (SCAN 0).
config::Configuration WithAddOns() {
  config::Configuration config;
  auto& slots = config.add_ons;
  slots[1].file = "TWO.EXE";
  slots[2] = {.file = "THREE.EXE", .desc = "Three Calc", .scan = 0};
  slots[3].desc = "Four without a program";
  slots[4] = {.file = "FIVE.EXE", .desc = "Five Clock", .scan = k::AltLetter('Q')};
  slots[6] = {.file = "SEVEN.EXE", .desc = "Seven Dict", .scan = k::AltLetter('Q')};
  return config;
}

TEST(MainMenu, AddOnApplicationsOfferSlotsWithProgramAndDescription) {
  k::Menu menu = BuildMainMenu(WithAddOns());
  const k::MenuItem& apps = menu.items[11];
  ASSERT_EQ(apps.text, "add-On apps     \x07");
  ASSERT_TRUE(apps.submenu);
  EXPECT_EQ(apps.submenu->title, " Add-On Applications ");
  std::vector<std::string> texts;
  for (const k::MenuItem& item : apps.submenu->items) texts.push_back(item.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Add-On Manager (Alt-A)", "Three Calc", "Five Clock",
                                             "Seven Dict"}));

  // Each item starts its own slot, whatever its hot key in the list is.
  struct Case {
    const char* letters;
    int slot;
  };
  for (const Case& c : {Case{"ot", 3}, Case{"of", 5}, Case{"os", 7}}) {
    SCOPED_TRACE(c.letters);
    MenuRig rig;
    rig.config = WithAddOns();
    rig.script->Type(c.letters);
    MenuOutcome outcome = rig.Run();
    EXPECT_EQ(outcome.add_on_slot, c.slot);
    EXPECT_EQ(outcome.key, '/') << "no hot key goes on to the list";
  }
}

TEST(MainMenu, TheNotifyItemTellsTheFlag) {
  for (bool notify : {true, false}) {
    SCOPED_TRACE(notify);
    config::Configuration config;
    config.notify = notify;
    const k::Menu menu = BuildMainMenu(config);
    const k::Menu& utilities = *menu.items[10].submenu;
    EXPECT_EQ(utilities.items[1].text, notify ? "Notify new mail?  Yes" : "Notify new mail?   No");
    EXPECT_EQ(utilities.items[1].submenu->title, " Notification of new Mail ");
  }
}

}  // namespace
}  // namespace pelk::mail
