// Replacing the stored text of the current line as a whole: a replacement
// works on the stored characters it matched (a tab is one character there),
// not on the working copy, where tabs are expanded to blanks.

#include "editor/text/text_model.h"

namespace pelk::editor {

bool TextModel::ReplaceCurrentText(std::string_view stored) {
  if (!cur_ || cur_->line < 1 || cur_->line > cur_->count) return false;
  CommitLine();
  if (config_.StripTrailingSpaces) {
    while (!stored.empty() && stored.back() == ' ') stored.remove_suffix(1);
  }
  if (stored.size() > static_cast<size_t>(kMaxLine)) return false;
  if (!StoreLine(stored)) {
    hooks_.Error(msg::kOutOfMemory);
    return false;
  }
  cur_->modified = true;
  FetchLine();
  return true;
}

}  // namespace pelk::editor
