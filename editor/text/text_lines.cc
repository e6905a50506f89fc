// Lines of the current buffer: the working copy, moving between lines,
// inserting and deleting them, kill buffers and the block's bookkeeping.

#include <algorithm>
#include <cstring>

#include "editor/text/text_model.h"

namespace pelk::editor {

namespace {

bool IsLoadedLine(const TextBuffer* b) {
  return b && (b->loaded || !b->IsFile()) && b->line >= 1 && b->line <= b->count;
}

}  // namespace

// Runs without a tab are copied whole: every line fetched passes here.
void TextModel::ExpandTabsInto(std::string_view text) {
  int len = 0;
  int width = cur_ ? cur_->phys_tab : 8;
  for (size_t i = 0; i < text.size() && len < kMaxLine;) {
    // With TabsExpand off, the rest of the line is one run, so tabs stay as stored.
    size_t tab = config_.TabsExpand ? text.find('\t', i) : std::string_view::npos;
    size_t end = std::min(tab, text.size());
    size_t run = std::min(end - i, static_cast<size_t>(kMaxLine - len));
    std::memcpy(line_.text + len, text.data() + i, run);
    len += static_cast<int>(run);
    i += run;
    // i == tab is false when the run was cut at kMaxLine, so the loop ends there.
    if (i == tab && len < kMaxLine) {
      // A tab fills up to the next multiple of the width counted from column 1. With width 8, a
      // tab after one character fills columns 2 to 8, and the next character lands in column 9.
      int stop = std::min((len / width + 1) * width, kMaxLine);
      std::memset(line_.text + len, ' ', static_cast<size_t>(stop - len));
      len = stop;
      ++i;
    }
  }
  line_.len = len;
}

void TextModel::FetchLine() {
  line_.dirty = line_.changed = false;
  line_.len = 0;
  if (!IsLoadedLine(cur_)) return;
  ExpandTabsInto(node::Text(heap_, cur_->node));
}

// Tabs out: blanks counted from column 1 become one tab at every multiple of
// the physical tab width (two or more blanks) or stay one blank; a quote or
// a tab stops the compression for the rest of the line.
std::string TextModel::CompressTabs(std::string_view text) const {
  int width = cur_->phys_tab;
  std::string out;
  int blanks = 0;
  size_t i = 0;
  for (; i < text.size(); ++i) {
    char ch = text[i];
    if (ch == '\'' || ch == '"' || ch == '\t') break;
    if (ch == ' ') {
      ++blanks;
      // (i + 1) is the 1-based column, and at each tab stop the pending blanks collapse. With
      // width 8, seven blanks in columns 2 to 8 become one tab, but a lone blank in column 8 stays
      // a blank.
      if ((i + 1) % width == 0) {
        out.push_back(blanks >= 2 ? '\t' : ' ');
        blanks = 0;
      }
      continue;
    }
    out.append(blanks, ' ');
    blanks = 0;
    out.push_back(ch);
  }
  // Blanks pending when the scan stops are written out before the untouched rest, so text after a
  // quote or tab keeps its spacing.
  out.append(blanks, ' ');
  out.append(text.substr(i));
  return out;
}

bool TextModel::CommitLine() {
  if (!line_.dirty || record_count_ == 0 || !cur_) return true;
  line_.dirty = false;
  if (config_.StripTrailingSpaces) {
    while (line_.len > 0 && line_.text[line_.len - 1] == ' ') --line_.len;
  }
  bool in_range = cur_->line >= 1 && cur_->line <= cur_->count;
  // An unchanged line is not stored and does not mark the buffer modified.
  if (in_range && node::Text(heap_, cur_->node) == line_.View()) return true;
  std::string stored = config_.TabsOut ? CompressTabs(line_.View()) : std::string(line_.View());
  // On a failed store, FetchLine reloads the node's text, so the edits are dropped and the caller
  // sees false.
  if (!StoreLine(stored)) {
    hooks_.Error(msg::kOutOfMemory);
    FetchLine();
    return false;
  }
  // The working copy is rebuilt from the stored form, so it shows what a later FetchLine would
  // load.
  if (config_.TabsOut) ExpandTabsInto(stored);
  cur_->modified = true;
  return true;
}

// Puts `text` into the current line's node, reusing it when its rounded
// size stays, or appends a line when the cursor is below the last line.
bool TextModel::StoreLine(std::string_view text) {
  if (cur_->line < 1 || cur_->line > cur_->count) {
    HeapRef ref = NewNode(text);
    if (ref == 0) return false;
    LinkAfter(node::Prev(heap_, cur_->head), ref);
    LineNo after = cur_->count++;
    cur_->line = cur_->count;
    cur_->node = ref;
    // Another window below the end stays below it.
    BlockLinesInserted(after, 1);
    hooks_.LinesInserted(*cur_, after, 1);
    return true;
  }
  HeapRef old = cur_->node;
  // Node sizes round to 8 bytes, so a length change within the same size is rewritten in place.
  // Lengths 5 and 6 both need 16 bytes, while 7 needs 24 and gets a new node.
  if (node::Bytes(node::Length(heap_, old)) == node::Bytes(text.size())) {
    std::memcpy(node::MutableText(heap_, old), text.data(), text.size());
    node::SetRawLength(heap_, old, static_cast<uint16_t>(text.size()));
    return true;
  }
  HeapRef ref = NewNode(text);
  if (ref == 0) return false;
  // The new node is linked after the old one before the old one is unlinked, so it takes the old
  // node's place in the list.
  LinkAfter(old, ref);
  Unlink(old);
  FreeNode(old);
  cur_->node = ref;
  hooks_.NodeReplaced(*cur_, old, ref);
  return true;
}

bool TextModel::MoveToLine(LineNo n) {
  if (!cur_) return false;
  CommitLine();
  FlushKillPiece();
  // The target is clamped to 1..count, and an empty buffer keeps its current line. The result
  // tells only whether the number changed; the working copy is reloaded either way.
  n = std::clamp<LineNo>(n, 1, std::max<LineNo>(cur_->count, 1));
  if (cur_->count == 0) n = cur_->line;
  bool moved = n != cur_->line;
  cur_->node = NodeAt(*cur_, n);
  cur_->line = n;
  FetchLine();
  return moved;
}

bool TextModel::NextLine() {
  if (!cur_ || cur_->line >= cur_->count) return false;
  return MoveToLine(cur_->line + 1);
}

bool TextModel::PrevLine() {
  if (!cur_ || cur_->line <= 1) return false;
  return MoveToLine(cur_->line - 1);
}

bool TextModel::InsertLineAfter(std::string_view text) {
  CommitLine();
  HeapRef ref = NewNode(text.substr(0, kMaxLine));
  if (ref == 0) {
    hooks_.Error(msg::kOutOfMemory);
    return false;
  }
  // Below the last line the new line goes at the end.
  HeapRef where = cur_->line > cur_->count ? node::Prev(heap_, cur_->head) : cur_->node;
  LineNo after = std::min(cur_->line, cur_->count);
  LinkAfter(where, ref);
  ++cur_->count;
  if (cur_->line > after) ++cur_->line;
  BlockLinesInserted(after, 1);
  hooks_.LinesInserted(*cur_, after, 1);
  cur_->modified = true;
  return true;
}

bool TextModel::InsertLineBefore(std::string_view text) {
  CommitLine();
  FlushKillPiece();
  if (cur_->line > cur_->count) {
    // Below the last line: the new line is appended and becomes current.
    if (!InsertLineAfter(text)) return false;
    cur_->line = cur_->count;
    cur_->node = node::Prev(heap_, cur_->head);
    FetchLine();
    return true;
  }
  cur_->node = node::Prev(heap_, cur_->node);
  --cur_->line;
  bool ok = InsertLineAfter(text);
  cur_->node = node::Next(heap_, cur_->node);
  ++cur_->line;
  FetchLine();
  return ok;
}

void TextModel::DeleteCurrentLine() {
  if (!cur_ || cur_->line < 1 || cur_->line > cur_->count) return;
  line_.dirty = false;
  // Characters deleted from the line before it went are kept all the same.
  FlushKillPiece();
  HeapRef old = cur_->node;
  HeapRef next = node::Next(heap_, old);
  Unlink(old);
  FreeNode(old);
  --cur_->count;
  // The following line becomes current at the same number. Deleting the last line leaves the
  // cursor below the end, on the head, with an empty working copy.
  cur_->node = next;
  BlockLineDeleted(cur_->line);
  hooks_.LineDeleted(*cur_, cur_->line, next);
  cur_->modified = true;
  FetchLine();
}

void TextModel::FreeAllLines(TextBuffer& buffer) {
  HeapRef ref = node::Next(heap_, buffer.head);
  while (ref != buffer.head) {
    HeapRef next = node::Next(heap_, ref);
    FreeNode(ref);
    ref = next;
  }
  node::SetNext(heap_, buffer.head, buffer.head);
  node::SetPrev(heap_, buffer.head, buffer.head);
  buffer.node = buffer.head;
  buffer.count = 0;
  buffer.line = 0;
  if (&buffer == cur_) {
    line_.len = 0;
    line_.dirty = false;
  }
}

std::string TextModel::LineText(LineNo n) {
  // The current line comes from the working copy, including edits not yet committed.
  if (cur_ && n == cur_->line) return std::string(line_.View());
  if (!cur_ || n < 1 || n > cur_->count) return {};
  return std::string(node::Text(heap_, NodeAt(*cur_, n)));
}

// --- Kill buffers -------------------------------------------------------------

void TextModel::AppendToKillBuffer(std::string_view text, bool piece) {
  if (!cur_ || !cur_->kill || config_.KillBufferLines == 0) return;
  // A piece still being collected was deleted first: it goes in first.
  if (!piece) FlushKillPiece();
  TextBuffer& kill = *cur_->kill;
  // The kill buffer holds at most KillBufferLines entries, and the oldest entries, right after the
  // head, are dropped first. New entries go at the end, where TakeKillEntry takes them, so the
  // newest comes back first.
  while (kill.count >= config_.KillBufferLines) {
    HeapRef oldest = node::Next(heap_, kill.head);
    Unlink(oldest);
    FreeNode(oldest);
    --kill.count;
  }
  HeapRef ref = NewNode(text.substr(0, kMaxLine), piece);
  if (ref == 0) return;
  LinkAfter(node::Prev(heap_, kill.head), ref);
  ++kill.count;
}

void TextModel::CollectKillPiece(std::string_view text) {
  // Pieces join into one string of at most kMaxLine characters, and anything beyond that is
  // dropped.
  size_t room = kMaxLine - kill_piece_.size();
  kill_piece_.append(text.substr(0, room));
}

void TextModel::FlushKillPiece() {
  if (kill_piece_.empty()) return;
  // The member is cleared after the move because a moved-from string's contents are unspecified.
  // AppendToKillBuffer with piece set does not flush again.
  std::string piece = std::move(kill_piece_);
  kill_piece_.clear();
  AppendToKillBuffer(piece, true);
}

bool TextModel::TakeKillEntry(std::string* text, bool* piece) {
  // A pending piece is the newest deletion, so it is stored first and then returned.
  FlushKillPiece();
  if (!cur_ || !cur_->kill || cur_->kill->count == 0) return false;
  TextBuffer& kill = *cur_->kill;
  HeapRef newest = node::Prev(heap_, kill.head);
  *text = std::string(node::Text(heap_, newest));
  *piece = node::IsPiece(heap_, newest);
  Unlink(newest);
  FreeNode(newest);
  --kill.count;
  return true;
}

// --- Block bookkeeping ----------------------------------------------------------

void TextModel::Unmark() { block_ = Block{}; }

void TextModel::BlockLinesInserted(LineNo after, LineNo count) {
  if (block_.buffer_id != cur_->id || block_.type == BlockType::kNone) return;
  if (after < block_.begin_line) block_.begin_line += count;
  if (after < block_.end_line) block_.end_line += count;
  if (after < block_.anchor_line) block_.anchor_line += count;
}

void TextModel::BlockLineDeleted(LineNo line) {
  if (block_.buffer_id != cur_->id || block_.type == BlockType::kNone) return;
  bool column = block_.type == BlockType::kColumn;
  // A line deleted above the block moves the whole block up one line.
  if (line < block_.begin_line) {
    --block_.begin_line;
    --block_.end_line;
  } else if (block_.begin_line == line && block_.end_line == line) {
    // A block lying only on the deleted line is gone.
    Unmark();
    return;
  } else if (line == block_.begin_line) {
    if (!column) block_.begin_col = 1;
    --block_.end_line;
  } else if (line < block_.end_line) {
    --block_.end_line;
  } else if (line == block_.end_line) {
    // Deleting the last line ends the block at the end of the line above; kMaxLine + 1 lies past
    // any column.
    --block_.end_line;
    if (!column) block_.end_col = kMaxLine + 1;
  }
  if (line < block_.anchor_line) --block_.anchor_line;
}

void TextModel::BlockCharsMoved(LineNo line, int col, int delta) {
  if (!cur_ || block_.buffer_id != cur_->id) return;
  // Line and column blocks have no boundaries inside the text, so only character and inclusive
  // blocks follow it.
  if (block_.type != BlockType::kChar && block_.type != BlockType::kInclusive) return;
  auto shift = [&](int& boundary) {
    // Boundaries right of col shift by delta but never land left of col. A begin_col of 10 with
    // four characters removed at col 8 becomes 8, not 6.
    if (col < boundary) boundary = std::max(col, boundary + delta);
  };
  if (line == block_.begin_line) shift(block_.begin_col);
  if (line == block_.end_line) shift(block_.end_col);
  if (line == block_.anchor_line) shift(block_.anchor_col);
}

void TextModel::BlockLineSplit(LineNo line, int col) {
  if (!cur_ || block_.buffer_id != cur_->id) return;
  if (block_.type != BlockType::kChar && block_.type != BlockType::kInclusive) return;
  auto follow = [&](LineNo& at_line, int& at_col, bool exclusive) {
    // Positions at or after col move to the new line, with col becoming column 1: after a split at
    // 5, a boundary at 7 becomes column 3. An exclusive end exactly at col stays, so the block
    // ends at the split.
    if (at_line != line || at_col < col || (exclusive && at_col == col)) return;
    ++at_line;
    at_col -= col - 1;
  };
  follow(block_.begin_line, block_.begin_col, false);
  follow(block_.end_line, block_.end_col, true);
  follow(block_.anchor_line, block_.anchor_col, false);
}

void TextModel::BlockLinesJoined(LineNo line, int at_col, int moved, bool whole) {
  if (!cur_ || block_.buffer_id != cur_->id) return;
  if (block_.type != BlockType::kChar && block_.type != BlockType::kInclusive) return;
  auto follow = [&](LineNo& at_line, int& at_col_of) {
    if (at_line != line + 1) return;
    // A boundary in the moved part, or any boundary when the whole line went, moves up to its
    // column plus at_col - 1, capped at kMaxLine + 1: with at_col 6, column 3 becomes 8. Other
    // boundaries stay on line + 1, moved left by the characters taken.
    if (whole || at_col_of <= moved) {
      at_line = line;
      at_col_of = std::min(at_col_of + at_col - 1, kMaxLine + 1);
    } else {
      at_col_of -= moved;
    }
  };
  follow(block_.begin_line, block_.begin_col);
  follow(block_.end_line, block_.end_col);
  follow(block_.anchor_line, block_.anchor_col);
}

}  // namespace pelk::editor
