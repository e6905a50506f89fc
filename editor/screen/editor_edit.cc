// Helpers of the editing commands: changing the working copy of the line,
// moving to another line, splitting, joining and wrapping lines.

#include <algorithm>

#include "editor/screen/editor.h"
#include "editor/text/text_block.h"

namespace pelk::editor {

int Editor::FirstNonBlank(std::string_view text) const {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ' ') return static_cast<int>(i) + 1;
  }
  return 0;
}

int Editor::LastNonBlank(std::string_view text) const {
  for (size_t i = text.size(); i > 0; --i) {
    if (text[i - 1] != ' ') return static_cast<int>(i);
  }
  return 0;
}

bool Editor::IsBlankLine(LineNo n) { return FirstNonBlank(model_.LineText(n)) == 0; }

bool Editor::InBlock() { return BlockHolds(model_.block(), Cur().id, Cur().line, Cur().col); }

bool Editor::InsertText(std::string_view text, bool overwrite) {
  LineEditor& ln = Ln();
  int col = Cur().col;
  if (text.empty() || col > kMaxLine) return false;
  if (ln.len < col - 1) {
    std::fill(ln.text + ln.len, ln.text + col - 1, ' ');
    ln.len = col - 1;
  }
  int n = std::min<int>(static_cast<int>(text.size()), kMaxLine - (col - 1));
  if (overwrite) {
    std::memcpy(ln.text + col - 1, text.data(), n);
    ln.len = std::max(ln.len, col - 1 + n);
  } else {
    int keep = std::min(ln.len - (col - 1), kMaxLine - (col - 1) - n);
    std::memmove(ln.text + col - 1 + n, ln.text + col - 1, std::max(keep, 0));
    std::memcpy(ln.text + col - 1, text.data(), n);
    ln.len = col - 1 + n + std::max(keep, 0);
    model_.BlockCharsMoved(Cur().line, col, n);
  }
  model_.Touch();
  return true;
}

void Editor::DeleteChars(int col, int count) {
  LineEditor& ln = Ln();
  if (col > ln.len || count <= 0) return;
  count = std::min(count, ln.len - col + 1);
  std::memmove(ln.text + col - 1, ln.text + col - 1 + count, ln.len - (col - 1) - count);
  ln.len -= count;
  model_.BlockCharsMoved(Cur().line, col, -count);
  model_.Touch();
}

void Editor::SetCol(int col) { Cur().col = std::clamp(col, 1, kMaxLine); }

void Editor::GoToLine(LineNo n) {
  LineNo before = Cur().line;
  model_.MoveToLine(n);
  Cur().win_row += Cur().line - before;
  FixCursor();
}

bool Editor::SplitLineCmd() {
  if (Cur().line > Cur().count) model_.CommitLine();
  return SplitAt(Cur().col);
}

// Appends the next line to the current one at column `at_col`.
bool Editor::JoinNext(int at_col) {
  TextBuffer& b = Cur();
  if (b.line >= b.count) return false;
  std::string next = model_.LineText(b.line + 1);
  LineEditor& ln = Ln();
  if (ln.len < at_col - 1) {
    std::fill(ln.text + ln.len, ln.text + at_col - 1, ' ');
    ln.len = at_col - 1;
  } else {
    ln.len = std::min(ln.len, at_col - 1);
  }
  int n = std::min<int>(next.size(), kMaxLine - ln.len);
  std::memcpy(ln.text + ln.len, next.data(), n);
  ln.len += n;
  model_.Touch();
  model_.CommitLine();
  model_.BlockLinesJoined(b.line, at_col, n, n == static_cast<int>(next.size()));
  // Delete the joined line and come back. What does not fit in a line
  // stays on the next line rather than being dropped.
  LineNo here = b.line;
  int row = b.win_row;
  model_.MoveToLine(here + 1);
  if (n < static_cast<int>(next.size())) {
    LineEditor& rest = Ln();
    rest.len = static_cast<int>(next.size()) - n;
    std::memmove(rest.text, next.data() + n, rest.len);
    model_.Touch();
    model_.CommitLine();
  } else {
    model_.DeleteCurrentLine();
  }
  model_.MoveToLine(here);
  b.win_row = row;
  redraw_all_ = true;
  return true;
}

// Wraps the current line at the right margin; the new line starts with
// indent - 1 blanks. False when the line has no place to break.
bool Editor::WrapCurrentLine(int indent) {
  std::string text(Ln().View());
  int len = static_cast<int>(text.size());
  int margin = config_.RightMargin;
  auto blank = [&](int c) { return c >= 1 && c <= len && text[c - 1] == ' '; };
  int c = std::min(margin + 1, len);
  while (c >= 1 && !blank(c)) --c;
  int word;
  if (c >= 1 && c > FirstNonBlank(text)) {
    word = c;
  } else {
    c = margin + 1;
    while (c <= len && !blank(c)) ++c;
    if (c > len) return false;
    word = c;
  }
  while (word <= len && blank(word)) ++word;
  if (word > len) return false;
  int col = Cur().col;
  if (!SplitAt(word)) return false;
  model_.NextLine();
  if (indent > 1) {
    Cur().col = 1;
    InsertText(std::string(indent - 1, ' '), false);
  }
  if (col >= word) {
    Cur().col = col - word + indent;
    ++Cur().win_row;
  } else {
    model_.PrevLine();
    Cur().col = col;
  }
  redraw_all_ = true;
  return true;
}

}  // namespace pelk::editor
