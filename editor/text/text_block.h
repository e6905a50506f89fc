#pragma once
// The marked block seen from one line: whether a position lies inside it,
// which columns of a line it covers, and how those columns map onto the
// stored text of the line. Blocks are marked in screen columns (what the
// user sees, with tab characters expanded); searching, printing and
// writing work on the stored text, so every block operation maps through
// the tab expansion here.

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "editor/text/text_buffer.h"

namespace pelk::editor {

/// The column a line block ends at, and the end of a character block whose
/// last line belongs to it whole: one past the longest line.
inline constexpr int kBlockLineEnd = kMaxLine + 1;

namespace msg {
/// A block operation that would push a line past column 512.
inline constexpr std::string_view kLineTooLong = "Line would exceed 512 characters";
}  // namespace msg

/// Screen columns [from, to) of one line, 1-based; empty when from >= to.
struct ColumnSpan {
  int from = 1;
  int to = 1;
  bool empty() const { return from >= to; }
  friend bool operator==(const ColumnSpan&, const ColumnSpan&) = default;
};

/// Bytes [begin, end) of a line's stored text, 0-based.
struct StoredSpan {
  size_t begin = 0;
  size_t end = 0;
  bool empty() const { return begin >= end; }
  friend bool operator==(const StoredSpan&, const StoredSpan&) = default;
};

/// The text of a stored line as the screen and the working copy hold it:
/// tab characters become blanks up to the next multiple of `tab_width` when
/// `expand` is on (otherwise a tab is one column); cut at 512 characters.
std::string ScreenText(std::string_view stored, int tab_width, bool expand);

/// The 0-based index of the stored character that covers screen column
/// `col` (1-based); stored.size() for a column past the end of the text.
size_t StoredIndex(std::string_view stored, int col, int tab_width, bool expand);

/// The screen column (1-based) at which stored character `index` starts;
/// past the end, the column after the last one.
int ScreenColumn(std::string_view stored, size_t index, int tab_width, bool expand);

/// True when position (line_a, col_a) comes before (line_b, col_b).
inline bool PositionBefore(LineNo line_a, int col_a, LineNo line_b, int col_b) {
  return line_a < line_b || (line_a == line_b && col_a < col_b);
}

/// Where column `col` of a text put on line `line` lands when what passed
/// column 512 was carried onto the `extra` lines after it. An end column
/// (`exclusive`, the column after a character) stays on the line it ends.
inline std::pair<LineNo, int> CarriedPosition(LineNo line, int col, int extra, bool exclusive) {
  int chunk = std::clamp((exclusive ? col - 2 : col - 1) / kMaxLine, 0, extra);
  return {line + chunk, col - chunk * kMaxLine};
}

/// True when `block` is marked in buffer `buffer_id` and its begin lies
/// before its end.
bool BlockIn(const Block& block, uint16_t buffer_id);

/// The cursor rule: position (line, col) of buffer `buffer_id` is inside
/// the marked block (between its lines; on the first line at or after the
/// begin column and on the last line before the end column, except for a
/// column block, which needs the columns on every line).
bool BlockHolds(const Block& block, uint16_t buffer_id, LineNo line, int col);

/// The screen columns of line `line` of buffer `buffer_id` inside the
/// marked block: the block's columns for a column block, [begin column,
/// 513) on the first line and [1, end column) on the last line of a
/// character block, [1, 513) on its other lines and on every line of a line
/// block. Empty for a line outside the block or another buffer.
ColumnSpan BlockColumns(const Block& block, uint16_t buffer_id, LineNo line);

/// BlockColumns in stored-text terms for a line whose stored text is
/// `stored`: the stored characters lying wholly inside the columns (a tab
/// that the block's edge cuts through is outside).
StoredSpan BlockStoredSpan(const Block& block, uint16_t buffer_id, LineNo line, std::string_view stored,
                           int tab_width, bool expand);

/// The part of a line's screen text that lies inside the block (columns
/// past the end of the text give nothing).
std::string_view BlockPartOf(std::string_view screen_text, ColumnSpan span);

/// What line `line` (stored text `stored`) contributes to the block when it
/// is copied or written: a line the block covers whole is its stored text
/// (tabs kept); a part of a line is the marked columns of its screen text.
std::string BlockLineText(const Block& block, uint16_t buffer_id, LineNo line, std::string_view stored,
                          int tab_width, bool expand);

}  // namespace pelk::editor
