#pragma once
// The video memory of a text-mode PC: a grid of code page 437 bytes with a
// DOS attribute each, plus the hardware cursor. Programs draw only here; a
// console backend turns it into terminal output.

#include <cstdint>
#include <vector>

namespace pelk::console {

/// A DOS colour attribute: background * 16 + foreground (0-15 each; bit 7 is
/// the background's high bit, never blink).
struct Attr {
  uint8_t value = 0x07;
  constexpr Attr() = default;
  constexpr explicit Attr(uint8_t v) : value(v) {}
  static constexpr Attr Of(int fg, int bg) {
    return Attr(static_cast<uint8_t>((bg & 0x0F) << 4 | (fg & 0x0F)));
  }
  constexpr int Fg() const { return value & 0x0F; }
  constexpr int Bg() const { return value >> 4; }
  friend constexpr bool operator==(Attr, Attr) = default;
};

/// One character cell: a code page 437 byte and its attribute.
struct Cell {
  uint8_t ch = ' ';
  Attr attr;
  friend constexpr bool operator==(Cell, Cell) = default;
};

/// Cursor shapes a BIOS program sets (INT 10h function 1).
enum class CursorShape : uint8_t { kUnderline, kHalf, kBlock };

enum class Adapter : uint8_t { kMonochrome, kColor, kEga, kVga };

struct Cursor {
  int col = 0;  ///< 0-based
  int row = 0;  ///< 0-based
  CursorShape shape = CursorShape::kUnderline;
  bool visible = true;
  friend bool operator==(const Cursor&, const Cursor&) = default;
};

/// The cell grid. Coordinates are 0-based here; the window toolkit counts
/// from 1 as the DOS toolkit did. Writes outside the grid are dropped.
/// Each cell remembers whether a program ever wrote it, so that the
/// terminal backend can leave untouched what the terminal already showed.
class Screen {
 public:
  Screen(int cols = 80, int rows = 25);

  int Cols() const { return cols_; }
  int Rows() const { return rows_; }
  bool Contains(int col, int row) const {
    return col >= 0 && row >= 0 && col < cols_ && row < rows_;
  }

  /// Reads a cell; outside the grid gives a blank in attribute 7.
  Cell Get(int col, int row) const;
  /// Writes a cell and marks it written.
  void Put(int col, int row, Cell cell);
  bool Written(int col, int row) const;

  /// Marks every cell written (after the terminal was cleared, say).
  void MarkAllWritten();
  /// Changes the size; the kept part stays, new cells are blank and unwritten.
  void Resize(int cols, int rows);

  Cursor& cursor() { return cursor_; }
  const Cursor& cursor() const { return cursor_; }

  friend bool operator==(const Screen&, const Screen&) = default;

 private:
  int Index(int col, int row) const { return row * cols_ + col; }

  int cols_;
  int rows_;
  std::vector<Cell> cells_;
  std::vector<uint8_t> written_;
  Cursor cursor_;
};

}  // namespace pelk::console
