#pragma once
// The records of the text model: line nodes in the arena, the TextBuffer
// record of a file or buffer, the marked block and the working copy of the
// current line.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "editor/text/text_heap.h"

namespace pelk::editor {

/// The longest line anywhere in the editor, and the highest cursor column.
inline constexpr int kMaxLine = 512;

/// Line numbers and counts: 32-bit, so that files of more than 32,767
/// lines neither wrap nor go negative.
using LineNo = int32_t;

/// A line node in the arena: next link, previous link, length (the top bit
/// marks a piece of a line in a KillBuffer), then the text. 10 bytes of
/// header plus the text, rounded up to the 8-byte unit.
namespace node {
inline constexpr size_t kHeader = 10;
inline constexpr uint16_t kPieceBit = 0x8000;

inline uint64_t Bytes(size_t length) { return TextHeap::Round(kHeader + length); }
inline HeapRef Next(const TextHeap& heap, HeapRef ref) {
  HeapRef out;
  std::memcpy(&out, heap.Ptr(ref), 4);
  return out;
}
inline HeapRef Prev(const TextHeap& heap, HeapRef ref) {
  HeapRef out;
  std::memcpy(&out, heap.Ptr(ref) + 4, 4);
  return out;
}
inline uint16_t RawLength(const TextHeap& heap, HeapRef ref) {
  uint16_t out;
  std::memcpy(&out, heap.Ptr(ref) + 8, 2);
  return out;
}
inline int Length(const TextHeap& heap, HeapRef ref) { return RawLength(heap, ref) & 0x7FFF; }
inline bool IsPiece(const TextHeap& heap, HeapRef ref) { return RawLength(heap, ref) & kPieceBit; }
inline std::string_view Text(const TextHeap& heap, HeapRef ref) {
  return {reinterpret_cast<const char*>(heap.Ptr(ref)) + kHeader, static_cast<size_t>(Length(heap, ref))};
}
inline void SetNext(TextHeap& heap, HeapRef ref, HeapRef next) { std::memcpy(heap.Ptr(ref), &next, 4); }
inline void SetPrev(TextHeap& heap, HeapRef ref, HeapRef prev) { std::memcpy(heap.Ptr(ref) + 4, &prev, 4); }
inline void SetRawLength(TextHeap& heap, HeapRef ref, uint16_t length) {
  std::memcpy(heap.Ptr(ref) + 8, &length, 2);
}
inline char* MutableText(TextHeap& heap, HeapRef ref) {
  return reinterpret_cast<char*>(heap.Ptr(ref)) + kHeader;
}
}  // namespace node

enum class BufferKind : uint16_t { kFile = 0, kScrap = 1, kKill = 2 };

/// How the lines of a file end on disk. A file keeps its own: a Linux
/// file saved with CR LF would break scripts and every other program that
/// reads it.
enum class LineEnd : uint8_t { kCrLf, kLf };

/// The line ends met while loading. The file is saved with the ones most
/// of its lines had, with the first line's on a tie; a file with none (an
/// empty or one-line file) gets CR LF, the DOS text form.
struct LineEndCount {
  LineNo cr_lf = 0;
  LineNo lf = 0;
  bool first_lf = false;  ///< the first line end met was LF alone

  void Add(bool is_lf) {
    if (cr_lf + lf == 0) first_lf = is_lf;
    ++(is_lf ? lf : cr_lf);
  }
  LineEnd Chosen() const {
    if (lf != cr_lf) return lf > cr_lf ? LineEnd::kLf : LineEnd::kCrLf;
    return lf > 0 && first_lf ? LineEnd::kLf : LineEnd::kCrLf;
  }
};

/// A saved cursor position (PrevPosition).
struct Position {
  LineNo line = 1;
  int col = 1;
  int row = 1;
  friend bool operator==(const Position&, const Position&) = default;
};

/// One file, scrap buffer or kill buffer. The records form the BufferRing.
struct TextBuffer {
  TextBuffer* next = this;
  TextBuffer* prev = this;
  TextBuffer* kill = nullptr;  ///< a FileBuffer's own KillBuffer
  HeapRef head = 0;            ///< head node of the circular line list
  HeapRef node = 0;            ///< current line node (head for line 0)
  LineNo line = 0;             ///< current line, 1-based; 0 = before line 1
  int col = 1;                 ///< cursor column, 1..512
  LineNo count = 0;            ///< number of lines
  int win_row = 1;             ///< cursor row inside the window
  int left = 0;                ///< columns scrolled off to the left
  int phys_tab = 8;            ///< physical tab width: 2, 4 or 8
  int cursor_tab = 8;          ///< cursor tab width: 2..12
  uint16_t id = 0;
  Position prev_pos;
  int column_block_width = 0;
  BufferKind kind = BufferKind::kFile;
  int contents_type = 4;
  uint8_t partial_end = 0;
  std::string name;
  bool modified = false;
  bool loaded = false;
  bool partial = false;
  bool new_file = false;
  bool c_mode = false;
  bool read_only = false;
  LineEnd line_end = LineEnd::kCrLf;  ///< what a save ends the lines with
  bool long_lines_split = false;      ///< loading split lines; not yet saved so

  /// The window column of the cursor.
  int WinCol() const { return col - left; }
  bool IsFile() const { return kind == BufferKind::kFile; }
};

enum class BlockType : uint8_t { kInclusive = 0, kChar = 1, kLine = 2, kColumn = 3, kNone = 4 };

/// The one marked block of the editor.
struct Block {
  uint16_t buffer_id = 0;  ///< 0 = no block
  BlockType type = BlockType::kNone;
  LineNo begin_line = 0;
  int begin_col = 0;
  LineNo end_line = 0;
  int end_col = 0;  ///< exclusive
  bool marked = false;
  bool marking = false;
  LineNo anchor_line = 0;
  int anchor_col = 0;
};

/// The working copy of the current line.
struct LineEditor {
  char text[kMaxLine] = {};
  int len = 0;
  bool dirty = false;    ///< differs from the node
  bool changed = false;  ///< edited since the cursor came to the line

  std::string_view View() const { return {text, static_cast<size_t>(len)}; }
  /// The character at a 1-based column, blank beyond the end.
  char At(int col) const { return col >= 1 && col <= len ? text[col - 1] : ' '; }
};

}  // namespace pelk::editor
