// Marking the block: the four marking commands, begin and end marks, the
// word under the cursor, unmarking and going to the block's ends; the block
// following the cursor while it is drawn; MatchPairs.

#include <algorithm>

#include "editor/screen/editor.h"
#include "editor/text/text_block.h"

namespace pelk::editor {

namespace {

constexpr std::string_view kPairs = "(){}[]";
constexpr std::string_view kPartners = ")(}{][";
// How many lines a long scan goes between looks at the break key.
constexpr LineNo kBreakEvery = 1024;

// A block with both ends set and the begin before the end.
void SetMarked(Block& b) {
  b.marked = b.begin_line >= 1 && b.end_line >= 1 && PositionBefore(b.begin_line, b.begin_col, b.end_line, b.end_col);
}

// The block spans the anchor and the cursor: a rectangle including the
// cursor column, whole lines, or the text between them (with the character
// under the cursor for an inclusive block).
void SpanTo(Block& b, LineNo line, int col) {
  b.begin_line = std::min(b.anchor_line, line);
  b.end_line = std::max(b.anchor_line, line);
  if (b.type == BlockType::kLine) {
    b.begin_col = 1;
    b.end_col = kBlockLineEnd;
  } else if (b.type == BlockType::kColumn) {
    b.begin_col = std::min(b.anchor_col, col);
    b.end_col = std::max(b.anchor_col, col) + 1;
  } else {
    bool forward = !PositionBefore(line, col, b.anchor_line, b.anchor_col);
    b.begin_col = forward ? b.anchor_col : col;
    b.end_col = forward ? col : b.anchor_col;
    if (b.type == BlockType::kInclusive) ++b.end_col;
  }
  SetMarked(b);
}

// A finished block grows to take in the cursor.
void Extend(Block& b, LineNo line, int col) {
  if (b.type == BlockType::kColumn) {
    b.begin_col = std::min(b.begin_col, col);
    b.end_col = std::max(b.end_col, col + 1);
  }
  if (b.type == BlockType::kColumn || b.type == BlockType::kLine) {
    b.begin_line = std::min(b.begin_line, line);
    b.end_line = std::max(b.end_line, line);
  } else if (PositionBefore(line, col, b.begin_line, b.begin_col)) {
    b.begin_line = line;
    b.begin_col = col;
  } else {
    b.end_line = line;
    b.end_col = col + (b.type == BlockType::kInclusive ? 1 : 0);
  }
  SetMarked(b);
}

}  // namespace

// The break key (Ctrl-\): its flag is cleared when an operation starts,
// so an earlier break cannot stop it, and polled as it runs.
bool Editor::BlockBreak(bool starting) {
  if (!starting) return BreakPressed();
  ClearBreak();
  return false;
}

bool Editor::BlockHere() { return BlockIn(model_.block(), Cur().id); }

std::string Editor::ScreenLine(LineNo n) {
  if (n == Cur().line) return std::string(Ln().View());
  if (n < 1 || n > Cur().count) return {};
  return ScreenText(model_.NodeText(model_.NodeAt(Cur(), n)), Cur().phys_tab, config_.TabsExpand);
}

bool Editor::EachLine(LineNo first, LineNo last, const std::function<bool(LineNo, std::string_view)>& fn) {
  model_.CommitLine();
  BlockBreak(true);
  HeapRef ref = model_.NodeAt(Cur(), first);
  for (LineNo n = first; n <= last; ++n) {
    if ((n - first) % kBreakEvery == kBreakEvery - 1 && BlockBreak(false)) return false;
    if (!fn(n, n <= Cur().count ? model_.NodeText(ref) : std::string_view())) return false;
    if (n <= Cur().count) ref = model_.NextNode(ref);
  }
  return true;
}

void Editor::FollowMarking() {
  Block& b = model_.block();
  if (b.marking && model_.current() && b.buffer_id == Cur().id) SpanTo(b, Cur().line, Cur().col);
}

bool Editor::MarkBlock(BlockType type) {
  Block& b = model_.block();
  LineNo line = Cur().line;
  int col = Cur().col;
  if (b.buffer_id != Cur().id) model_.Unmark();
  if (b.marking) {
    SpanTo(b, line, col);
    b.marking = false;
  } else if (!BlockHere() || InBlock()) {
    b = Block{};
    b.buffer_id = Cur().id;
    b.type = type;
    b.anchor_line = line;
    b.anchor_col = col;
    b.marking = true;
    SpanTo(b, line, col);
  } else {
    Extend(b, line, col);
  }
  redraw_all_ = true;
  return true;
}

bool Editor::MarkCharacter() { return MarkBlock(BlockType::kInclusive); }
bool Editor::MarkStream() { return MarkBlock(BlockType::kChar); }
bool Editor::MarkLine() { return MarkBlock(BlockType::kLine); }
bool Editor::MarkColumn() { return MarkBlock(BlockType::kColumn); }

// Begin and end marks make a character block of whatever block there was.
bool Editor::SetBlockMark(bool begin) {
  Block& b = model_.block();
  if (b.buffer_id != Cur().id) model_.Unmark();
  b.buffer_id = Cur().id;
  b.type = BlockType::kChar;
  b.marking = false;
  (begin ? b.begin_line : b.end_line) = Cur().line;
  (begin ? b.begin_col : b.end_col) = Cur().col;
  if (begin) b.anchor_line = b.begin_line, b.anchor_col = b.begin_col;
  SetMarked(b);
  redraw_all_ = true;
  return true;
}

bool Editor::MarkBlockBegin() { return SetBlockMark(true); }
bool Editor::MarkBlockEnd() { return SetBlockMark(false); }

bool Editor::MarkWord() {
  std::string_view text = Ln().View();
  int col = Cur().col;
  int len = static_cast<int>(text.size());
  if (col > len || !IsWord(text[col - 1])) return false;
  int begin = col;
  while (begin > 1 && IsWord(text[begin - 2])) --begin;
  int end = col;
  while (end <= len && IsWord(text[end - 1])) ++end;
  Block& b = model_.block();
  b = Block{};
  b.buffer_id = Cur().id;
  b.type = BlockType::kChar;
  b.begin_line = b.end_line = b.anchor_line = Cur().line;
  b.begin_col = b.anchor_col = begin;
  b.end_col = end;
  SetMarked(b);
  redraw_all_ = true;
  return true;
}

bool Editor::UnmarkBlock() {
  if (model_.block().type == BlockType::kNone) return false;
  model_.Unmark();
  redraw_all_ = true;
  return true;
}

bool Editor::GotoBlockMark(LineNo line, int col) {
  const Block& b = model_.block();
  if (b.type == BlockType::kNone || b.buffer_id != Cur().id || line < 1) return false;
  int row = Cur().win_row;
  model_.MoveToLine(line);
  Cur().win_row = row;
  if (b.type != BlockType::kLine) SetCol(col);
  FixCursor();
  return true;
}

bool Editor::GotoBlockBeg() { return GotoBlockMark(model_.block().begin_line, model_.block().begin_col); }
bool Editor::GotoBlockEnd() { return GotoBlockMark(model_.block().end_line, model_.block().end_col); }

bool Editor::MatchPairs() {
  char here = Ln().At(Cur().col);
  size_t pair = kPairs.find(here);
  if (here == ' ' || pair == std::string_view::npos) return false;
  char partner = kPartners[pair];
  int step = pair % 2 == 0 ? 1 : -1;
  model_.CommitLine();
  LineNo line = Cur().line;
  HeapRef ref = model_.NodeAt(Cur(), line);
  std::string text = ScreenLine(line);
  int pos = Cur().col;
  BlockBreak(true);
  for (int depth = 1, lines = 0;;) {
    pos += step;
    while (pos < 1 || pos > static_cast<int>(text.size())) {
      line += step;
      if (line < 1 || line > Cur().count || (++lines % kBreakEvery == 0 && BlockBreak(false))) {
        ShowMessage("No match found.");
        return false;
      }
      ref = step > 0 ? model_.NextNode(ref) : model_.PrevNode(ref);
      text = ScreenText(model_.NodeText(ref), Cur().phys_tab, config_.TabsExpand);
      pos = step > 0 ? 1 : static_cast<int>(text.size());
    }
    if (text[pos - 1] == here) ++depth;
    if (text[pos - 1] == partner && --depth == 0) break;
  }
  GoToLine(line);
  SetCol(pos);
  return true;
}

}  // namespace pelk::editor
