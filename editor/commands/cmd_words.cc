// Word, tab and paragraph commands.

#include <algorithm>

#include "editor/screen/editor.h"

namespace pelk::editor {

namespace {

// This is the upper bound that SetRightMargin passes to AskNumber.
constexpr int kMarginMax = 500;

// Asks for a number with the current value as default; nullopt on Escape,
// an empty answer or a value outside [low, high].
std::optional<int> AskNumber(Editor& editor, std::string_view question, int current, int digits, int low,
                             int high) {
  // The prompt is pre-filled with the current value, so Enter alone keeps it.
  std::optional<std::string> answer = editor.Prompt(question, std::to_string(current), digits, true);
  if (!answer || answer->empty()) return std::nullopt;
  // atoi gives 0 for an answer that starts with no digit. Every caller here has low of at least 1,
  // so such text comes back as nullopt.
  int value = std::atoi(answer->c_str());
  if (value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace

// Columns are 1-based, so the character under col is text[col - 1].
bool Editor::WordRight() {
  TextBuffer& b = Cur();
  std::string text(Ln().View());
  int len = static_cast<int>(text.size());
  int col = b.col;
  // This records whether the cursor started on a word. If so, it may stop just past the line's end
  // instead of moving to the next line.
  bool on_word = col <= len && IsWord(text[col - 1]);
  while (col <= len && IsWord(text[col - 1])) ++col;
  while (col <= len && !IsWord(text[col - 1])) ++col;
  // The word under the cursor is skipped, then the separators after it. In "ab cd" at column 1,
  // col reaches 3 and then 4, the start of "cd".
  if (col <= len) {
    b.col = col;
    return true;
  }
  if (on_word && b.col < kMaxLine) {
    b.col = len + 1;
    return true;
  }
  // Otherwise the search moves down line by line to the first word character, passing over blank
  // lines. At the last line it returns false with the cursor after that line's text.
  while (b.line < b.count) {
    CursorDown();
    text = std::string(Ln().View());
    len = static_cast<int>(text.size());
    col = 1;
    while (col <= len && !IsWord(text[col - 1])) ++col;
    b.col = std::min(col, kMaxLine);
    if (col <= len) return true;
  }
  b.col = std::min(len + 1, kMaxLine);
  return false;
}

bool Editor::WordLeft() {
  TextBuffer& b = Cur();
  std::string text(Ln().View());
  // The clamp lets a cursor past the line's end start from the last character.
  int col = std::min<int>(b.col - 1, static_cast<int>(text.size()));
  while (col >= 1 && !IsWord(text[col - 1])) --col;
  if (col < 1) {
    if (b.line <= 1) return false;
    CursorUp();
    b.col = std::min(Ln().len + 1, kMaxLine);
    return true;
  }
  while (col > 1 && IsWord(text[col - 2])) --col;
  b.col = col;
  return true;
}

bool Editor::DelRtWord() {
  TextBuffer& b = Cur();
  std::string text(Ln().View());
  int len = static_cast<int>(text.size());
  int col = b.col;
  // Past the line's end, the next line is joined at the cursor column.
  if (col > len) return JoinNext(col);
  // The default deletes one character, used when the cursor is on something that is neither a word
  // character nor a space.
  int end = col + 1;
  if (IsWord(text[col - 1])) {
    end = col;
    while (end <= len && IsWord(text[end - 1])) ++end;
    // Trailing spaces go with the word only when the cursor is at the word's start. In "foo  bar"
    // at column 1, "foo  " is deleted. From inside a word, only the rest of the word goes.
    if (col == 1 || !IsWord(text[col - 2])) {
      while (end <= len && text[end - 1] == ' ') ++end;
    }
  } else if (text[col - 1] == ' ') {
    end = col;
    while (end <= len && text[end - 1] == ' ') ++end;
  }
  // The removed piece is passed to model_.CollectKillPiece. DelLtWord passes nothing.
  model_.CollectKillPiece(std::string_view(text).substr(col - 1, end - col));
  DeleteChars(col, end - col);
  return true;
}

bool Editor::DelLtWord() {
  TextBuffer& b = Cur();
  std::string text(Ln().View());
  int len = static_cast<int>(text.size());
  int col = b.col;
  // At column 1, this behaves as a backspace.
  if (col == 1) return BackspaceCmd();
  // A cursor more than one past the end only moves to the end and deletes nothing.
  if (col > len + 1) {
    b.col = len + 1;
    return true;
  }
  // start walks left over the word, then over the spaces before it. In "ab  cd" at column 7, start
  // reaches 3, "  cd" is deleted and the cursor lands on column 3.
  int start = col - 1;
  char left = text[start - 1];
  if (IsWord(left)) {
    while (start > 1 && IsWord(text[start - 2])) --start;
    while (start > 1 && text[start - 2] == ' ') --start;
  } else if (left == ' ') {
    while (start > 1 && text[start - 2] == ' ') --start;
  }
  DeleteChars(start, col - start);
  b.col = start;
  return true;
}

bool Editor::TabRight() {
  // On a block, both tab keys shift the block by the cursor tab width instead of moving.
  if (TabShiftsBlockHere()) return ShiftBlock(Cur().cursor_tab, true);
  TextBuffer& b = Cur();
  // The width is kept at 1 or more so the modulo below never divides by zero.
  int width = std::max(1, b.cursor_tab);
  // This is the distance to the next tab stop. With width 8 at column 3, dist is 8 - 2 = 6, so the
  // cursor lands on column 9.
  int dist = width - (b.col - 1) % width;
  // Smart tabs look at the nearest non-blank line above. From the cursor column they skip the rest
  // of a word, then spaces, and aim at the next word's start. If that line ends first, the
  // tab-stop distance stays.
  if (config_.SmartTabs && !b.c_mode) {
    // min with count + 1 makes a cursor below the last line start looking at the last line.
    for (LineNo n = std::min(b.line, b.count + 1) - 1; n >= 1; --n) {
      std::string above = model_.LineText(n);
      if (FirstNonBlank(above) == 0) continue;
      int len = static_cast<int>(above.size());
      int c = b.col;
      while (c <= len && above[c - 1] != ' ') ++c;
      while (c <= len && above[c - 1] == ' ') ++c;
      // With "int  x" above and the cursor at column 1, c passes "int" to 4, then the spaces to 6,
      // so dist is 5.
      if (c <= len) dist = c - b.col;
      break;
    }
  }
  // A tab that would move past kMaxLine is refused before anything is inserted or moved.
  if (b.col + dist > kMaxLine) return false;
  if (!config_.InsertMode) {
    b.col += dist;
    return true;
  }
  if (!config_.TabsExpand) {
    // With TabsExpand off, one tab character is inserted and the cursor moves one column, not
    // dist.
    InsertText("\t", false);
    ++b.col;
    return true;
  }
  InsertText(std::string(dist, ' '), false);
  b.col += dist;
  return true;
}

bool Editor::TabLeft() {
  if (TabShiftsBlockHere()) return ShiftBlock(Cur().cursor_tab, false);
  TextBuffer& b = Cur();
  if (b.col <= 1) return false;
  int width = std::max(1, b.cursor_tab);
  // The target is the previous tab stop. With width 4, column 11 gives back 2 and target 9, and
  // column 9 gives back 0 and target 5.
  int back = (b.col - 1) % width;
  int target = std::max(1, b.col - (back == 0 ? width : back));
  if (!config_.InsertMode) {
    b.col = target;
    return true;
  }
  int start = b.col;
  while (start > target && Ln().At(start - 1) == ' ') --start;
  DeleteChars(start, std::min(b.col, Ln().len + 1) - start);
  b.col = start;
  return true;
}

bool Editor::CenterLine() {
  TextBuffer& b = Cur();
  // The line is trimmed at both ends, then padded on the left by half of what RightMargin leaves.
  // With margin 20, "hello" gets 7 spaces. Blank lines are left alone, and the result is cut to
  // kMaxLine.
  auto center = [&] {
    std::string text(Ln().View());
    int first = FirstNonBlank(text);
    if (first == 0) return;
    text = text.substr(first - 1, LastNonBlank(text) - first + 1);
    int lead = std::max(0, (config_.RightMargin - static_cast<int>(text.size())) / 2);
    std::string line = std::string(lead, ' ') + text;
    line.resize(std::min<size_t>(line.size(), kMaxLine));
    std::memcpy(Ln().text, line.data(), line.size());
    Ln().len = static_cast<int>(line.size());
    model_.Touch();
  };
  const Block& blk = model_.block();
  // Each line of a line block is centred in turn, then the cursor returns to its own line.
  if (InBlock() && blk.type == BlockType::kLine) {
    LineNo here = b.line;
    for (LineNo n = blk.begin_line; n <= blk.end_line; ++n) {
      model_.MoveToLine(n);
      center();
    }
    model_.MoveToLine(here);
  } else if (InBlock() && blk.type == BlockType::kColumn) {
    CenterColumns(blk);
  } else {
    center();
  }
  redraw_all_ = true;
  return true;
}

bool Editor::WrapPara() {
  TextBuffer& b = Cur();
  // The paragraph starts at the cursor line or the first non-blank line below it. If there is
  // none, nothing changes.
  LineNo n = std::min(b.line, b.count);
  while (n <= b.count && IsBlankLine(n)) ++n;
  if (n > b.count || n < 1) return false;
  GoToLine(n);
  int margin = config_.RightMargin;
  int indent = 1;
  // The indent comes from the paragraph's second line when there is one, otherwise the first. An
  // indent at or beyond the margin falls back to column 1.
  if (config_.AutoIndent) {
    bool second = n < b.count && !IsBlankLine(n + 1);
    indent = FirstNonBlank(model_.LineText(second ? n + 1 : n));
    if (indent >= margin) indent = 1;
  }
  for (;;) {
    int last = LastNonBlank(Ln().View());
    // A line that fits pulls the next line up after one space, and the extra leading spaces that
    // came with it are deleted. This stops at a blank line, the last line, or a blank current
    // line.
    if (last <= margin) {
      if (last == 0 || b.line >= b.count || IsBlankLine(b.line + 1)) break;
      JoinNext(last + 2);
      while (Ln().len >= last + 2 && Ln().text[last + 1] == ' ') DeleteChars(last + 2, 1);
      continue;
    }
    b.col = 1;
    // A line past the margin is broken by WrapCurrentLine. Wrapping continues on the line below
    // until that call fails.
    if (!WrapCurrentLine(indent)) break;
    CursorDown();
  }
  b.col = indent;
  redraw_all_ = true;
  return true;
}

bool Editor::SetRightMargin() {
  std::optional<int> value = AskNumber(*this, "Right margin [1..500]:", config_.RightMargin, 3, 1, kMarginMax);
  if (!value) return false;
  // The range check in AskNumber already limits the value to 1..500, so the cast to uint16_t keeps
  // it whole.
  config_.RightMargin = static_cast<uint16_t>(*value);
  return true;
}

bool Editor::SetPhysicalTabWidth() {
  std::optional<int> value = AskNumber(*this, "Physical tab width [2,4,8]:", Cur().phys_tab, 1, 2, 8);
  // The prompt accepts 2 to 8, but only 2, 4 and 8 are kept. A 6, for example, returns false.
  if (!value || (*value != 2 && *value != 4 && *value != 8)) return false;
  // The current line is committed before the width changes and fetched again after it.
  model_.CommitLine();
  Cur().phys_tab = *value;
  model_.FetchLine();
  redraw_all_ = true;
  return true;
}

bool Editor::SetCursorTabWidth() {
  std::optional<int> value = AskNumber(*this, "Cursor tab width [2..12]:", Cur().cursor_tab, 2, 2, 12);
  if (!value) return false;
  Cur().cursor_tab = *value;
  return true;
}

bool Editor::FilenameChars() {
  // These two commands only choose which of the two configured character sets is in use. Neither
  // changes the sets themselves.
  config_.WordCharsInUse = config_.FilenameWordChars;
  return true;
}

bool Editor::WordChars() {
  config_.WordCharsInUse = config_.NormalWordChars;
  return true;
}

}  // namespace pelk::editor
