/*
 * Serialises a Screen to a file for another process and reads it back. ExportScreen writes an
 * 18-byte header, then three bytes per cell in row-major order: character, attribute and written
 * flag. ImportScreen rejects any file whose magic, size limits or exact length do not match.
 * AdoptScreen copies only the written cells into an existing screen.
 */
#include "platform/console/shared_screen.h"

#include <fstream>
#include <iterator>
#include <string_view>

namespace pelk::console {

namespace {

// Layout: magic, then 16-bit little-endian numbers, then three bytes a cell.
constexpr std::string_view kMagic = "PELKSCR1";
// Caps cols * rows at a million, so the length check below cannot overflow int.
constexpr int kMaxSide = 1000;  // no terminal is larger; guards a bad file

void PutU16(std::string* out, int value) {
  out->push_back(static_cast<char>(value & 0xFF));
  out->push_back(static_cast<char>(value >> 8 & 0xFF));
}

int GetU16(std::string_view data, size_t at) {
  return static_cast<uint8_t>(data[at]) | static_cast<uint8_t>(data[at + 1]) << 8;
}

// Magic (8 bytes), four 16-bit numbers (cols, rows, cursor column, cursor row) and two cursor
// bytes (shape, visible): 18 bytes. An 80x25 screen therefore needs 18 + 2000 * 3 = 6018 bytes.
constexpr size_t kHeader = kMagic.size() + 4 * 2 + 2;

}  // namespace

bool ExportScreen(const Screen& screen, const std::string& path) {
  std::string data(kMagic);
  PutU16(&data, screen.Cols());
  PutU16(&data, screen.Rows());
  const Cursor& cursor = screen.cursor();
  PutU16(&data, cursor.col);
  PutU16(&data, cursor.row);
  data.push_back(static_cast<char>(cursor.shape));
  data.push_back(static_cast<char>(cursor.visible ? 1 : 0));
  for (int r = 0; r < screen.Rows(); ++r) {
    for (int c = 0; c < screen.Cols(); ++c) {
      Cell cell = screen.Get(c, r);
      data.push_back(static_cast<char>(cell.ch));
      data.push_back(static_cast<char>(cell.attr.value));
      data.push_back(static_cast<char>(screen.Written(c, r) ? 1 : 0));
    }
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(data.data(), static_cast<std::streamsize>(data.size()));
  file.close();
  // close() sets the failure bits when flushing fails, so good() covers the open, the write and
  // the close.
  return file.good();
}

std::optional<Screen> ImportScreen(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (data.size() < kHeader || !data.starts_with(kMagic)) return std::nullopt;
  int cols = GetU16(data, 8);
  int rows = GetU16(data, 10);
  if (cols <= 0 || rows <= 0 || cols > kMaxSide || rows > kMaxSide) return std::nullopt;
  if (data.size() != kHeader + static_cast<size_t>(cols * rows) * 3) return std::nullopt;
  Screen screen(cols, rows);
  Cursor& cursor = screen.cursor();
  cursor.col = GetU16(data, 12);
  cursor.row = GetU16(data, 14);
  auto shape = static_cast<uint8_t>(data[16]);
  // Out-of-range shape bytes fall back to an underline rather than producing an invalid enum
  // value.
  cursor.shape = shape <= static_cast<uint8_t>(CursorShape::kBlock) ? static_cast<CursorShape>(shape)
                                                                   : CursorShape::kUnderline;
  cursor.visible = data[17] != 0;
  size_t at = kHeader;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c, at += 3) {
      // Unwritten cells are skipped, so they stay blank and keep their unwritten flag; Put marks
      // the others written.
      if (data[at + 2] == 0) continue;
      screen.Put(c, r, Cell{static_cast<uint8_t>(data[at]), Attr(static_cast<uint8_t>(data[at + 1]))});
    }
  }
  return screen;
}

void AdoptScreen(const Screen& from, Screen* to) {
  for (int r = 0; r < from.Rows() && r < to->Rows(); ++r) {
    for (int c = 0; c < from.Cols() && c < to->Cols(); ++c) {
      // Target cells outside the overlap, or unwritten in `from`, keep what they had; the cursor
      // is replaced as a whole.
      if (from.Written(c, r)) to->Put(c, r, from.Get(c, r));
    }
  }
  to->cursor() = from.cursor();
}

}  // namespace pelk::console
