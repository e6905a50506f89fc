// The main menu's items, hot keys and submenus, and what a choice does.

#include "mail/menu/main_menu.h"

#include "mail/menu/menu_options.h"
#include "platform/toolkit/key_codes.h"

namespace pelk::mail {

namespace {

namespace k = toolkit;

// Items that open a submenu end in the character 7.
constexpr std::string_view kUtilities = "Utilities       \x07";
constexpr std::string_view kAddOnApps = "add-On apps     \x07";
constexpr std::string_view kTypeOfMonitor = "Type of Monitor?    \x07";
// Both notify texts are 21 characters long, with the gap padded so Yes and No end in the same
// column, so the item keeps its width whichever flag is set.
constexpr std::string_view kNotifyYes = "Notify new mail?  Yes";
constexpr std::string_view kNotifyNo = "Notify new mail?   No";

// An item that hands on `key`, chosen directly by `hot_key` (0: none).
struct KeyItem {
  const char* text;
  // RunMainMenu returns this command as the outcome key when it is below kMenuActionBase.
  int key;
  int hot_key;
};

// The hot keys mirror the main loop's own translations, such as F1 to '1' and F10 to '0', so a
// function key pressed inside the menu hands on the same key it would give at the list.
constexpr KeyItem kMainItems[] = {
    {"Help    v92.05.06", '1', k::kF1},
    {"Compose a message", '2', k::kF2},
    {"Quit to DOS", '3', k::kF3},
    {"Print the message", k::AltLetter('P'), k::AltLetter('P')},
    {"Setup/Configure", '5', k::kF5},
    {"NameDeck", '6', k::kF6},
    {"mail Files", '7', k::kF7},
    {"Forward a message", '9', k::kF9},
    {"Answer/Reply-to", '0', k::kF10},
};

// Redirect and dial Telephone have no hot key, so in this menu they are reached only by their
// letter or the bar.
constexpr KeyItem kUtilityItems[] = {
    {"Add-ON manager  Alt-A", k::AltLetter('A'), k::AltLetter('A')},
    {"Credits         Alt-C", k::AltLetter('C'), k::AltLetter('C')},
    {"DOS Shell       Alt-D", k::AltLetter('D'), k::AltLetter('D')},
    {"Window On/Off   Alt-F", k::AltLetter('F'), k::AltLetter('F')},
    {"Print msg       Alt-P", k::AltLetter('P'), k::AltLetter('P')},
    {"Redirect mail   Alt-R", k::AltLetter('R'), 0},
    {"Save msg        Alt-S", k::AltLetter('S'), k::AltLetter('S')},
    {"dial Telephone  Alt-T", k::AltLetter('T'), 0},
    {"Update file     Alt-U", k::AltLetter('U'), k::AltLetter('U')},
    {"Flush ctrl-Z    Alt-Z", k::AltLetter('Z'), k::AltLetter('Z')},
};

// N is deduced from the array, so every row of the table is added in table order.
template <size_t N>
void AddKeys(k::Menu& menu, const KeyItem (&items)[N]) {
  for (const KeyItem& item : items) menu.Add(item.text, item.key, item.hot_key);
}

k::Menu MonitorMenu() {
  k::Menu menu(" Select Monitor ");
  menu.Add("Colour monitor", kColourMonitor)
      .Add("Black&White monitor", kBlackAndWhiteMonitor)
      .Add("Autodetect monitor", kAutodetectMonitor);
  return menu;
}

k::Menu NotifyMenu() {
  k::Menu menu(" Notification of new Mail ");
  menu.Add("Always notify", kAlwaysNotify).Add("Never notify", kNeverNotify);
  return menu;
}

// The menu is rebuilt on every open, so the notify text reflects config.notify as it stands then.
// The separator puts the key items from index 3 on.
k::Menu UtilityMenu(const config::Configuration& config) {
  k::Menu menu(" Utility Menu ");
  menu.AddSubmenu(kTypeOfMonitor, MonitorMenu())
      .AddSubmenu(config.notify ? kNotifyYes : kNotifyNo, NotifyMenu())
      .AddSeparator();
  AddKeys(menu, kUtilityItems);
  return menu;
}

// A slot without a program has nothing to start, so it is not offered.
k::Menu AddOnMenu(const config::Configuration& config) {
  k::Menu menu(" Add-On Applications ");
  menu.Add("Add-On Manager (Alt-A)", k::AltLetter('A'));
  for (int slot = 1; slot <= config::kAddOnSlots; ++slot) {
    // Slot n lives at add_ons[n-1], and a skipped slot keeps its number: slot 3 is still command
    // 1103 when slot 2 is left out.
    const config::AddOnEntry& entry = config.add_ons[static_cast<size_t>(slot - 1)];
    if (!entry.desc.empty() && !entry.file.empty()) menu.Add(entry.desc.view(), AddOnCommand(slot));
  }
  return menu;
}

bool IsAddOnCommand(int command) {
  return command >= AddOnCommand(1) && command <= AddOnCommand(config::kAddOnSlots);
}

}  // namespace

// The order fixes the indices: the nine key items come first, then the separator at 9, Utilities
// at 10, add-On apps at 11 and LAN status at 12.
toolkit::Menu BuildMainMenu(const config::Configuration& config) {
  k::Menu menu(" Main Menu ");
  AddKeys(menu, kMainItems);
  menu.AddSeparator()
      .AddSubmenu(kUtilities, UtilityMenu(config))
      .AddSubmenu(kAddOnApps, AddOnMenu(config))
      .Add("LAN status      ?", '?', '?');
  return menu;
}

toolkit::MenuColors MainMenuColors(bool color_display) {
  if (color_display) return {.border = {0, 7}, .hot = {15, 7}, .item = {0, 7}, .selected = {7, 1}};
  return {.border = {15, 0}, .hot = {15, 0}, .item = {7, 0}, .selected = {0, 7}};
}

MenuOutcome RunMainMenu(const MenuContext& ctx) {
  k::Menu menu = BuildMainMenu(ctx.config);
  k::MenuChoice choice =
      k::RunMenu(ctx.tk, menu, MainMenuColors(ctx.color_display), kMainMenuCol, kMainMenuRow);
  MenuOutcome outcome;
  // Esc from the main menu returns the defaults: key '/', no slot and no redraw.
  if (!choice.chosen) return outcome;
  const int command = choice.command;
  if (command < kMenuActionBase) {
    outcome.key = command;
  } else if (IsAddOnCommand(command)) {
    // For example, command 1105 less AddOnCommand(0), which is 1100, gives slot 5.
    outcome.add_on_slot = command - AddOnCommand(0);
  } else if (command == kAlwaysNotify || command == kNeverNotify) {
    SetNotify(ctx.config, command == kAlwaysNotify);
  } else {
    const char color = command == kColourMonitor ? 'Y' : command == kBlackAndWhiteMonitor ? 'N' : 'A';
    SelectMonitor(ctx.config, ctx.env, color, ctx.tk.DateText());
    // The new COLOR setting changes the palette, so the main loop redraws the frame and the list.
    outcome.redraw_all = true;
  }
  return outcome;
}

}  // namespace pelk::mail
