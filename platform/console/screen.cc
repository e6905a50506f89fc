/*
 * Keeps the cell grid and a written flag per cell in two parallel row-major vectors, both indexed
 * by row * cols + col. Out-of-range reads and writes are absorbed, and Resize rebuilds the grid in
 * a fresh Screen.
 */
#include "platform/console/screen.h"

#include <algorithm>
#include <utility>

namespace pelk::console {

Screen::Screen(int cols, int rows)
    : cols_(cols),
      rows_(rows),
      cells_(static_cast<size_t>(cols * rows)),
      written_(static_cast<size_t>(cols * rows), 0) {}

Cell Screen::Get(int col, int row) const {
  if (!Contains(col, row)) return Cell{};
  return cells_[Index(col, row)];
}

void Screen::Put(int col, int row, Cell cell) {
  if (!Contains(col, row)) return;
  cells_[Index(col, row)] = cell;
  written_[Index(col, row)] = 1;
}

bool Screen::Written(int col, int row) const {
  return Contains(col, row) && written_[Index(col, row)] != 0;
}

void Screen::MarkAllWritten() { std::fill(written_.begin(), written_.end(), 1); }

void Screen::Resize(int cols, int rows) {
  Screen resized(cols, rows);
  // Copies only the overlap of the two sizes: growing 80x25 to 80x50 keeps rows 0-24, while rows
  // 25-49 stay blank and unwritten.
  for (int r = 0; r < rows && r < rows_; ++r) {
    for (int c = 0; c < cols && c < cols_; ++c) {
      resized.cells_[resized.Index(c, r)] = cells_[Index(c, r)];
      resized.written_[resized.Index(c, r)] = written_[Index(c, r)];
    }
  }
  // The cursor is carried over unchanged.
  resized.cursor_ = cursor_;
  *this = std::move(resized);
}

}  // namespace pelk::console
