#pragma once
// The diffing half of the terminal backend: turns the cell screen into the
// bytes that make a terminal show it, sending only cells that were written
// and differ from what the terminal shows. It knows nothing of file
// descriptors; the escape sequences come from a TerminalCodes (terminfo in
// the real terminal, fixed strings in tests).

#include <optional>
#include <string>

#include "platform/console/backend.h"
#include "platform/console/screen.h"

namespace pelk::console {

/// The escape sequences the renderer needs. Colours are ANSI numbers
/// (0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white;
/// 8-15 the bright ones, only asked for when Colors() >= 16).
class TerminalCodes {
 public:
  virtual ~TerminalCodes() = default;
  /// 0 for a monochrome terminal, else 8, 16, 256 ...
  virtual int Colors() const = 0;
  /// Cursor to a 0-based cell.
  virtual std::string MoveTo(int col, int row) const = 0;
  /// All attributes off.
  virtual std::string Normal() const = 0;
  virtual std::string Bold() const = 0;
  virtual std::string Underline() const = 0;
  virtual std::string Reverse() const = 0;
  virtual std::string Foreground(int ansi) const = 0;
  virtual std::string Background(int ansi) const = 0;
  virtual std::string ShowCursor(bool visible) const = 0;
  /// DECSCUSR or the like; empty when the terminal cannot shape its cursor.
  virtual std::string ShapeCursor(CursorShape shape) const = 0;
  /// True when writing the bottom-right cell scrolls the screen (automatic
  /// margins without the xterm wrap delay), so that cell is never written.
  virtual bool LastCellScrolls() const { return false; }

  // Taking the terminal over and giving it back; each empty where the
  // terminal has no such thing.
  /// The cursor's shape back to the terminal's own.
  virtual std::string ResetCursorShape() const { return ""; }
  /// Clears the screen (in the current background) and homes the cursor.
  virtual std::string Clear() const { return ""; }
  /// Into and out of the alternate screen.
  virtual std::string AlternateScreen(bool /*on*/) const { return ""; }
  /// Keypad transmit mode on and off.
  virtual std::string Keypad(bool /*on*/) const { return ""; }
  virtual std::string Bell() const { return "\a"; }
};

/// The ANSI colour number of a DOS colour 0-7 (DOS counts blue first).
int AnsiColor(int dos_color);

class TerminalRenderer {
 public:
  explicit TerminalRenderer(const TerminalCodes& codes) : codes_(codes) {}

  /// Appends to `out` what makes a terminal of size `terminal` show
  /// `screen`: changed written cells, then the cursor. Cells outside the
  /// terminal are not sent.
  void Render(const Screen& screen, Size terminal, std::string* out);
  /// Forgets what the terminal shows (after a child program or a resize),
  /// so the next Render sends every written cell, colour and cursor state.
  void Invalidate();
  /// The escape sequences of an attribute, from all attributes off.
  std::string AttrCodes(Attr attr) const;

 private:
  void RenderCell(int col, int row, Cell cell, Size terminal, std::string* out);
  void RenderCursor(const Cursor& cursor, Size terminal, std::string* out);

  const TerminalCodes& codes_;
  Screen shown_{0, 0};  ///< what the terminal shows; Written = known
  std::optional<Attr> pen_;
  std::optional<bool> cursor_visible_;
  std::optional<CursorShape> cursor_shape_;
  int col_ = -1;  ///< where the terminal's cursor is; -1 unknown
  int row_ = -1;
};

}  // namespace pelk::console
