// Movement, scrolling and paragraph commands.

#include <algorithm>

#include "editor/screen/editor.h"

namespace pelk::editor {

bool Editor::MoveLines(LineNo delta, bool keep_row) {
  TextBuffer& b = Cur();
  LineNo target = std::clamp<LineNo>(b.line + delta, 1, std::max<LineNo>(b.count, 1));
  if (target == b.line) return false;
  int row = b.win_row;
  GoToLine(target);
  if (keep_row) b.win_row = row;
  FixCursor();
  return true;
}

bool Editor::BegFile() {
  GoToLine(1);
  Cur().col = 1;
  Cur().win_row = 1;
  return true;
}

bool Editor::BegLine() {
  Cur().col = 1;
  return true;
}

bool Editor::BegScreen() {
  TextBuffer& b = Cur();
  if (b.win_row == 1) return false;
  model_.MoveToLine(b.line - (b.win_row - 1));
  b.win_row = 1;
  return true;
}

bool Editor::EndScreen() {
  TextBuffer& b = Cur();
  LineNo target = std::min<LineNo>(b.line + (CurTextRows() - b.win_row), std::max<LineNo>(b.count, 1));
  if (target == b.line) return false;
  GoToLine(target);
  return true;
}

bool Editor::CursorDown() {
  TextBuffer& b = Cur();
  if (b.line >= b.count) return false;
  model_.NextLine();
  ++b.win_row;
  return true;
}

bool Editor::CursorUp() {
  TextBuffer& b = Cur();
  if (b.line <= 1) return false;
  model_.MoveToLine(b.line - 1);
  if (b.win_row > 1) --b.win_row;
  return true;
}

bool Editor::CursorLeft() {
  if (Cur().col <= 1) return false;
  --Cur().col;
  return true;
}

bool Editor::CursorRight() {
  if (Cur().col >= kMaxLine) return false;
  ++Cur().col;
  return true;
}

bool Editor::EndFile() {
  TextBuffer& b = Cur();
  GoToLine(b.count);
  b.win_row = CurTextRows();
  return EndLine() || true;
}

// The cursor goes one past the end of the text, or one past its last non-blank when trailing
// spaces are stripped, and never beyond kMaxLine.
bool Editor::EndLine() {
  std::string_view text = Ln().View();
  int end = config_.StripTrailingSpaces ? LastNonBlank(text) : static_cast<int>(text.size());
  Cur().col = std::min(end + 1, kMaxLine);
  return true;
}

// Both questions offer their last answer as the default.
bool Editor::GotoLine() {
  // The answer becomes the next default even when it is empty. Text that is not a number gives 0
  // to GoToLine.
  std::optional<std::string> answer = Prompt("Goto line:", goto_line_answer_, 9, true);
  if (!answer) return false;
  goto_line_answer_ = *answer;
  if (answer->empty()) return false;
  GoToLine(std::atoi(answer->c_str()));
  return true;
}

bool Editor::GotoColumn() {
  std::optional<std::string> answer = Prompt("Goto column:", goto_column_answer_, 3, true);
  if (!answer) return false;
  goto_column_answer_ = *answer;
  if (answer->empty()) return false;
  SetCol(std::atoi(answer->c_str()));
  return true;
}

// Each move is at least one line, even in a tiny window. A page moves one line less than the
// window, so the old bottom line becomes the new top.
bool Editor::HalfPageDown() { return MoveLines(std::max(1, CurTextRows() / 2), true); }
bool Editor::HalfPageUp() { return MoveLines(-std::max(1, CurTextRows() / 2), true); }
bool Editor::PageDown() { return MoveLines(std::max(1, CurTextRows() - 1), true); }
bool Editor::PageUp() { return MoveLines(-std::max(1, CurTextRows() - 1), true); }
bool Editor::RollDown() { return MoveLines(1, true); }
bool Editor::RollUp() { return MoveLines(-1, true); }

// These three change only the cursor's window row, not its line.
bool Editor::MakeBotOfScreen() {
  Cur().win_row = CurTextRows();
  return true;
}

bool Editor::MakeCtrOfScreen() {
  Cur().win_row = std::max(1, CurTextRows() / 2);
  return true;
}

bool Editor::MakeTopOfScreen() {
  Cur().win_row = 1;
  return true;
}

bool Editor::ScrollDown() {
  TextBuffer& b = Cur();
  // The top line is line - win_row + 1. The text moves up one row: the cursor keeps its line and
  // rises one row, or on row 1 it moves on to the next line.
  LineNo top = b.line - b.win_row + 1;
  if (top >= b.count) return false;
  if (b.win_row > 1) {
    --b.win_row;
  } else {
    model_.NextLine();
  }
  return true;
}

bool Editor::ScrollUp() {
  TextBuffer& b = Cur();
  LineNo top = b.line - b.win_row + 1;
  if (top <= 1) return false;
  // This mirrors ScrollDown: the cursor moves down a row, or on the bottom row it goes back a
  // line.
  if (b.win_row < CurTextRows()) {
    ++b.win_row;
  } else {
    model_.PrevLine();
  }
  return true;
}

bool Editor::ScreenLeft() {
  TextBuffer& b = Cur();
  // The view and the cursor shift together, by at least one column; the shift is refused when the
  // cursor would pass kMaxLine.
  int step = std::max<int>(1, config_.HorizontalStep);
  if (b.col + step > kMaxLine) return false;
  b.left += step;
  b.col += step;
  return true;
}

bool Editor::ScreenRight() {
  TextBuffer& b = Cur();
  if (b.left == 0) return false;
  // The step is capped at left, so the view never shifts past column 1.
  int step = std::min<int>(std::max<int>(1, config_.HorizontalStep), b.left);
  b.left -= step;
  b.col -= step;
  return true;
}

bool Editor::PrevPosition() {
  TextBuffer& b = Cur();
  Position target = b.prev_pos;
  model_.MoveToLine(target.line);
  b.col = target.col;
  b.win_row = target.row;
  return true;
}

bool Editor::NextPara() {
  TextBuffer& b = Cur();
  LineNo n = b.line;
  while (n <= b.count && !IsBlankLine(n)) ++n;
  while (n <= b.count && IsBlankLine(n)) ++n;
  if (n > b.count) return false;
  GoToLine(n);
  b.col = FirstNonBlank(Ln().View());
  return true;
}

bool Editor::BegPara() {
  TextBuffer& b = Cur();
  LineNo n = b.line;
  bool at_start = n <= 1 || IsBlankLine(n) || IsBlankLine(n - 1);
  if (at_start) {
    --n;
    while (n >= 1 && IsBlankLine(n)) --n;
  }
  if (n < 1) return false;
  while (n > 1 && !IsBlankLine(n - 1)) --n;
  GoToLine(n);
  b.col = std::max(1, FirstNonBlank(Ln().View()));
  return true;
}

bool Editor::EndPara() {
  TextBuffer& b = Cur();
  LineNo n = b.line;
  while (n <= b.count && IsBlankLine(n)) ++n;
  if (n > b.count) return false;
  while (n < b.count && !IsBlankLine(n + 1)) ++n;
  GoToLine(n);
  return EndLine();
}

}  // namespace pelk::editor
