// The marked block seen from one line, and the mapping between screen
// columns and stored characters through tab expansion.

#include "editor/text/text_block.h"

#include <algorithm>

namespace pelk::editor {

namespace {

// Screen columns stored character `ch` takes when it starts after `used`
// columns.
int Width(char ch, int used, int tab_width, bool expand) {
  if (ch != '\t' || !expand || tab_width <= 0) return 1;
  return tab_width - used % tab_width;
}

}  // namespace

std::string ScreenText(std::string_view stored, int tab_width, bool expand) {
  std::string out;
  out.reserve(std::min<size_t>(stored.size(), kMaxLine));
  for (char ch : stored) {
    if (out.size() >= static_cast<size_t>(kMaxLine)) break;
    if (ch == '\t' && expand) {
      int width = Width(ch, static_cast<int>(out.size()), tab_width, expand);
      out.append(std::min<size_t>(width, kMaxLine - out.size()), ' ');
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

size_t StoredIndex(std::string_view stored, int col, int tab_width, bool expand) {
  int used = 0;
  for (size_t i = 0; i < stored.size(); ++i) {
    used += Width(stored[i], used, tab_width, expand);
    if (used >= col) return i;
  }
  return stored.size();
}

int ScreenColumn(std::string_view stored, size_t index, int tab_width, bool expand) {
  int used = 0;
  for (size_t i = 0; i < index && i < stored.size(); ++i) used += Width(stored[i], used, tab_width, expand);
  return used + 1;
}

// Edits can empty a block (its characters deleted, an empty piece pasted)
// or, by splitting its line there, leave its begin after its end: such a
// block holds nothing, and no command may take the text between its ends.
bool BlockIn(const Block& block, uint16_t buffer_id) {
  return block.marked && block.buffer_id != 0 && block.buffer_id == buffer_id &&
         block.type != BlockType::kNone &&
         PositionBefore(block.begin_line, block.begin_col, block.end_line, block.end_col);
}

bool BlockHolds(const Block& block, uint16_t buffer_id, LineNo line, int col) {
  ColumnSpan span = BlockColumns(block, buffer_id, line);
  return col >= span.from && col < span.to;
}

ColumnSpan BlockColumns(const Block& block, uint16_t buffer_id, LineNo line) {
  if (!BlockIn(block, buffer_id) || line < block.begin_line || line > block.end_line) return {};
  switch (block.type) {
    case BlockType::kColumn:
      return {block.begin_col, block.end_col};
    case BlockType::kChar:
    case BlockType::kInclusive:
      return {line == block.begin_line ? block.begin_col : 1,
              line == block.end_line ? block.end_col : kBlockLineEnd};
    default:
      return {1, kBlockLineEnd};
  }
}

StoredSpan BlockStoredSpan(const Block& block, uint16_t buffer_id, LineNo line, std::string_view stored,
                           int tab_width, bool expand) {
  ColumnSpan span = BlockColumns(block, buffer_id, line);
  if (span.empty()) return {};
  StoredSpan out{stored.size(), stored.size()};
  int used = 0;
  bool begun = false;
  for (size_t i = 0; i < stored.size(); ++i) {
    int first = used + 1;
    used += Width(stored[i], used, tab_width, expand);
    if (!begun && first >= span.from) {
      out.begin = i;
      begun = true;
    }
    if (used >= span.to) {
      out.end = begun ? i : out.begin;
      break;
    }
  }
  out.end = std::max(out.begin, out.end);
  return out;
}

std::string_view BlockPartOf(std::string_view screen_text, ColumnSpan span) {
  if (span.empty()) return {};
  size_t from = std::min<size_t>(span.from - 1, screen_text.size());
  size_t to = std::min<size_t>(span.to - 1, screen_text.size());
  return screen_text.substr(from, to - from);
}

std::string BlockLineText(const Block& block, uint16_t buffer_id, LineNo line, std::string_view stored,
                          int tab_width, bool expand) {
  ColumnSpan span = BlockColumns(block, buffer_id, line);
  if (span.from == 1 && span.to >= kBlockLineEnd) return std::string(stored);
  return std::string(BlockPartOf(ScreenText(stored, tab_width, expand), span));
}

}  // namespace pelk::editor
