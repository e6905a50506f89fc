/*
 * Builds pull-down menus and runs them as nested boxes, handing back the command of the item taken
 * and the chain of item indexes that led to it. RunMenu places the top box and starts
 * MenuRunner::Run. Run saves the screen under its box, then loops: it draws the box, reads a key
 * and lets Decide turn the key into an Action. Take adds the item's index to the path; for a
 * submenu it pushes the current menu onto open_ and runs the submenu one level deeper. A submenu
 * that is left reports kBack or kForward upward, and a forwarded key is replayed in the menu
 * above. Every exit from a level puts back the screen that level covered.
 */
#include "platform/toolkit/menu.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/toolkit/key_codes.h"

namespace pelk::toolkit {

namespace {

constexpr uint8_t kSelectedLeft = 221;
constexpr uint8_t kSelectedRight = 222;
// The separator joins the single-line sides.
constexpr uint8_t kTeeLeft = 195;
constexpr uint8_t kTeeRight = 180;
// The separator row is filled with this line first; the tees then overwrite its two ends.
constexpr uint8_t kLine = 196;

// Keeps at most kMenuTextMax characters; shorter text is unchanged.
std::string Cut(std::string_view text) { return std::string(text.substr(0, kMenuTextMax)); }

// Any item whose text is exactly "-" is a separator, including one added through Add.
bool IsSeparator(const MenuItem& item) { return item.text == "-"; }

// Where a menu's box lies on the screen.
struct Place {
  int x1, y1, x2, y2;
  // Items start one row below the top border, so item 0 is drawn on row y1 + 1.
  int ItemRow(size_t index) const { return y1 + 1 + static_cast<int>(index); }
};

// Width is the larger of the longest item text plus two and the title, plus two for the borders.
// Height is the item count plus two. In the main menu of the tests, the 17-character longest text
// gives a width of 21 and seven items give a height of 9. The corner is then pulled left and up to
// fit the screen but never past 1: asked for (78,24) on 80 by 25, it lands at min(78, 60) = 60 and
// min(24, 17) = 17. A box wider than the screen starts at column 1 and runs past the right edge.
Place PlaceMenu(const Menu& menu, int col, int row, int cols, int rows) {
  size_t text = 0;
  for (const MenuItem& item : menu.items) text = std::max(text, item.text.size());
  int width = static_cast<int>(std::max(text + 2, menu.title.size())) + 2;
  int height = static_cast<int>(menu.items.size()) + 2;
  col = std::max(1, std::min(col, cols - width + 1));
  row = std::max(1, std::min(row, rows - height + 1));
  return Place{col, row, col + width - 1, row + height - 1};
}

// A box the screen became too short for moves up as far as it must.
Place KeepOnScreen(Place place, int rows) {
  // Moves the box up by however far it overhangs the bottom, but never above row 1. For example,
  // rows 10 to 18 on a 15-row screen move up 3, to rows 7 to 15. Columns are left unchanged.
  const int up = std::min(place.y1 - 1, std::max(0, place.y2 - rows));
  return Place{place.x1, place.y1 - up, place.x2, place.y2 - up};
}

// What one key does in the open menu.
struct Action {
  enum Kind { kNone, kSelect, kTake, kBack, kForward } kind = kNone;
  // -1 means no item; Run ignores a kSelect that carries -1.
  int index = -1;
};

struct Outcome {
  enum Kind { kChosen, kBack, kForward } kind = kBack;
  // The key that made the level close. For kForward, the menu above replays it.
  int key = 0;
  int command = 0;
};

class MenuRunner {
 public:
  MenuRunner(Toolkit& tk, const MenuColors& colors) : tk_(tk), colors_(colors) {}

  Outcome Run(const Menu& menu, Place place, std::vector<int>* path);

 private:
  Outcome Take(const Menu& menu, Place place, int index, std::vector<int>* path);
  Action Decide(const Menu& menu, Place place, int selected, int key) const;
  Action HotLetterAction(const Menu& menu, int selected, int key) const;
  Action ClickAction(const Menu& menu, Place place, int selected) const;
  void Draw(const Menu& menu, Place place, int selected);
  void DrawItem(const MenuItem& item, const Place& place, int row, bool selected);
  bool AncestorHasHotKey(int key) const;

  Toolkit& tk_;
  const MenuColors& colors_;
  // Pushed by Take before it runs a submenu and popped after, so this always holds exactly the
  // chain of menus above the one being run.
  std::vector<const Menu*> open_;  // the menus above the one being run
};

// A typed character from 128 up shares its code with the mouse and the
// extended keys; in a menu it stands for nothing.
int ReadMenuKey(Toolkit& tk) {
  KeyInput input = tk.ReadInput();
  // A typed character from 128 up becomes 0. FindHotKey rejects 0, Decide's switch has no case for
  // it, and isalpha(0) is false, so such a key only redraws the box.
  return input.character && input.code >= kExtendedBase ? 0 : input.code;
}

int FindHotKey(const Menu& menu, int key) {
  // Key 0 is rejected first because items without a hot key hold 0 and would otherwise match.
  if (key == 0) return -1;
  for (size_t i = 0; i < menu.items.size(); ++i) {
    // The first selectable item holding the key wins; separators are skipped.
    if (menu.items[i].selectable && menu.items[i].hot_key == key) return static_cast<int>(i);
  }
  return -1;
}

// The next selectable item from `from` in steps of `step`, wrapping round;
// -1 when there is none.
int NextSelectable(const Menu& menu, int from, int step) {
  int n = static_cast<int>(menu.items.size());
  for (int k = 1; k <= n; ++k) {
    // Adding n before the second modulo keeps the index non-negative. With n = 7, stepping back
    // from 0 gives ((0 - 1) % 7 + 7) % 7 = 6. An empty menu skips the loop and returns -1 without
    // taking a modulo by zero.
    int i = ((from + step * k) % n + n) % n;
    if (menu.items[i].selectable) return i;
  }
  return -1;
}

// Starting one step outside either end makes the first step land on index 0, or on the last index
// for LastSelectable.
int FirstSelectable(const Menu& menu) { return NextSelectable(menu, -1, 1); }
int LastSelectable(const Menu& menu) {
  return NextSelectable(menu, static_cast<int>(menu.items.size()), -1);
}

bool MenuRunner::AncestorHasHotKey(int key) const {
  return std::any_of(open_.begin(), open_.end(),
                     [&](const Menu* menu) { return FindHotKey(*menu, key) >= 0; });
}

Action MenuRunner::HotLetterAction(const Menu& menu, int selected, int key) const {
  // isalpha is only defined for values up to 255 and EOF, so larger codes are turned away before
  // it is called. Hot letters are upper case, so toupper lets "q" match "Quit to DOS".
  if (key > 0xFF || !std::isalpha(key)) return {};
  char letter = static_cast<char>(std::toupper(key));
  std::vector<int> matches;
  for (size_t i = 0; i < menu.items.size(); ++i) {
    const MenuItem& item = menu.items[i];
    if (item.selectable && HotLetter(item.text) == letter) matches.push_back(static_cast<int>(i));
  }
  if (matches.empty()) return {};
  if (matches.size() == 1) return {Action::kTake, matches[0]};
  // Shared letters only move the bar, so a key never picks a command the
  // user cannot see coming.
  auto next = std::upper_bound(matches.begin(), matches.end(), selected);
  // The matches are collected in index order, so upper_bound finds the first one after the bar,
  // wrapping to the first match. With 'F' on items 2 and 3 and the bar on item 0, the bar goes to
  // 2, then to 3, then back to 2.
  return {Action::kSelect, next == matches.end() ? matches[0] : *next};
}

Action MenuRunner::ClickAction(const Menu& menu, Place place, int selected) const {
  if (auto click = tk_.LastClick()) {
    int index = click->row - place.y1 - 1;
    // The strict comparisons leave the side borders out, and the index range leaves out the title
    // row and the bottom border. A click on a separator row is inside the box but does nothing.
    bool inside = click->col > place.x1 && click->col < place.x2 && index >= 0 &&
                  index < static_cast<int>(menu.items.size());
    if (inside) {
      return menu.items[index].selectable ? Action{Action::kTake, index} : Action{};
    }
  }
  // A click that misses the items takes the item under the bar.
  return selected >= 0 ? Action{Action::kTake, selected} : Action{};
}

Action MenuRunner::Decide(const Menu& menu, Place place, int selected, int key) const {
  // This menu's own hot keys are checked before anything else, so they win over the navigation
  // keys and hot letters. A key held by a menu above forwards before any navigation is tried.
  if (int hot = FindHotKey(menu, key); hot >= 0) return {Action::kTake, hot};
  if (key != 0 && AncestorHasHotKey(key)) return {Action::kForward};
  bool has_submenu = selected >= 0 && menu.items[selected].submenu != nullptr;
  switch (key) {
    case kUp:
    case kMouseUp:
      return {Action::kSelect, NextSelectable(menu, selected, -1)};
    case kDown:
    case kMouseDown:
      return {Action::kSelect, NextSelectable(menu, selected, 1)};
    case kHome:
    case kPgUp:
      return {Action::kSelect, FirstSelectable(menu)};
    case kEnd:
    case kPgDn:
      return {Action::kSelect, LastSelectable(menu)};
    case kEnter:
      return selected >= 0 ? Action{Action::kTake, selected} : Action{};
    case kLeftClick:
      return ClickAction(menu, place, selected);
    case kRight:
    case kMouseRight:
      return has_submenu ? Action{Action::kTake, selected} : Action{};
    case kLeft:
    case kMouseLeft:
      // Left does nothing at the top level, whereas Esc and a right click leave the menu.
      return open_.empty() ? Action{} : Action{Action::kBack};
    case kEsc:
    case kRightClick:
      return {Action::kBack};
  }
  // Every other key is tried as a hot letter.
  return HotLetterAction(menu, selected, key);
}

void MenuRunner::DrawItem(const MenuItem& item, const Place& place, int row, bool selected) {
  const Colors& border = colors_.border;
  if (IsSeparator(item)) {
    tk_.Fill(place.x1, row, place.x2, row, border.fg, border.bg, kLine);
    tk_.WriteAt(place.x1, row, border.fg, border.bg, std::string(1, char(kTeeLeft)));
    tk_.WriteAt(place.x2, row, border.fg, border.bg, std::string(1, char(kTeeRight)));
    return;
  }
  // Text starts at x1 + 2 and is padded or cut to end at x2 - 2, leaving x1 + 1 and x2 - 1 for the
  // ends of the bar. With x1 = 5 and x2 = 25, the text fills columns 7 to 23 and the bar ends sit
  // at 6 and 24.
  int width = place.x2 - place.x1 - 3;
  std::string text = item.text;
  text.resize(static_cast<size_t>(width), ' ');
  const Colors& look = selected ? colors_.selected : colors_.item;
  const Colors& item_colors = colors_.item;
  // The whole inner row is cleared in the item colours first, so the cells around the bar keep the
  // menu's background.
  tk_.Fill(place.x1 + 1, row, place.x2 - 1, row, item_colors.fg, item_colors.bg, ' ');
  tk_.WriteAt(place.x1 + 2, row, look.fg, look.bg, text);
  if (selected) {
    // The half blocks round the bar off in the bar's own colour.
    tk_.WriteAt(place.x1 + 1, row, look.bg, item_colors.bg, std::string(1, char(kSelectedLeft)));
    tk_.WriteAt(place.x2 - 1, row, look.bg, item_colors.bg, std::string(1, char(kSelectedRight)));
    return;
  }
  if (!item.selectable) return;
  char hot = HotLetter(item.text);
  // find finds the hot letter's own position, because any earlier copy of that capital would
  // itself have been the first upper-case letter.
  size_t at = hot != 0 ? item.text.find(hot) : std::string::npos;
  if (at != std::string::npos) {
    tk_.WriteAt(place.x1 + 2 + static_cast<int>(at), row, colors_.hot.fg, colors_.hot.bg,
                std::string(1, hot));
  }
}

void MenuRunner::Draw(const Menu& menu, Place place, int selected) {
  const Colors& border = colors_.border;
  tk_.DrawBox(place.x1, place.y1, place.x2, place.y2, border.fg, border.bg,
              BoxStyle::kSingleSidesDoubleTop, true);
  tk_.WriteCenteredBetween(place.x1 + 1, place.x2 - 1, place.y1, border.fg, border.bg, menu.title);
  for (size_t i = 0; i < menu.items.size(); ++i) {
    DrawItem(menu.items[i], place, place.ItemRow(i), static_cast<int>(i) == selected);
  }
}

Outcome MenuRunner::Take(const Menu& menu, Place place, int index, std::vector<int>* path) {
  const MenuItem& item = menu.items[index];
  // The index is pushed before recursing and popped again when the submenu is left without a
  // choice, so the path ends up holding only the chain that led to the item taken.
  path->push_back(index);
  if (!item.submenu) return Outcome{Outcome::kChosen, 0, item.command};
  const console::Screen& shown = tk_.screen();
  // The submenu's left border sits one column past this box's right border, with its top on the
  // row of the item taken. For the main menu's item 5, that is column 26 and row 6 + 1 + 5 = 12.
  Place below = PlaceMenu(*item.submenu, place.x2 + 1, place.ItemRow(index), shown.Cols(),
                          shown.Rows());
  open_.push_back(&menu);
  Outcome outcome = Run(*item.submenu, below, path);
  open_.pop_back();
  if (outcome.kind != Outcome::kChosen) path->pop_back();
  return outcome;
}

Outcome MenuRunner::Run(const Menu& menu, Place place, std::vector<int>* path) {
  // Taken before the first Draw, so it holds what lies under the box; every return puts it back.
  console::Screen covered = tk_.CopyScreen();
  int selected = FirstSelectable(menu);
  std::optional<int> forwarded;
  // What lies under the box is drawn anew at the new size: that is what
  // leaving the menu puts back.
  RedrawOnResize follow(tk_, [&] {
    covered = tk_.CopyScreen();
    place = KeepOnScreen(place, tk_.Rows());
    Draw(menu, place, selected);
  });
  for (;;) {
    Draw(menu, place, selected);
    int key = forwarded ? *forwarded : ReadMenuKey(tk_);
    forwarded.reset();
    Action action = Decide(menu, place, selected, key);
    // A kSelect with no selectable item leaves the bar where it is.
    if (action.kind == Action::kSelect && action.index >= 0) selected = action.index;
    if (action.kind == Action::kForward || action.kind == Action::kBack) {
      tk_.PutBack(covered);
      return Outcome{action.kind == Action::kBack ? Outcome::kBack : Outcome::kForward, key};
    }
    if (action.kind != Action::kTake) continue;
    // The bar stays on the taken item, so going back from a submenu returns to the item that
    // opened it.
    selected = action.index;
    Outcome outcome = Take(menu, place, action.index, path);
    if (outcome.kind == Outcome::kChosen) {
      tk_.PutBack(covered);
      return outcome;
    }
    // After kBack this level simply keeps running. After kForward the key is decided again here:
    // taken if it is this menu's hot key, or forwarded further up otherwise.
    if (outcome.kind == Outcome::kForward) forwarded = outcome.key;
  }
}

}  // namespace

Menu::Menu(std::string_view title_text) : title(Cut(title_text)) {}

Menu& Menu::Add(std::string_view text, int command, int hot_key) {
  MenuItem item;
  item.text = Cut(text);
  item.command = command;
  item.hot_key = hot_key;
  // Selectable unless the text is the separator "-".
  item.selectable = !IsSeparator(item);
  items.push_back(std::move(item));
  return *this;
}

Menu& Menu::AddSeparator() { return Add("-", 0); }

Menu& Menu::AddSubmenu(std::string_view text, Menu submenu, int hot_key) {
  Add(text, 0, hot_key);
  // A submenu item's command stays 0, and Take returns before the command is read for such items.
  items.back().submenu = std::make_unique<Menu>(std::move(submenu));
  return *this;
}

char HotLetter(std::string_view text) {
  for (char ch : text) {
    // Only ASCII A to Z count; lower-case letters and other characters are skipped.
    if (ch >= 'A' && ch <= 'Z') return ch;
  }
  return 0;
}

MenuChoice RunMenu(Toolkit& tk, const Menu& menu, const MenuColors& colors, int col, int row) {
  // The cursor is hidden while the menu runs. It is turned back on afterwards, in the screen's
  // current cursor shape, only if it was visible before.
  bool cursor = tk.CursorVisible();
  tk.CursorOff();
  MenuRunner runner(tk, colors);
  const console::Screen& shown = tk.screen();
  std::vector<int> path;
  Place place = PlaceMenu(menu, col, row, shown.Cols(), shown.Rows());
  Outcome outcome = runner.Run(menu, place, &path);
  if (cursor) tk.CursorOn(tk.screen().cursor().shape);
  // Leaving without a choice returns the default value: not chosen, command 0 and an empty path.
  if (outcome.kind != Outcome::kChosen) return MenuChoice{};
  return MenuChoice{true, outcome.command, path};
}

}  // namespace pelk::toolkit
