// The help screen: the configuration's compressed help text, expanded and
// drawn over the whole screen until a key is pressed.

#include "editor/screen/editor.h"

namespace pelk::editor {

bool Editor::Help() {
  std::vector<std::string> lines = ExpandHelp(config_.HelpText);
  // The page counts as an open box, so a resize while it is shown hands it
  // a key of its own to draw itself again.
  PopUp page{1, 1, screen_cols_, screen_rows_};
  bool boxed = OpenBox(page);
  auto attr = static_cast<uint8_t>(config_.HelpColor);
  for (;;) {
    for (int row = 1; row <= screen_rows_; ++row) {
      std::string_view text = row <= static_cast<int>(lines.size()) ? std::string_view(lines[row - 1]) : "";
      PutText(1, row, text, attr, screen_cols_);
    }
    console_.screen().cursor().visible = false;
    KeyInput in = ReadKey();
    bool resized = !in.is_char && in.code >= kKeyCodeCount;
    if (!resized) break;
  }
  if (boxed) CloseBox(page);
  redraw_all_ = true;
  return true;
}

}  // namespace pelk::editor
