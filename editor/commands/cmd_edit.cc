// Editing commands inside and between lines.

#include <algorithm>
#include <cstdio>

#include "editor/screen/editor.h"

namespace pelk::editor {

namespace {
// How far CReturn looks up for a line to take the indent from.
constexpr int kIndentSearchLines = 100;
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr size_t kTypeAheadMax = 100;
}  // namespace

// In C mode a '}' typed on a blank line runs TabLeft before the brace goes in. Typing overwrites
// instead of inserting when InsertMode is off.
bool Editor::InsertCharCmd() {
  char ch = static_cast<char>(typed_char_);
  TextBuffer& b = Cur();
  if (b.c_mode && ch == '}' && FirstNonBlank(Ln().View()) == 0) TabLeft();
  bool ok = InsertText(std::string_view(&ch, 1), !config_.InsertMode);
  if (!ok) return false;
  // InsertText leaves the column alone, so the cursor is moved past the typed character here; a
  // closer inserted next then lands after it.
  ++b.col;
  size_t bracket = config_.BracketOpeners.find(ch);
  // The closer goes in at the new column without advancing it, so the cursor sits between the
  // pair. In C mode a '{' gets no closer, and an opener with no closer at the same index is
  // skipped.
  if (config_.EnterMatching && bracket != std::string::npos && !(b.c_mode && ch == '{') &&
      bracket < config_.BracketClosers.size()) {
    char closer = config_.BracketClosers[bracket];
    InsertText(std::string_view(&closer, 1), false);
  }
  // Wrapping starts only after a non-blank passes RightMargin. With margin 70, typing into column
  // 71 makes col 72, which is more than 71, and the line wraps. With AutoIndent, the wrapped text
  // takes the line's first non-blank column, at least 1.
  if (config_.WordWrap && ch != ' ' && b.col > config_.RightMargin + 1) {
    int indent = config_.AutoIndent ? std::max(1, FirstNonBlank(Ln().View())) : 1;
    WrapCurrentLine(indent);
  }
  return true;
}

bool Editor::CReturn() {
  TextBuffer& b = Cur();
  bool split = config_.InsertMode && !config_.EnterNoSplit;
  int indent = 0;
  bool open_brace = false;
  // The indent comes from the cursor line. When IndentFromLineAbove is set and that line is blank,
  // or the cursor is past the last line, up to 100 lines above are tried for the nearest non-blank
  // one.
  if (config_.AutoIndent || b.c_mode) {
    LineNo n = std::min(b.line, b.count);
    std::string text;
    for (int i = 0; n >= 1 && i < kIndentSearchLines; ++i, --n) {
      text = model_.LineText(n);
      if (n == b.line && !config_.IndentFromLineAbove) break;
      if (FirstNonBlank(text) != 0) break;
    }
    // On the cursor line only the text before the cursor is scanned. In C mode, a '{' met scanning
    // backward before any '}' makes the new line one tab further in.
    if (n >= 1 && FirstNonBlank(text) != 0) {
      std::string_view scan = text;
      if (n == b.line) scan = scan.substr(0, std::min<size_t>(scan.size(), b.col - 1));
      for (size_t i = scan.size(); b.c_mode && i > 0; --i) {
        if (scan[i - 1] == '}') break;
        if (scan[i - 1] == '{') {
          open_brace = true;
          break;
        }
      }
      if (config_.AutoIndent) indent = FirstNonBlank(text);
    }
  }
  // In insert mode, unless EnterNoSplit is set, the line is cut at the cursor and the indent is
  // typed as spaces. Otherwise the cursor only moves down, and an empty line is appended first
  // when it is on or past the last line.
  if (split) {
    if (b.line > b.count) model_.CommitLine();
    SplitAt(b.col);
    model_.NextLine();
    ++b.win_row;
    b.col = 1;
    if (config_.AutoIndent && indent > 1) InsertText(std::string(indent - 1, ' '), false);
  } else {
    if (b.line >= b.count) {
      model_.CommitLine();
      model_.InsertLineAfter("");
    }
    model_.NextLine();
    ++b.win_row;
  }
  b.col = std::max(indent, 1);
  if (b.c_mode && open_brace) TabRight();
  redraw_all_ = true;
  return true;
}

// Text from col on moves to a new line after the cursor line. A col past the end leaves the line
// whole and adds an empty line. The block then learns of the split at this line and column.
bool Editor::SplitAt(int col) {
  LineEditor& ln = Ln();
  std::string rest;
  if (col <= ln.len) rest.assign(ln.text + col - 1, ln.len - (col - 1));
  if (col - 1 < ln.len) ln.len = col - 1;
  model_.Touch();
  if (!model_.InsertLineAfter(rest)) return false;
  model_.BlockLineSplit(Cur().line, col);
  return true;
}

bool Editor::BackspaceCmd() {
  TextBuffer& b = Cur();
  if (b.col == 1) {
    if (b.line <= 1) return false;
    model_.PrevLine();
    --b.win_row;
    int end = Ln().len + 1;
    b.col = end;
    JoinNext(end);
    b.col = end;
    return true;
  }
  --b.col;
  if (config_.InsertMode) {
    DeleteChars(b.col, 1);
  } else if (b.col <= Ln().len) {
    Ln().text[b.col - 1] = ' ';
    model_.Touch();
  }
  return true;
}

bool Editor::DelCh() {
  TextBuffer& b = Cur();
  // Past the end, the next line joins only when DelJoinsLines is set; otherwise it fails. A
  // deleted character is collected as a kill piece.
  if (b.col > Ln().len) return config_.DelJoinsLines && JoinNext(b.col);
  model_.CollectKillPiece(std::string_view(Ln().text + b.col - 1, 1));
  DeleteChars(b.col, 1);
  return true;
}

bool Editor::DelLine() {
  TextBuffer& b = Cur();
  if (b.line < 1 || b.line > b.count) return false;
  // The line is committed first so that the kill buffer gets its edited text.
  model_.CommitLine();
  model_.AppendToKillBuffer(model_.LineText(b.line), false);
  model_.DeleteCurrentLine();
  redraw_all_ = true;
  return true;
}

bool Editor::DelToEol() {
  TextBuffer& b = Cur();
  // Fails only past the end, so an empty piece is never collected.
  if (b.col > Ln().len) return false;
  model_.CollectKillPiece(std::string_view(Ln().text + b.col - 1, Ln().len - b.col + 1));
  DeleteChars(b.col, Ln().len - b.col + 1);
  return true;
}

bool Editor::AddLine() {
  TextBuffer& b = Cur();
  if (b.line > b.count) model_.CommitLine();
  if (!model_.InsertLineAfter("")) return false;
  model_.NextLine();
  ++b.win_row;
  b.col = 1;
  redraw_all_ = true;
  return true;
}

bool Editor::InsertLineCmd() {
  if (!model_.InsertLineBefore("")) return false;
  Cur().col = 1;
  redraw_all_ = true;
  return true;
}

bool Editor::DupLine() {
  TextBuffer& b = Cur();
  if (b.line < 1 || b.line > b.count) return false;
  std::string text(Ln().View());
  if (!model_.InsertLineAfter(text)) return false;
  model_.NextLine();
  ++b.win_row;
  redraw_all_ = true;
  return true;
}

// The line takes the first non-blank column of the line above, and the cursor keeps its place in
// the text. With an indent of 5 above, 9 here and the cursor at 12, eight columns go, four spaces
// come and the cursor moves to 8. A blank line counts its whole length as indent.
bool Editor::AlignLine() {
  TextBuffer& b = Cur();
  if (b.line <= 1) return false;
  int target = FirstNonBlank(model_.LineText(b.line - 1));
  if (target == 0) return false;
  int now = FirstNonBlank(Ln().View());
  if (now == 0) now = Ln().len + 1;
  int col = b.col;
  b.col = 1;
  DeleteChars(1, now - 1);
  if (target > 1) InsertText(std::string(target - 1, ' '), false);
  b.col = std::max(1, col + target - now);
  return true;
}

// Goes through InsertCharCmd, so bracket matching and wrapping apply. Fails when the line above is
// shorter than the cursor column.
bool Editor::CopyCharAbove() {
  TextBuffer& b = Cur();
  if (b.line <= 1) return false;
  std::string above = model_.LineText(b.line - 1);
  if (b.col > static_cast<int>(above.size())) return false;
  typed_char_ = static_cast<uint8_t>(above[b.col - 1]);
  return InsertCharCmd();
}

// Joins at the cursor when it is past the end, so the gap is kept as spaces; otherwise it joins at
// the line's end.
bool Editor::JoinLine() { return JoinNext(std::max(Cur().col, Ln().len + 1)); }

// A piece goes in at the cursor; a whole line goes in before the cursor line.
bool Editor::UnKill() {
  std::string text;
  bool piece = false;
  if (!model_.TakeKillEntry(&text, &piece)) return false;
  if (piece) {
    InsertPiece(text);
  } else {
    TextBuffer& b = Cur();
    if (b.line > b.count) model_.CommitLine();
    model_.InsertLineBefore(text);
    redraw_all_ = true;
  }
  return true;
}

// A piece goes in at the cursor. When the line would pass 512 characters,
// the text after the cursor moves to a line of its own, the piece goes in
// (what does not fit on a new line), and the moved text joins it again:
// what passes column 512 stays on the next line, as with JoinLine.
void Editor::InsertPiece(const std::string& text) {
  TextBuffer& b = Cur();
  int col = b.col;
  // With 512 as the limit, take a 500-character line, the cursor at 491 and a 30-character piece.
  // Room is 22, ten characters are split off and 22 go in. The other 8 go on a new line, and the
  // ten rejoin there to make 18.
  int room = kMaxLine - (col - 1);
  if (text.empty() || room <= 0) return;
  // The cursor may stand past the end, where the gap is filled with spaces, so the larger of the
  // two counts.
  if (std::max(Ln().len, col - 1) + static_cast<int>(text.size()) <= kMaxLine) {
    InsertText(text, false);
    return;
  }
  LineNo line = b.line;
  int row = b.win_row;
  bool rest = Ln().len >= col;
  if (rest && !SplitAt(col)) return;
  InsertText(std::string_view(text).substr(0, room), false);
  if (static_cast<int>(text.size()) > room) {
    model_.InsertLineAfter(std::string_view(text).substr(room));
    model_.NextLine();
  }
  if (rest) JoinNext(Ln().len + 1);
  // The cursor returns to where the piece began.
  model_.MoveToLine(line);
  b.col = col;
  b.win_row = row;
  redraw_all_ = true;
}

bool Editor::UndoCursorline() {
  // FetchLine reloads the stored line, dropping the edits; it fails when nothing changed.
  if (!Ln().changed) return false;
  model_.FetchLine();
  return true;
}

bool Editor::TypeFilename() {
  // The name is cut so that type_ahead_ grows to at most 100 characters; when it already holds
  // that many, nothing is added.
  type_ahead_.append(Cur().name.substr(0, kTypeAheadMax - std::min(kTypeAheadMax, type_ahead_.size())));
  return true;
}

bool Editor::TypeDate() {
  dos::DateTime now = clock_.Now();
  char text[32];
  // Produces the weekday, two spaces, month-day-year and two spaces; the cursor is then moved past
  // the text.
  std::snprintf(text, sizeof text, "%s  %02d-%02d-%04d  ", kWeekdays[now.weekday % 7], now.month, now.day,
                now.year);
  if (!InsertText(text, false)) return false;
  Cur().col += static_cast<int>(std::string_view(text).size());
  return true;
}

bool Editor::TypeTime() {
  dos::DateTime now = clock_.Now();
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d ", now.hour, now.minute, now.second);
  if (!InsertText(text, false)) return false;
  Cur().col += static_cast<int>(std::string_view(text).size());
  return true;
}

}  // namespace pelk::editor
