// Commands that change the text inside the block: shifting it left and
// right (also TabRight and TabLeft on a block), the case commands,
// FillBlock, centring the lines of a column block and Sort.

#include <algorithm>

#include "editor/screen/editor.h"
#include "editor/text/text_block.h"

namespace pelk::editor {

namespace {

// The break key is polled on the 1024th line of a scan and every 1024 lines after that.
constexpr LineNo kBreakEvery = 1024;

bool CharType(BlockType type) { return type == BlockType::kChar || type == BlockType::kInclusive; }

// One step of a shift. A column block's text moves inside its columns and
// the text right of it stays where it is; other lines move at column 1.
void ShiftOnce(std::string& text, const Block* column, bool right) {
  // Without a column block, an empty line stays as it is, a right shift puts a blank at column 1,
  // and a left shift drops the first character whatever it is.
  if (!column) {
    if (text.empty()) return;
    if (right) {
      text.insert(0, 1, ' ');
    } else {
      text.erase(0, 1);
    }
    return;
  }
  int len = static_cast<int>(text.size());
  int left_col = column->begin_col;
  int right_edge = column->end_col;
  // A line that does not reach the block's first column is left alone.
  if (len < left_col) return;
  bool text_beyond = len >= right_edge;
  if (right) {
    // The blank pushes the block's last column onto end_col, and erasing it there keeps the text
    // right of the block in place; with columns 3 to 5, "abcdefg" becomes "ab cdfg", and f stays
    // in column 6.
    text.insert(left_col - 1, 1, ' ');
    if (text_beyond) text.erase(right_edge - 1, 1);
  } else {
    text.erase(left_col - 1, 1);
    // After the erase, a blank put at end_col - 1 fills the block's last column again, so
    // "abcdefg" becomes "abde fg".
    if (text_beyond) text.insert(right_edge - 2, 1, ' ');
  }
}

// Only ASCII letters change: 'U' raises, 'L' lowers and 'F' flips; every other byte is returned as
// it is.
char ChangedCase(char ch, char how) {
  bool lower = ch >= 'a' && ch <= 'z';
  bool upper = ch >= 'A' && ch <= 'Z';
  if ((how == 'U' || how == 'F') && lower) return static_cast<char>(ch - 'a' + 'A');
  if ((how == 'L' || how == 'F') && upper) return static_cast<char>(ch - 'A' + 'a');
  return ch;
}

// Compares sort keys byte by byte, a short key as if filled with blanks.
bool KeyLess(std::string_view a, std::string_view b) {
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    // Unsigned, so bytes above 127 sort after ASCII, and "ab" and "ab " compare equal.
    auto x = static_cast<uint8_t>(i < a.size() ? a[i] : ' ');
    auto y = static_cast<uint8_t>(i < b.size() ? b[i] : ' ');
    if (x != y) return x < y;
  }
  return false;
}

}  // namespace

// Each line is edited on a copy and written back only when the edit returns true; lines past the
// end are skipped, and the cursor goes back to its line. Returns false when the break key stopped
// the run, with the lines already done kept.
bool Editor::EditLines(LineNo first, LineNo last, const std::function<bool(LineNo, std::string&)>& edit) {
  LineNo line = Cur().line;
  bool done = true;
  BlockBreak(true);
  for (LineNo n = first; n <= last && n <= Cur().count; ++n) {
    if ((n - first) % kBreakEvery == kBreakEvery - 1 && BlockBreak(false)) {
      done = false;
      break;
    }
    model_.MoveToLine(n);
    std::string text(Ln().View());
    if (edit(n, text)) SetLineText(text);
  }
  model_.MoveToLine(line);
  redraw_all_ = true;
  return done;
}

// Tab shifts the block only when that option is on, insert mode is set and the cursor is inside
// the block.
bool Editor::TabShiftsBlockHere() { return config_.TabShiftsBlock && config_.InsertMode && InBlock(); }

bool Editor::ShiftBlock(int times, bool right) {
  if (Cur().line < 1 || Cur().line > Cur().count) return false;
  // With the cursor inside the block, all the block's lines shift; otherwise only the cursor line
  // does.
  bool whole = InBlock();
  Block blk = model_.block();
  const Block* column = whole && blk.type == BlockType::kColumn ? &blk : nullptr;
  LineNo first = whole ? blk.begin_line : Cur().line;
  LineNo last = whole ? blk.end_line : Cur().line;
  auto shift = [&](std::string& text) {
    for (int i = 0; i < times; ++i) ShiftOnce(text, column, right);
  };
  bool fits = true;
  // A right shift is tried on every line before any change, so a line that would pass 512 refuses
  // the whole shift; a left shift never lengthens a line.
  if (right) {
    EachLine(first, last, [&](LineNo, std::string_view stored) {
      std::string text = ScreenText(stored, Cur().phys_tab, config_.TabsExpand);
      shift(text);
      fits = text.size() <= static_cast<size_t>(kMaxLine);
      return fits;
    });
  }
  if (!fits) {
    ShowError(msg::kLineTooLong);
    return false;
  }
  return EditLines(first, last, [&](LineNo n, std::string& text) {
    size_t before = text.size();
    shift(text);
    // Outside a column block, the marks on the line move by the change in its length; a column
    // block keeps its columns because the text moves inside them.
    if (!column) model_.BlockCharsMoved(n, 1, static_cast<int>(text.size()) - static_cast<int>(before));
    return true;
  });
}

bool Editor::ShiftLeft() { return ShiftBlock(1, false); }
bool Editor::ShiftRight() { return ShiftBlock(1, true); }

bool Editor::ChangeCase(char how) {
  // Outside the block, only the character under the cursor changes; a cursor past the line's end
  // returns false.
  if (!InBlock()) {
    int col = Cur().col;
    if (col > Ln().len) return false;
    Ln().text[col - 1] = ChangedCase(Ln().text[col - 1], how);
    model_.Touch();
    return true;
  }
  Block blk = model_.block();
  return EditLines(blk.begin_line, blk.end_line, [&](LineNo n, std::string& text) {
    ColumnSpan span = BlockColumns(blk, Cur().id, n);
    bool changed = false;
    // Only the columns the block covers on that line, as far as the text reaches; unchanged lines
    // return false and are not rewritten.
    for (int c = span.from; c < span.to && c <= static_cast<int>(text.size()); ++c) {
      char now = ChangedCase(text[c - 1], how);
      changed = changed || now != text[c - 1];
      text[c - 1] = now;
    }
    return changed;
  });
}

bool Editor::Upper() { return ChangeCase('U'); }
bool Editor::Lower() { return ChangeCase('L'); }
bool Editor::Flip() { return ChangeCase('F'); }

bool Editor::FillBlock() {
  if (!BlockHere()) return false;
  std::optional<std::string> answer = Prompt("Fill block with:", "", 1);
  // Cancelling or answering with nothing leaves the block as it is.
  if (!answer || answer->empty()) return false;
  char fill = (*answer)[0];
  Block blk = model_.block();
  return EditLines(blk.begin_line, blk.end_line, [&](LineNo n, std::string& text) {
    ColumnSpan span = BlockColumns(blk, Cur().id, n);
    int to = span.to;
    // A column block fills its full width and pads short lines; line and character blocks stop at
    // the line's end.
    if (blk.type != BlockType::kColumn) {
      // Only a character block's last line is lengthened to its end.
      bool last = CharType(blk.type) && n == blk.end_line && span.to < kBlockLineEnd;
      // A character block ending at column 20 on a 10-character line is padded so that columns up
      // to 19 are filled.
      to = std::min(to, last ? span.to : static_cast<int>(text.size()) + 1);
    }
    if (to <= span.from) return false;
    if (static_cast<int>(text.size()) < to - 1) text.resize(to - 1, ' ');
    std::fill(text.begin() + span.from - 1, text.begin() + to - 1, fill);
    return true;
  });
}

// Each line's text inside the block's columns is centred between them.
void Editor::CenterColumns(const Block& blk) {
  int width = blk.end_col - blk.begin_col;
  EditLines(blk.begin_line, blk.end_line, [&](LineNo, std::string& text) {
    // Lines that do not reach the block, or whose part of it is blank, stay unchanged.
    if (static_cast<int>(text.size()) < blk.begin_col) return false;
    std::string part(BlockPartOf(text, {blk.begin_col, blk.end_col}));
    int first = FirstNonBlank(part);
    if (first == 0) return false;
    part = part.substr(first - 1, LastNonBlank(part) - first + 1);
    // The spare columns are split with the smaller half on the left: "abc" in a width of 10 gets 3
    // blanks before it and 4 after it.
    std::string centred = std::string((width - part.size()) / 2, ' ') + part;
    centred.resize(width, ' ');
    std::string rest = static_cast<int>(text.size()) >= blk.end_col ? text.substr(blk.end_col - 1) : "";
    text = text.substr(0, blk.begin_col - 1) + centred + rest;
    return true;
  });
}

bool Editor::Sort() {
  // Sorts only with one window and a column block in this buffer.
  if (windows_.size() != 1 || !BlockHere() || model_.block().type != BlockType::kColumn) return false;
  ShowMessage("Sorting");
  Block blk = model_.block();
  struct Entry {
    std::string key;
    HeapRef ref;
  };
  std::vector<Entry> entries;
  model_.CommitLine();
  HeapRef ref = model_.NodeAt(Cur(), blk.begin_line);
  BlockBreak(true);
  for (LineNo n = blk.begin_line; n <= blk.end_line && n <= Cur().count; ++n, ref = model_.NextNode(ref)) {
    // A break returns before any line has been moved.
    if ((n - blk.begin_line) % kBreakEvery == kBreakEvery - 1 && BlockBreak(false)) return false;
    std::string text = ScreenText(model_.NodeText(ref), Cur().phys_tab, config_.TabsExpand);
    // The key is the block's columns of the screen text, and the node reference moves the whole
    // line with it.
    entries.push_back({std::string(BlockPartOf(text, {blk.begin_col, blk.end_col})), ref});
  }
  // A stable sort keeps lines with equal keys in their old order, and ReorderLines then lays them
  // out from the block's first line.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return KeyLess(a.key, b.key); });
  std::vector<HeapRef> order;
  order.reserve(entries.size());
  for (const Entry& e : entries) order.push_back(e.ref);
  model_.ReorderLines(blk.begin_line, order);
  redraw_all_ = true;
  return true;
}

}  // namespace pelk::editor
