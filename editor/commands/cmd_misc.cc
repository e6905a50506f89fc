// Toggles, Escape and RepeatCmd.

#include "editor/screen/editor.h"

namespace pelk::editor {

namespace {
// Length limit handed to the repeat-count prompt.
constexpr int kRepeatDigits = 4;
}  // namespace

bool Editor::ToggleTabsOut() {
  config_.TabsOut = !config_.TabsOut;
  return true;
}

bool Editor::ToggleTabsExpand() {
  // The line being edited is committed before the flip and fetched again after it, so it is
  // reloaded under the new tab setting; every shown line may change, hence the full redraw.
  model_.CommitLine();
  config_.TabsExpand = !config_.TabsExpand;
  model_.FetchLine();
  redraw_all_ = true;
  return true;
}

bool Editor::ToggleBackups() {
  config_.Backups = !config_.Backups;
  return true;
}

bool Editor::ToggleEnterMatching() {
  config_.EnterMatching = !config_.EnterMatching;
  return true;
}

bool Editor::ToggleIndent() {
  config_.AutoIndent = !config_.AutoIndent;
  return true;
}

bool Editor::ToggleInsert() {
  config_.InsertMode = !config_.InsertMode;
  return true;
}

bool Editor::ToggleWordwrap() {
  config_.WordWrap = !config_.WordWrap;
  return true;
}

bool Editor::ToggleSmartTabs() {
  config_.SmartTabs = !config_.SmartTabs;
  return true;
}

bool Editor::EscapeCmd() { return config_.EscapeOpensMenu && MainMenu(); }

// An answer that is empty, escaped or not a positive number (atoi gives 0) returns false. After a
// macro, "3" plays it three times at once through RepeatMacro; for any other command the count
// only goes into repeat_left_.
bool Editor::RepeatCmd() {
  std::optional<std::string> answer =
      Prompt("Repeat the previous command how many times?", std::to_string(repeat_count_), kRepeatDigits, true);
  if (!answer || answer->empty()) return false;
  int count = std::atoi(answer->c_str());
  if (count <= 0) return false;
  repeat_count_ = count;
  if (last_cmd_ == Cmd::MacroKey || last_cmd_ == Cmd::ExecuteScrap) return RepeatMacro(count);
  repeat_left_ = count;
  return true;
}

}  // namespace pelk::editor
