// Windows on the screen: layout, status lines, text rows and the cursor.
// Every repaint redraws into the cell screen; the console sends the
// terminal only the cells that changed, so a repaint after a keystroke
// costs the changed row and the status line.

#include <algorithm>

#include "editor/screen/editor.h"

namespace pelk::editor {

namespace {

// Drawn in EofColor on the row just after the last line, and only when ShowEofMarker is set;
// PaintTextRow clips it to the window width.
constexpr std::string_view kEofMarker = "<*** End of File ***>";

// Status line columns (1-based).
constexpr int kLineNoCol = 3;
// The status line reads "L", the line number from column 3, "C" at column 11 and the column number
// from column 13. The flags follow at 19, 20 and 21, so a fresh file shows "L 1       C 1
// IAW".
constexpr int kColNoCol = 13;
constexpr int kInsertFlagCol = 19;
constexpr int kIndentFlagCol = 20;
constexpr int kWrapFlagCol = 21;
// Column 22 holds the macro flag and column 23 the box-drawing flag.
constexpr int kMemoryCol = 26;
// Column 34 is the "*" for a changed file, and the file name starts right after it.
constexpr int kModifiedCol = 34;
constexpr int kNameCol = 35;
// 35 + 46 - 1 = 80 = kStatusWidth, so the longest name kept ends exactly at the last column of the
// built line.
constexpr size_t kNameWidth = 46;
// The line is built at least this wide so that every fixed column exists before it is cut to the
// window's width.
constexpr int kStatusWidth = 80;

// Writes text at a 1-based column over the existing characters. Characters past the line's end are
// dropped, so the string never grows.
void Place(std::string& line, int col, std::string_view text) {
  for (size_t i = 0; i < text.size() && col - 1 + i < line.size(); ++i) line[col - 1 + i] = text[i];
}

}  // namespace

// Resets the screen to a single window over the whole screen, or inside the frame when FrameScreen
// is set, and ends any zoom. redraw_all_ makes the next Paint draw the frame again.
void Editor::Layout() {
  screen_cols_ = console_.screen().Cols();
  screen_rows_ = console_.screen().Rows();
  EditWindow w;
  // Copying the current window keeps its buffer and cursor fields. On the first layout there is
  // none, and a default window is used.
  if (!windows_.empty()) w = windows_[cur_win_];
  // The frame takes the outer row or column on each side: 80x25 framed gives rows 2..24 and
  // columns 2..79.
  w.top = config_.FrameScreen ? 2 : 1;
  w.bottom = config_.FrameScreen ? screen_rows_ - 1 : screen_rows_;
  w.left = config_.FrameScreen ? 2 : 1;
  w.right = config_.FrameScreen ? screen_cols_ - 1 : screen_cols_;
  w.number = 1;
  windows_.assign(1, w);
  cur_win_ = 0;
  zoomed_ = false;
  redraw_all_ = true;
}

// With the status line at the top (position 0), the text starts one row lower.
int Editor::TextTop(const EditWindow& w) const { return w.top + (config_.StatusLinePosition == 0 ? 1 : 0); }

// Positions other than 0 (top) and 1 (bottom) have no status line. The result is at least 1, so a
// 13-row window with a status line has 12 text rows and a 1-row one still has 1.
int Editor::TextRows(const EditWindow& w) const {
  bool has_status = config_.StatusLinePosition == 0 || config_.StatusLinePosition == 1;
  return std::max(1, w.Height() - (has_status ? 1 : 0));
}

// 0 means "no status line", and PaintStatus returns early on it.
int Editor::StatusRow(const EditWindow& w) const {
  if (config_.StatusLinePosition == 0) return w.top;
  if (config_.StatusLinePosition == 1) return w.bottom;
  return 0;
}

// col and row are 1-based, while screen.Put takes 0-based cells. Text shorter than width is padded
// with spaces, so old cells are cleared; text beyond width is cut.
void Editor::PutText(int col, int row, std::string_view text, uint8_t attr, int width) {
  console::Screen& screen = console_.screen();
  for (int i = 0; i < width; ++i) {
    uint8_t ch = i < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[i]) : ' ';
    screen.Put(col - 1 + i, row - 1, console::Cell{ch, console::Attr(attr)});
  }
}

// The working line is committed first, so the node and position copied into the window describe
// stored text.
void Editor::SaveWindowState() {
  if (windows_.empty() || !model_.current()) return;
  EditWindow& w = windows_[cur_win_];
  TextBuffer& b = Cur();
  model_.CommitLine();
  w.buffer = &b;
  w.node = b.node;
  w.line = b.line;
  w.col = b.col;
  w.win_row = b.win_row;
  w.left_offset = b.left;
}

// The commit and the kill-piece flush run before the position fields are overwritten, because they
// act on the buffer's current line. FetchLine then loads the restored line into the working copy.
void Editor::LoadWindowState() {
  EditWindow& w = windows_[cur_win_];
  if (!w.buffer) return;
  model_.SwitchTo(w.buffer->id);
  TextBuffer& b = Cur();
  model_.CommitLine();
  model_.FlushKillPiece();
  b.node = w.node;
  b.line = w.line;
  b.col = w.col;
  b.win_row = w.win_row;
  b.left = w.left_offset;
  model_.FetchLine();
  VisitCurrent();
}

// Clamps the column and scrolls sideways so the cursor stays within window columns
// left+1..left+width. For example, with width 78 and col 100 at left 0, left becomes 22; with col
// 5 at left 10, left becomes 4.
void Editor::FixCursor() {
  TextBuffer& b = Cur();
  EditWindow& w = windows_[cur_win_];
  w.buffer = &b;
  b.col = std::clamp(b.col, 1, kMaxLine);
  int width = w.Width();
  if (b.col - b.left > width) b.left = b.col - width;
  if (b.col - b.left < 1) b.left = b.col - 1;
  b.win_row = std::clamp(b.win_row, 1, TextRows(w));
  b.win_row = std::min<LineNo>(b.win_row, std::max<LineNo>(b.line, 1));
}

void Editor::Paint() {
  if (!model_.current() || windows_.empty()) return;
  if (!Cur().IsFile()) {
    // No file is open (a "File to edit:" question follows): the windows
    // show nothing rather than a closed file or a scrap buffer.
    for (int r = 1; r <= screen_rows_; ++r) {
      // Each row is blanked at full screen width in TextColor.
      PutText(1, r, "", static_cast<uint8_t>(config_.TextColor), screen_cols_);
    }
    return;
  }
  FixCursor();
  // Window painting never touches the border cells, so the frame is drawn only on a full redraw.
  // The corners are put last and overwrite the edge characters there.
  if (config_.FrameScreen && redraw_all_) {
    console::Screen& s = console_.screen();
    console::Attr attr(static_cast<uint8_t>(config_.BoxColor));
    for (int c = 0; c < screen_cols_; ++c) {
      s.Put(c, 0, {0xCD, attr});
      s.Put(c, screen_rows_ - 1, {0xCD, attr});
    }
    for (int r = 0; r < screen_rows_; ++r) {
      s.Put(0, r, {0xBA, attr});
      s.Put(screen_cols_ - 1, r, {0xBA, attr});
    }
    s.Put(0, 0, {0xC9, attr});
    s.Put(screen_cols_ - 1, 0, {0xBB, attr});
    s.Put(0, screen_rows_ - 1, {0xC8, attr});
    s.Put(screen_cols_ - 1, screen_rows_ - 1, {0xBC, attr});
  }
  for (int i = 0; i < static_cast<int>(windows_.size()); ++i) {
    // A zoomed window covers the others.
    if (!zoomed_ || i == cur_win_) PaintWindow(i);
  }
  // A highlight lasts for one repaint only.
  highlight_.on = false;
  redraw_all_ = false;
  // The cursor is placed after every window is drawn, using the current window.
  PlaceCursor();
}

// The current window reads the live buffer, and any other window reads its saved copy. The node of
// the top row is found by walking back win_row - 1 nodes from the cursor's node.
void Editor::PaintWindow(int index) {
  EditWindow& w = windows_[index];
  bool current = index == cur_win_;
  const TextBuffer* b = current ? model_.current() : w.buffer;
  if (!b) return;
  LineNo line = current ? b->line : w.line;
  HeapRef ref = current ? b->node : w.node;
  int win_row = current ? b->win_row : w.win_row;
  if (b->count == 0) {
    line = 1;
    ref = b->head;
    win_row = 1;
  }
  // Lines deleted above another window's cursor can leave its row below
  // its line number; walking back past line 1 would wrap round the list.
  win_row = std::clamp<int>(win_row, 1, std::max<LineNo>(line, 1));
  for (int k = 1; k < win_row; ++k) ref = model_.PrevNode(ref);
  LineNo top = line - win_row + 1;
  int rows = TextRows(w);
  for (int r = 1; r <= rows; ++r) {
    PaintTextRow(index, r, top + r - 1, ref);
    // Rows past the last line still step ref; PaintTextRow shows them as blank or as the end
    // marker without reading it.
    if (top + r - 1 >= 1) ref = model_.NextNode(ref);
  }
  // While a message is shown for the current window, its status row is left alone so the message
  // stays.
  if (!(current && message_shown_)) PaintStatus(index);
}

void Editor::PaintTextRow(int index, int row, LineNo n, HeapRef ref) {
  EditWindow& w = windows_[index];
  bool current = index == cur_win_;
  const TextBuffer* b = current ? model_.current() : w.buffer;
  int screen_row = TextTop(w) + row - 1;
  int left = current ? b->left : w.left_offset;
  LineNo cur_line = current ? b->line : w.line;
  // Rows outside 1..count are blanked, and the row at count + 1 gets the marker when enabled.
  if (n < 1 || n > b->count) {
    bool eof = n == b->count + 1 && config_.ShowEofMarker;
    PutText(w.left, screen_row, "", static_cast<uint8_t>(config_.TextColor), w.Width());
    if (eof) PutText(w.left, screen_row, kEofMarker, static_cast<uint8_t>(config_.EofColor),
                     std::min<int>(kEofMarker.size(), w.Width()));
    return;
  }
  std::string text;
  // Another window on the current buffer shows the line being edited from
  // the working copy too: the node is stale until the line is committed.
  bool working_copy = b == model_.current() && n == b->line;
  if (working_copy) {
    text = std::string(model_.line().View());
  } else {
    // Stored text expands tabs to the next multiple of phys_tab: with phys_tab 8 and 3 characters
    // so far, a tab adds 5 spaces.
    std::string_view raw = model_.NodeText(ref);
    for (char ch : raw) {
      if (text.size() >= kMaxLine) break;
      if (ch == '\t' && config_.TabsExpand) {
        text.append(b->phys_tab - text.size() % b->phys_tab, ' ');
      } else {
        text.push_back(ch);
      }
    }
  }
  // The first left characters are scrolled off to the left.
  std::string visible = left < static_cast<int>(text.size()) ? text.substr(left) : "";
  // Only the current window colours its cursor line.
  uint8_t attr = static_cast<uint8_t>(current && n == cur_line ? config_.CursorLineColor : config_.TextColor);
  PutText(w.left, screen_row, visible, attr, w.Width());
  const Block& blk = model_.block();
  // Block cells are recoloured after the row is drawn, so the characters stay. A column block
  // covers begin_col up to but not including end_col. A stream block starts at begin_col on its
  // first line and stops before end_col on its last, capped at the text's end. A line block covers
  // the whole text.
  if (blk.marked && blk.buffer_id == b->id && n >= blk.begin_line && n <= blk.end_line) {
    int from = 1, to = kMaxLine + 1;
    if (blk.type == BlockType::kColumn) {
      from = blk.begin_col;
      to = blk.end_col;
    } else if (blk.type != BlockType::kLine) {
      if (n == blk.begin_line) from = blk.begin_col;
      if (n == blk.end_line) to = blk.end_col;
      to = std::min<int>(to, static_cast<int>(text.size()) + 1);
    } else {
      to = static_cast<int>(text.size()) + 1;
    }
    console::Screen& screen = console_.screen();
    // c is a 1-based text column; its 0-based screen x is w.left + c - left - 2. For example,
    // w.left 1, left 10, c 12 gives x 1. Starting at left + 1 skips columns scrolled off.
    for (int c = std::max(from, left + 1); c < to && c - left <= w.Width(); ++c) {
      console::Cell cell = screen.Get(w.left - 1 + c - left - 1, screen_row - 1);
      cell.attr = console::Attr(static_cast<uint8_t>(config_.BlockColor));
      screen.Put(w.left - 1 + c - left - 1, screen_row - 1, cell);
    }
  }
  // The highlight is drawn last, over any block colour.
  PaintHighlight(index, n, screen_row);
}

void Editor::PaintStatus(int index) {
  EditWindow& w = windows_[index];
  int row = StatusRow(w);
  if (row == 0) return;
  bool current = index == cur_win_;
  const TextBuffer* b = current ? model_.current() : w.buffer;
  if (!b) return;
  std::string line(std::max(w.Width(), kStatusWidth), config_.StatusFill);
  Place(line, 1, "L");
  Place(line, kLineNoCol, std::to_string(current ? b->line : w.line));
  Place(line, 11, "C");
  Place(line, kColNoCol, std::to_string(current ? b->col : w.col));
  if (config_.InsertMode) Place(line, kInsertFlagCol, "I");
  if (config_.AutoIndent) Place(line, kIndentFlagCol, "A");
  if (config_.WordWrap) Place(line, kWrapFlagCol, "W");
  PlaceMacroFlag(line);
  // Free heap in whole KiB is cut to 8 characters so it ends before the modified flag at column
  // 34.
  std::string memory = std::to_string(model_.heap().TotalFree() / 1024) + "k";
  Place(line, kMemoryCol, memory.substr(0, kModifiedCol - kMemoryCol));
  constexpr int kBoxFlagCol = 23;
  if (box_draw_) Place(line, kBoxFlagCol, "B");
  // An uncommitted edit of the working line also counts as a change.
  bool modified = b->modified || (b == model_.current() && model_.line().dirty);
  line[kModifiedCol - 1] = modified ? '*' : ' ';
  std::string_view name = b->name;
  // A long name keeps its tail, where the file name is.
  if (name.size() > kNameWidth) name = name.substr(name.size() - kNameWidth);
  line.replace(kNameCol - 1, name.size(), name);
  // A window narrower than 80 columns loses the right part of the line, name included.
  line.resize(w.Width());
  PutText(w.left, row, line, static_cast<uint8_t>(config_.StatusColor), w.Width());
}

// Console coordinates are 0-based: a window left of 1 with WinCol 5 gives col 4, and TextTop 2
// with win_row 1 gives row 1. BlockCursor takes precedence over CursorShapes; with neither set,
// the shape is left as it was.
void Editor::PlaceCursor() {
  console::Cursor& cursor = console_.screen().cursor();
  const EditWindow& w = windows_[cur_win_];
  cursor.col = w.left - 1 + Cur().WinCol() - 1;
  cursor.row = TextTop(w) + Cur().win_row - 2;
  cursor.visible = true;
  if (config_.BlockCursor) {
    cursor.shape = console::CursorShape::kBlock;
  } else if (config_.CursorShapes) {
    cursor.shape = config_.InsertMode ? console::CursorShape::kHalf : console::CursorShape::kUnderline;
  }
}

}  // namespace pelk::editor
