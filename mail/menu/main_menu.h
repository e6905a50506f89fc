#pragma once
// The main menu of the / key and the right button: a nested pull-down menu
// built anew from the configuration each time it opens. Most items hand the
// main loop the key of a command it already knows, so a command chosen here
// runs exactly as if its key had been pressed; the monitor type, the
// new-mail notification and the add-on applications act here.

#include "config/configuration.h"
#include "platform/toolkit/menu.h"
#include "platform/toolkit/toolkit.h"

namespace pelk::mail {

/// Item commands below kMenuActionBase are the main loop key the item hands
/// on; the others act in the menu.
inline constexpr int kMenuActionBase = 1000;
enum MenuAction : int {
  kColourMonitor = kMenuActionBase + 1,
  kBlackAndWhiteMonitor,
  kAutodetectMonitor,
  kAlwaysNotify,
  kNeverNotify,
};
/// The command of the Add-On Applications item of slot n (1-10).
constexpr int AddOnCommand(int slot) { return kMenuActionBase + 100 + slot; }

/// Where the main menu's box opens (top-left corner).
inline constexpr int kMainMenuCol = 3;
inline constexpr int kMainMenuRow = 6;

/// The menu as it stands for `config`: the notify item tells the notify
/// flag, the Add-On Applications menu lists the slots that have a program
/// and a description.
toolkit::Menu BuildMainMenu(const config::Configuration& config);

/// The menu's colours on a colour display, or in black and white.
toolkit::MenuColors MainMenuColors(bool color_display);

/// What the menu gets of the mailer.
struct MenuContext {
  toolkit::Toolkit& tk;
  config::Configuration& config;
  /// Where SaveConfiguration writes MAILER.CFG.
  const config::Environment& env;
  /// The palette in use is the colour one.
  bool color_display = true;
};

/// What the main loop does after the menu.
struct MenuOutcome {
  /// The current key: the chosen item's key, or still "/" (which no later
  /// command uses) after Esc or an item that acted here.
  int key = '/';
  /// 1-10: the add-on slot chosen, to be started as it is; 0 for none.
  int add_on_slot = 0;
  /// A monitor type was chosen: palette, frame and list anew.
  bool redraw_all = false;
};

/// Opens the menu, runs it and acts on the choice: a monitor type sets
/// COLOR and saves the configuration (a file error ends the program),
/// "Always notify" and "Never notify" delete or create notify.off.
MenuOutcome RunMainMenu(const MenuContext& ctx);

}  // namespace pelk::mail
