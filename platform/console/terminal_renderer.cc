#include "platform/console/terminal_renderer.h"

#include <algorithm>

#include "platform/console/cp437.h"

namespace pelk::console {

int AnsiColor(int dos_color) {
  // DOS: black blue green cyan red magenta brown grey.
  constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[dos_color & 7];
}

std::string TerminalRenderer::AttrCodes(Attr attr) const {
  std::string out = codes_.Normal();
  int fg = attr.Fg();
  int bg = attr.Bg();
  int colors = codes_.Colors();
  if (colors >= 16) {
    out += codes_.Foreground(AnsiColor(fg) + (fg & 8));
    out += codes_.Background(AnsiColor(bg) + (bg & 8));
  } else if (colors >= 8) {
    // Eight colours: bright foregrounds by bold; a bright background (the
    // "blink" bit that Pelk never blinks) loses its brightness.
    if (fg & 8) out += codes_.Bold();
    out += codes_.Foreground(AnsiColor(fg));
    out += codes_.Background(AnsiColor(bg));
  } else {
    // A monochrome screen as the PC's mono adapter showed colour programs:
    // light on dark is normal, dark on light is reverse.
    if ((bg & 7) > (fg & 7)) out += codes_.Reverse();
    if ((fg & 7) == 1 && (bg & 7) == 0) out += codes_.Underline();
    if (fg & 8) out += codes_.Bold();
  }
  return out;
}

void TerminalRenderer::Invalidate() {
  shown_ = Screen(shown_.Cols(), shown_.Rows());
  pen_.reset();
  cursor_visible_.reset();
  cursor_shape_.reset();
  col_ = row_ = -1;
}

void TerminalRenderer::Render(const Screen& screen, Size terminal, std::string* out) {
  if (shown_.Cols() != screen.Cols() || shown_.Rows() != screen.Rows()) {
    shown_.Resize(screen.Cols(), screen.Rows());
  }
  int rows = std::min(screen.Rows(), terminal.rows);
  int cols = std::min(screen.Cols(), terminal.cols);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      if (!screen.Written(c, r)) continue;
      Cell cell = screen.Get(c, r);
      if (shown_.Written(c, r) && shown_.Get(c, r) == cell) continue;
      RenderCell(c, r, cell, terminal, out);
    }
  }
  RenderCursor(screen.cursor(), terminal, out);
}

void TerminalRenderer::RenderCell(int col, int row, Cell cell, Size terminal, std::string* out) {
  bool last_cell = col == terminal.cols - 1 && row == terminal.rows - 1;
  if (last_cell && codes_.LastCellScrolls()) return;
  if (col != col_ || row != row_) *out += codes_.MoveTo(col, row);
  if (pen_ != cell.attr) {
    *out += AttrCodes(cell.attr);
    pen_ = cell.attr;
  }
  AppendUtf8(Cp437ToUnicode(cell.ch), out);
  shown_.Put(col, row, cell);
  col_ = col + 1;
  row_ = row;
  // At the right margin terminals differ on where the cursor is now.
  if (col_ >= terminal.cols) col_ = row_ = -1;
}

void TerminalRenderer::RenderCursor(const Cursor& cursor, Size terminal, std::string* out) {
  bool visible = cursor.visible && cursor.col >= 0 && cursor.row >= 0 &&
                 cursor.col < terminal.cols && cursor.row < terminal.rows;
  if (visible && (cursor.col != col_ || cursor.row != row_)) {
    *out += codes_.MoveTo(cursor.col, cursor.row);
    col_ = cursor.col;
    row_ = cursor.row;
  }
  if (cursor_visible_ != visible) {
    *out += codes_.ShowCursor(visible);
    cursor_visible_ = visible;
  }
  if (visible && cursor_shape_ != cursor.shape) {
    *out += codes_.ShapeCursor(cursor.shape);
    cursor_shape_ = cursor.shape;
  }
}

}  // namespace pelk::console
