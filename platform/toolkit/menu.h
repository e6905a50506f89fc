#pragma once
// The nested pull-down menu: a box with single-line sides and double-line
// top and bottom, its title centred on the top border, one row per item,
// the selected item between the characters 221 and 222.
//
// Keys: Up/Down (and the mouse moving up/down) move over the selectable
// items, wrapping round; Home/PgUp and End/PgDn go to the first and last;
// Enter takes the selected item; a left click takes the item clicked, or
// the selected one when the click is not on an item of the open menu; a
// hot letter takes its item, or moves to the next of several items that
// share it; a hot key takes its item even from a submenu below its menu;
// Right opens the selected item's submenu; Esc, Left in a submenu and a
// right click go back one level, and out of the menu from the top level.
// Taking an item with a submenu opens the submenu beside it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/toolkit.h"

namespace pelk::toolkit {

/// The longest item text and title; longer ones are cut.
inline constexpr size_t kMenuTextMax = 40;

struct Menu;

struct MenuItem {
  std::string text;         ///< at most kMenuTextMax characters
  bool selectable = true;   ///< off for the separator "-"
  int hot_key = 0;          ///< a key code that takes the item, 0 for none
  int command = 0;          ///< handed back when the item is taken
  std::unique_ptr<Menu> submenu;
};

struct Menu {
  std::string title;  ///< at most kMenuTextMax characters
  std::vector<MenuItem> items;

  explicit Menu(std::string_view title_text = {});
  /// An item that hands back `command`; returns *this for chaining.
  Menu& Add(std::string_view text, int command, int hot_key = 0);
  /// The separator line ("-", never selectable).
  Menu& AddSeparator();
  /// An item that opens `submenu`.
  Menu& AddSubmenu(std::string_view text, Menu submenu, int hot_key = 0);
};

/// The item's hot letter: the first upper-case letter of its text, or 0.
char HotLetter(std::string_view text);

struct MenuColors {
  Colors border{0, 7};    ///< frame and title
  Colors hot{15, 7};      ///< hot letters of the items not selected
  Colors item{0, 7};
  Colors selected{7, 1};  ///< the selected item
};

struct MenuChoice {
  bool chosen = false;    ///< false when the menu was left without a choice
  int command = 0;        ///< the taken item's command
  std::vector<int> path;  ///< item indexes (from 0), top menu first
  friend bool operator==(const MenuChoice&, const MenuChoice&) = default;
};

/// Opens `menu` with its box's top-left corner at (col, row) (moved left
/// and up as far as needed to fit the screen), runs it and closes every
/// level it opened, putting back the screen and the cursor's visibility.
MenuChoice RunMenu(Toolkit& tk, const Menu& menu, const MenuColors& colors, int col, int row);

}  // namespace pelk::toolkit
