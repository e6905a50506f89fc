// The menu bar and its pull-downs. The menu only picks a command: the entry
// chosen is handed to the main loop as the next command, exactly as if its
// key had been pressed. Titles, entries, hot letters and commands are data
// of the configuration.

#include <algorithm>
#include <cctype>
#include <functional>

#include "editor/screen/editor.h"

namespace pelk::editor {

namespace {

// The bar is a one-line box across the top of the screen: its frame on
// rows 1 and 3, the titles on row 2. A pull-down hangs from the bar's
// lower edge with its entries starting under the first letter of its title.
constexpr int kBarTop = 1;
constexpr int kBarHeight = 3;
constexpr int kTitleRow = 2;
constexpr int kPullDownRow = 3;

// The setting a toggle entry switches; nullopt for other entries.
std::optional<bool> ToggleState(const Config& config, Cmd cmd) {
  switch (cmd) {
    case Cmd::ToggleIndent: return config.AutoIndent;
    case Cmd::ToggleInsert: return config.InsertMode;
    case Cmd::ToggleWordwrap: return config.WordWrap;
    case Cmd::ToggleBackups: return config.Backups;
    case Cmd::ToggleEnterMatching: return config.EnterMatching;
    case Cmd::ToggleSwap: return config.SwapMode != 0;
    default: return std::nullopt;
  }
}

int Wrap(int index, int count) { return (index % count + count) % count; }

}  // namespace

// A toggle entry ends in "off" while its setting is on and in "on " while
// it is off: it says what choosing it does.
void Editor::RewriteToggleEntries() {
  for (PullDownMenu& menu : config_.Menus) {
    for (MenuEntry& entry : menu.entries) {
      std::optional<bool> on = ToggleState(config_, entry.command);
      if (!on || entry.text.size() < 2) continue;
      entry.text.replace(entry.text.size() - 2, 2, *on ? "ff" : "n ");
    }
  }
}

void Editor::DrawMenuBar(int selected) {
  PopUp bar{1, kBarTop, screen_cols_, kBarHeight};
  DrawFrame(bar, static_cast<uint8_t>(config_.MenuColor), "");
  for (int i = 0; i < static_cast<int>(config_.Menus.size()); ++i) {
    const PullDownMenu& menu = config_.Menus[i];
    auto attr = static_cast<uint8_t>(i == selected ? config_.MenuSelectColor : config_.MenuColor);
    PutText(menu.column, kTitleRow, menu.title, attr, menu.width);
  }
  console_.screen().cursor().visible = false;
}

std::optional<Cmd> Editor::PullDown(int index) {
  RewriteToggleEntries();
  const PullDownMenu& menu = config_.Menus[index];
  std::vector<std::string> texts;
  int widest = 0;
  for (const MenuEntry& entry : menu.entries) {
    texts.push_back(entry.text);
    widest = std::max(widest, static_cast<int>(entry.text.size()));
  }
  // The box's frame stands left of the title; a wide box near the right
  // edge moves left rather than losing the ends of its entries.
  int col = std::clamp(menu.column - 1, 1, std::max(1, screen_cols_ - (widest + 2) + 1));
  last_list_cmd_ = Cmd::Escape;  // what a box that cannot open counts as
  int choice = PullDownList(texts, col, kPullDownRow, "", menu.hot_letters);
  if (choice < 1 || choice > static_cast<int>(menu.entries.size())) return std::nullopt;
  return menu.entries[choice - 1].command;
}

bool Editor::MainMenu() {
  const int count = static_cast<int>(config_.Menus.size());
  if (count == 0) return false;
  PopUp bar{1, kBarTop, screen_cols_, kBarHeight};
  bool boxed = OpenBox(bar);
  int selected = Wrap(menu_index_, count);
  // The remembered menu's pull-down opens at once, except for a macro that
  // goes on with a letter: the letter picks the menu (Alt-F, Alt-P, Alt-Q).
  bool open = !(player_.running() && !paused_);
  bool left = false;
  std::optional<Cmd> chosen;
  // A resize while a pull-down is open repaints the windows: the bar the
  // pull-down hangs from is drawn again before the pull-down itself.
  under_boxes_ = [&] { DrawMenuBar(selected); };
  struct Forget {
    std::function<void()>& hook;
    ~Forget() { hook = nullptr; }
  } forget{under_boxes_};  // also when the menu is left by an exception
  while (!chosen && !left) {
    DrawMenuBar(selected);
    if (open) {
      chosen = PullDown(selected);
      if (last_list_cmd_ == Cmd::CursorLeft) {
        selected = Wrap(selected - 1, count);
      } else if (last_list_cmd_ == Cmd::CursorRight) {
        selected = Wrap(selected + 1, count);
      } else {
        open = false;  // Escape: back to the bar
      }
      continue;
    }
    switch (ReadCommand()) {
      case Cmd::BegFile: case Cmd::BegLine: case Cmd::BegScreen: case Cmd::PageUp:
        selected = 0;
        break;
      case Cmd::EndFile: case Cmd::EndLine: case Cmd::EndScreen: case Cmd::PageDown:
        selected = count - 1;
        break;
      case Cmd::CursorLeft: selected = Wrap(selected - 1, count); break;
      case Cmd::CursorRight: selected = Wrap(selected + 1, count); break;
      case Cmd::CursorDown: case Cmd::CursorUp: case Cmd::CReturn: open = true; break;
      case Cmd::Escape: case Cmd::MainMenu: left = true; break;
      case Cmd::InsertChar:
        if (typed_char_ == ' ') {
          selected = Wrap(selected + 1, count);
          break;
        }
        for (int i = 0; i < count; ++i) {
          const std::string& title = config_.Menus[i].title;
          if (!title.empty() && std::toupper(typed_char_) == std::toupper(static_cast<uint8_t>(title[0]))) {
            selected = i;
            open = true;
            break;
          }
        }
        break;
      default:
        break;
    }
  }
  if (boxed) CloseBox(bar);
  redraw_all_ = true;
  if (!chosen) return false;
  menu_index_ = selected;
  pending_ = *chosen;
  has_pending_ = true;
  return true;
}

}  // namespace pelk::editor
