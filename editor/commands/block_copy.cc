// Copying the block into a scrap buffer and cutting it out of the text.
// Lines the block covers whole are copied as stored (tabs kept); parts of
// lines are the marked screen columns, so what is copied and cut is what
// the block shows. A join that passes 512 characters carries the rest onto
// a new line instead of dropping it.

#include <algorithm>
#include <tuple>

#include "editor/screen/editor.h"
#include "editor/text/text_block.h"

namespace pelk::editor {

namespace {

bool CharType(BlockType type) { return type == BlockType::kChar || type == BlockType::kInclusive; }

}  // namespace

void Editor::EnsureCursorLine() {
  if (Cur().line <= Cur().count) return;
  model_.Touch();
  model_.CommitLine();
}

void Editor::SetLineText(std::string_view text) {
  LineEditor& ln = Ln();
  ln.len = static_cast<int>(std::min<size_t>(text.size(), kMaxLine));
  std::memcpy(ln.text, text.data(), ln.len);
  model_.Touch();
}

// Puts `text` into the current line (or a new line after it), carrying
// what passes column 512 onto further new lines; the cursor line ends on
// the last of them. Returns how many lines were added for the carry.
int Editor::PutWithCarry(std::string_view text, bool replace_current) {
  if (replace_current) {
    SetLineText(text.substr(0, kMaxLine));
  } else {
    model_.InsertLineAfter(text.substr(0, kMaxLine));
    model_.NextLine();
  }
  int extra = 0;
  for (size_t at = kMaxLine; at < text.size(); at += kMaxLine, ++extra) {
    model_.InsertLineAfter(text.substr(at, kMaxLine));
    model_.NextLine();
  }
  return extra;
}

// The cursor goes to (line, col). When the change began on the screen, the
// cursor's row follows its line; a change above the window leaves the row.
void Editor::ReturnTo(LineNo line, int col, LineNo from_line, int from_row, LineNo changed_from) {
  model_.MoveToLine(line);
  LineNo top = from_line - from_row + 1;
  Cur().win_row = changed_from >= top ? from_row + static_cast<int>(Cur().line - from_line) : from_row;
  SetCol(col);
  FixCursor();
}

bool Editor::CopyBlockInto(TextBuffer& scrap, const Block& blk, bool append) {
  // The old contents go only once the new ones are complete.
  LineNo old = scrap.count;
  bool memory = true;
  bool done = EachLine(blk.begin_line, std::min(blk.end_line, Cur().count), [&](LineNo n, std::string_view stored) {
    memory = model_.AppendLineTo(scrap, BlockLineText(blk, Cur().id, n, stored, Cur().phys_tab, config_.TabsExpand));
    return memory;
  });
  if (!done) {
    model_.DropLines(scrap, old + 1, scrap.count);
    if (!memory) ShowError(msg::kOutOfMemory);
    return false;
  }
  if (!append) model_.DropLines(scrap, 1, old);
  scrap.contents_type = static_cast<int>(blk.type);
  scrap.column_block_width = blk.type == BlockType::kColumn ? blk.end_col - blk.begin_col : 0;
  scrap.partial_end = 0;
  if (CharType(blk.type) && blk.end_col >= kBlockLineEnd) {
    scrap.partial_end = 2;
  } else if (CharType(blk.type) && blk.end_col > static_cast<int>(ScreenLine(blk.end_line).size()) + 1) {
    scrap.partial_end = 1;
  }
  return true;
}

void Editor::CutBlock(const Block& blk) {
  LineNo line = Cur().line;
  int col = Cur().col;
  int row = Cur().win_row;
  bool inside = BlockHolds(blk, Cur().id, line, col);
  model_.Unmark();
  LineNo new_line = line;
  int new_col = col;
  if (blk.type == BlockType::kLine) {
    model_.MoveToLine(blk.begin_line);
    for (LineNo n = blk.begin_line; n <= blk.end_line && Cur().line <= Cur().count; ++n) {
      model_.DeleteCurrentLine();
    }
    if (inside) new_line = blk.begin_line;
    if (line > blk.end_line) new_line -= blk.end_line - blk.begin_line + 1;
  } else if (blk.type == BlockType::kColumn) {
    for (LineNo n = blk.begin_line; n <= blk.end_line && n <= Cur().count; ++n) {
      model_.MoveToLine(n);
      DeleteChars(blk.begin_col, std::min(blk.end_col, Ln().len + 1) - blk.begin_col);
    }
    if (inside) new_line = blk.begin_line, new_col = blk.begin_col;
    if (!inside && line >= blk.begin_line && line <= blk.end_line && col >= blk.end_col) {
      new_col -= blk.end_col - blk.begin_col;
    }
  } else {
    CutCharBlock(blk, &new_line, &new_col);
    if (inside) new_line = blk.begin_line, new_col = blk.begin_col;
  }
  ReturnTo(std::clamp<LineNo>(new_line, 1, std::max<LineNo>(Cur().count, 1)), new_col, line, row, blk.begin_line);
  redraw_all_ = true;
}

// The text before the block's begin and after its end become one line;
// (*line, *col), a position outside the block, follows its text.
void Editor::CutCharBlock(const Block& blk, LineNo* line, int* col) {
  LineNo first = blk.begin_line;
  LineNo last = blk.end_line;  // the last line whose text goes into the join
  std::string head = ScreenLine(first);
  std::string tail;
  if (blk.end_col < kBlockLineEnd) {
    std::string end_text = ScreenLine(blk.end_line);
    tail = end_text.substr(std::min<size_t>(blk.end_col - 1, end_text.size()));
  } else if (blk.end_line < Cur().count) {
    // The block takes its last line's end: the next line joins the begin.
    last = blk.end_line + 1;
    tail = ScreenLine(last);
  }
  head.resize(std::min<size_t>(head.size(), blk.begin_col - 1));
  if (!tail.empty()) head.resize(blk.begin_col - 1, ' ');
  if (last > first) {
    model_.MoveToLine(first + 1);
    for (LineNo n = first + 1; n <= last; ++n) model_.DeleteCurrentLine();
  }
  model_.MoveToLine(first);
  int extra = PutWithCarry(head + tail, true);
  auto in_join = [&](int joined_col) { std::tie(*line, *col) = CarriedPosition(first, joined_col, extra, false); };
  if (PositionBefore(*line, *col, first, blk.begin_col)) return;
  if (*line == blk.end_line && blk.end_col < kBlockLineEnd) {
    in_join(blk.begin_col + *col - blk.end_col);
  } else if (*line == last && last > blk.end_line) {
    in_join(blk.begin_col - 1 + *col);
  } else {
    *line -= last - first - extra;
  }
}

}  // namespace pelk::editor
