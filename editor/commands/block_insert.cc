// Inserting a scrap buffer at the cursor: whole lines after (or before) the
// cursor line, columns at the cursor column of successive lines, or a
// character block split into the cursor line so that the text comes back
// as it was copied. The inserted text becomes the marked block. A column
// paste that would pass column 512 is refused before anything changes.

#include <algorithm>
#include <tuple>

#include "editor/screen/editor.h"
#include "editor/text/text_block.h"

namespace pelk::editor {

// Refuses when the pasted columns would end past column 512, or when any target line would grow
// past it; EachLine stops at the first line that fails.
bool Editor::ColumnFits(LineNo first, int col, const TextBuffer& scrap, bool overwrite, const Block* cut_first) {
  int width = scrap.column_block_width;
  bool fits = col - 1 + width <= kMaxLine;
  EachLine(first, first + scrap.count - 1, [&](LineNo n, std::string_view stored) {
    int len = static_cast<int>(ScreenText(stored, Cur().phys_tab, config_.TabsExpand).size());
    if (cut_first && n >= cut_first->begin_line && n <= cut_first->end_line && len >= cut_first->begin_col) {
      // Takes out the part of the block's columns that the line holds, since those are cut before
      // the paste; for example, a 30-character line and columns 5 to 10 (end_col 11) give 30 - (10
      // - 4) = 24.
      len -= std::min(len, cut_first->end_col - 1) - (cut_first->begin_col - 1);
    }
    // Overwriting grows a line only to the paste's right edge, while inserting pushes the text
    // right by the full width; for example, len 500, col 10 and width 20 give 520 when inserting
    // (refused) but 500 when overwriting (fits).
    int after = overwrite ? std::max(len, col - 1 + width) : std::max(len, col - 1) + width;
    fits = fits && after <= kMaxLine;
    return fits;
  });
  if (!fits) ShowError(msg::kLineTooLong);
  return fits;
}

bool Editor::InsertScrap(TextBuffer& scrap, bool overwrite, bool consume) {
  auto type = static_cast<BlockType>(scrap.contents_type);
  // Refuses an empty scrap, one with no block type, and pasting a buffer into itself.
  if (scrap.count == 0 || type == BlockType::kNone || &scrap == model_.current()) return false;
  // Taken before EnsureCursorLine, which commits a line into an empty text.
  bool was_empty = Cur().count == 0;
  EnsureCursorLine();
  model_.CommitLine();
  // Checked before anything changes, so a refusal leaves the text as it was.
  if (type == BlockType::kColumn && !ColumnFits(Cur().line, Cur().col, scrap, overwrite, nullptr)) return false;
  LineNo line = Cur().line;
  int col = Cur().col;
  int row = Cur().win_row;
  Block out;
  out.buffer_id = Cur().id;
  out.type = type;
  if (type == BlockType::kLine) {
    // Lines pasted into an empty text are all it holds.
    InsertLines(scrap, config_.PasteLineAtCursor || was_empty, &out);
    // The blank line that EnsureCursorLine committed now follows the pasted lines as the last one
    // and is deleted.
    if (was_empty) {
      model_.MoveToLine(Cur().count);
      model_.DeleteCurrentLine();
    }
  } else if (type == BlockType::kColumn) {
    InsertColumns(scrap, overwrite, &out);
  } else {
    InsertChars(scrap, &out);
  }
  // A consumed scrap is left empty and of type kNone, so pasting it again returns false.
  if (consume) {
    model_.DropLines(scrap, 1, scrap.count);
    scrap.contents_type = static_cast<int>(BlockType::kNone);
  }
  out.anchor_line = out.begin_line;
  out.anchor_col = out.begin_col;
  out.marked = true;
  model_.block() = out;
  // Passing the cursor line as the start of the change keeps the cursor on its old position and
  // window row.
  ReturnTo(line, col, line, row, line);
  redraw_all_ = true;
  return true;
}

void Editor::InsertLines(TextBuffer& scrap, bool before, Block* out) {
  LineNo line = Cur().line;
  HeapRef ref = model_.NextNode(scrap.head);
  // Before the cursor line, the first line takes its place and the cursor
  // line follows the pasted ones.
  if (before) {
    model_.InsertLineBefore(std::string(model_.NodeText(ref)));
    ref = model_.NextNode(ref);
  }
  for (; ref != scrap.head; ref = model_.NextNode(ref)) {
    model_.InsertLineAfter(std::string(model_.NodeText(ref)));
    model_.NextLine();
  }
  out->begin_line = before ? line : line + 1;
  out->end_line = out->begin_line + scrap.count - 1;
  out->begin_col = 1;
  out->end_col = kBlockLineEnd;
}

void Editor::InsertColumns(TextBuffer& scrap, bool overwrite, Block* out) {
  LineNo line = Cur().line;
  int col = Cur().col;
  int width = scrap.column_block_width;
  LineNo n = line;
  for (HeapRef ref = model_.NextNode(scrap.head); ref != scrap.head; ref = model_.NextNode(ref), ++n) {
    // Past the end of the text, empty lines are added so that the column paste can run beyond it.
    if (n > Cur().count) {
      model_.MoveToLine(Cur().count);
      model_.InsertLineAfter("");
    }
    model_.MoveToLine(n);
    std::string piece = ScreenText(model_.NodeText(ref), Cur().phys_tab, config_.TabsExpand);
    // Each piece is padded or cut to the block's width, so every line gets exactly that many
    // columns; with width 4, "ab" becomes "ab  ".
    piece.resize(width, ' ');
    // Reset for each line because InsertText moves the cursor.
    Cur().col = col;
    InsertText(piece, overwrite);
  }
  out->begin_line = line;
  out->end_line = n - 1;
  out->begin_col = col;
  out->end_col = col + width;
}

void Editor::InsertChars(TextBuffer& scrap, Block* out) {
  LineNo line = Cur().line;
  int col = Cur().col;
  std::string text(Ln().View());
  std::string before = text.substr(0, std::min<size_t>(col - 1, text.size()));
  // Padding to the cursor column lets a cursor past the line's end paste at its column; "abc" with
  // col 6 gives "abc  ".
  before.resize(col - 1, ' ');
  std::string after = static_cast<int>(text.size()) > col - 1 ? text.substr(col - 1) : "";
  // A value of 2 means the copied block took its last line's end, so the text after the cursor
  // goes onto a line of its own.
  bool line_end = scrap.partial_end == 2;
  auto piece = [&](HeapRef ref) { return ScreenText(model_.NodeText(ref), Cur().phys_tab, config_.TabsExpand); };
  auto end_at = [&](LineNo start, int joined_col, int extra) {
    std::tie(out->end_line, out->end_col) = CarriedPosition(start, joined_col, extra, true);
  };
  out->begin_line = line;
  out->begin_col = col;
  HeapRef ref = model_.NextNode(scrap.head);
  std::string first = piece(ref);
  if (scrap.count == 1 && !line_end) {
    int extra = PutWithCarry(before + first + after, true);
    // The block ends just after the pasted text: col plus its length, moved onto a carry line when
    // the join passed 512.
    end_at(line, col + static_cast<int>(first.size()), extra);
    return;
  }
  PutWithCarry(before + first, true);
  for (LineNo i = 2; i <= scrap.count; ++i) {
    ref = model_.NextNode(ref);
    // Middle lines go in as stored (tabs kept), while the first and last are joined to the cursor
    // line's parts in screen form.
    if (i < scrap.count || line_end) {
      model_.InsertLineAfter(std::string(model_.NodeText(ref)));
      model_.NextLine();
    } else {
      std::string last = piece(ref);
      LineNo start = Cur().line + 1;
      int extra = PutWithCarry(last + after, false);
      // The last pasted line starts at column 1, so the block ends at its length plus 1 on that
      // line or its carry.
      end_at(start, static_cast<int>(last.size()) + 1, extra);
    }
  }
  if (line_end) {
    out->end_line = Cur().line;
    out->end_col = kBlockLineEnd;
    model_.InsertLineAfter(after);
  }
}

}  // namespace pelk::editor
