#pragma once
// The text-mode window toolkit: coloured writes, boxes, rectangles, saved
// screens, the cursor, the row mode and the key reader with the mouse, over
// the console's cell screen. Coordinates count from 1 as on the PC: columns
// 1-80, rows 1 to Rows(). Colours are the sixteen text-mode colours 0-15.
// Writes outside the screen are dropped (a text is cut at the right edge).

#include <array>
#include <functional>
#include <utility>
#include <vector>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console/console.h"
#include "platform/toolkit/date_time.h"
#include "platform/toolkit/key_reader.h"

namespace pelk::toolkit {

/// A foreground and background colour, 0-15 each.
struct Colors {
  int fg = 7;
  int bg = 0;
  friend constexpr bool operator==(Colors, Colors) = default;
};

/// The toolkit's line-input colours, in the order programs set them: the
/// prompt text, the field while it is edited, the field once it is left.
struct InputColors {
  Colors prompt{15, 7};
  Colors field{14, 4};
  Colors left{0, 7};
  friend constexpr bool operator==(const InputColors&, const InputColors&) = default;
};

enum class BoxStyle {
  kBlank,                 ///< a frame of blanks
  kSingle,                ///< single lines
  kDouble,                ///< double lines
  kSingleSidesDoubleTop,  ///< single sides, double top and bottom
};

/// The number of whole-screen save slots (numbered 1 to kSlots).
inline constexpr int kSlots = 10;

class Toolkit {
 public:
  /// Draws into `console`'s screen and reads its keys; the console must
  /// outlive the toolkit. Nothing is drawn or cleared here.
  explicit Toolkit(console::Console& console);

  console::Console& console() { return console_; }
  console::Screen& screen() { return console_.screen(); }

  /// Makes the terminal show the screen now. The key reader does so before
  /// every wait; a program calls this before long work that follows a
  /// message such as " PLEASE WAIT ", which video memory showed at once.
  void Present() { console_.Present(); }

  // --- Writing -------------------------------------------------------------

  /// Writes code page 437 `text` from (col, row) rightwards, cut at the
  /// screen's right edge. The cursor does not move.
  void WriteAt(int col, int row, int fg, int bg, std::string_view text);
  /// Writes `text` centred on the 80 columns of `row`: it starts at column
  /// (79 - length) / 2 + 1, never left of column 1 (" This is a test "
  /// starts at column 32).
  void WriteCentered(int row, int fg, int bg, std::string_view text);
  /// The same rule between columns x1 and x2 (a title on a box's border).
  void WriteCenteredBetween(int x1, int x2, int row, int fg, int bg, std::string_view text);
  /// The column at which a text of `length` starts when centred between
  /// x1 and x2.
  static int CenteredColumn(int x1, int x2, int length);

  // --- Boxes and rectangles ------------------------------------------------

  /// A frame over columns x1-x2 and rows y1-y2 (corners included) in the
  /// given style; with `clear` the inside becomes blanks in the same
  /// colours, otherwise it is left as it was. Nothing is drawn when x2 < x1
  /// or y2 < y1.
  void DrawBox(int x1, int y1, int x2, int y2, int fg, int bg, BoxStyle style, bool clear);
  /// Every cell of the rectangle becomes `ch` in the colours.
  void Fill(int x1, int y1, int x2, int y2, int fg, int bg, uint8_t ch);
  /// Every cell of the rectangle keeps its character and takes the colours.
  void Recolor(int x1, int y1, int x2, int y2, int fg, int bg);

  // --- Saved screens -------------------------------------------------------

  /// Copies the whole screen (its cells, not the cursor) into `slot` (1-10),
  /// replacing what the slot held. False for a slot number out of range.
  [[nodiscard]] bool SaveScreen(int slot);
  /// Puts the copy in `slot` back on the screen (the part that fits when
  /// the row count changed since); the slot keeps its copy. False when the
  /// slot is out of range or empty (the screen is then unchanged).
  [[nodiscard]] bool RestoreScreen(int slot);
  /// Forgets the copy in `slot`. False when out of range or already empty.
  [[nodiscard]] bool FreeScreen(int slot);
  bool SlotUsed(int slot) const;
  /// An unnumbered copy of the screen for a window that puts back what it
  /// covered (menus, fields), and the way to put it back. A cell that
  /// neither the copy nor the screen ever wrote is left to the terminal.
  console::Screen CopyScreen() const { return console_.screen(); }
  void PutBack(const console::Screen& copy);

  // --- Cursor --------------------------------------------------------------

  /// Shows the cursor; `shape` defaults to the normal underline.
  void CursorOn(console::CursorShape shape = console::CursorShape::kUnderline);
  void CursorOff();
  bool CursorVisible() const;
  /// Places the cursor at (col, row); a place outside the screen is
  /// clamped to it.
  void GotoXY(int col, int row);
  int WhereX() const;
  int WhereY() const;

  // --- Display mode --------------------------------------------------------

  /// 25, 43 or 50 rows. False (and no change) for another number, or when
  /// the adapter or the terminal cannot show that many rows.
  [[nodiscard]] bool SetRows(int rows);
  int Rows() const;
  console::Adapter Adapter() const;
  /// True for the colour adapters (everything but monochrome).
  bool ColorDisplay() const;

  // --- Keys ----------------------------------------------------------------

  /// The idle procedure runs repeatedly while ReadKey waits; an empty
  /// function removes it.
  void SetIdle(std::function<void()> idle);
  /// The idle procedure in place (empty when none), so a screen can run
  /// its own work beside it for a while and then put it back.
  const std::function<void()>& Idle() const { return console_.idle(); }
  /// Runs when the terminal changes size while a key is awaited; the wait
  /// goes on afterwards. The program measures again (SetRows) and redraws
  /// what it shows; an empty function removes it.
  void SetResizeHandler(std::function<void()> handler) { resize_handler_ = std::move(handler); }
  /// True while a window or prompt of a RedrawOnResize is open, so the
  /// resize handler draws what lies under it at once.
  bool WindowsOpen() const { return !open_windows_.empty(); }
  /// Shows the screen and waits for a key or mouse report (key_codes.h):
  /// a character, 128 + a scan code, or a mouse code 128-133.
  int ReadKey();
  /// ReadKey, telling character keys apart from extended keys and the mouse.
  KeyInput ReadInput();
  /// True when ReadKey would return without waiting. Does not wait; mouse
  /// reports that give no code (a button going down) are consumed.
  bool KeyPressed();
  /// Where the last mouse click was (1-based), for the menu and fields that
  /// act on the place clicked; nullopt before the first click.
  std::optional<MousePoint> LastClick() const { return reader_.last_click(); }

  /// The two-tone warning; a terminal has one bell.
  void WarningBeep();

  // --- Line input colours, clock -------------------------------------------

  void SetInputColors(const InputColors& colors) { input_colors_ = colors; }
  const InputColors& input_colors() const { return input_colors_; }

  /// Replaces the clock behind DateText() and TimeText() (tests, or the
  /// file server's clock).
  void SetClock(Clock clock) { clock_ = std::move(clock); }
  LocalTime Now() const { return clock_(); }
  /// Today's date and the time now, as DateText and TimeText form them.
  std::string DateText() const;
  std::string TimeText() const;

 private:
  void Put(int col, int row, uint8_t ch, int fg, int bg);
  /// The key an event stands for; a resize runs the resize handler.
  std::optional<KeyInput> Translate(const console::Event& event);

  console::Console& console_;
  KeyReader reader_;
  std::optional<KeyInput> pending_key_;
  std::array<std::optional<console::Screen>, kSlots> slots_;
  InputColors input_colors_;
  Clock clock_;
  std::function<void()> resize_handler_;
  friend class RedrawOnResize;
  std::vector<std::pair<int, std::function<void()>>> open_windows_;
  int next_window_ = 0;
};

/// A window or prompt waiting for its key over the program's screen: while
/// this lives, a change of the terminal's size runs `redraw` right after
/// the resize handler (the windows opened later over it after it), so what
/// the user answers is on the screen at the new size at once.
class RedrawOnResize {
 public:
  RedrawOnResize(Toolkit& tk, std::function<void()> redraw);
  ~RedrawOnResize();
  RedrawOnResize(const RedrawOnResize&) = delete;
  RedrawOnResize& operator=(const RedrawOnResize&) = delete;

 private:
  Toolkit& tk_;
  int id_;
};

/// What a window covers, put back when it closes: copied when it opens and
/// again when the terminal changes size, after what lies under it has been
/// drawn anew (a copy of the old size would put back a cut screen).
class CoveredScreen {
 public:
  explicit CoveredScreen(Toolkit& tk)
      : tk_(tk), copy_(tk.CopyScreen()), follow_(tk, [this] { copy_ = tk_.CopyScreen(); }) {}
  void PutBack() { tk_.PutBack(copy_); }
  const console::Screen& copy() const { return copy_; }

 private:
  Toolkit& tk_;
  console::Screen copy_;
  RedrawOnResize follow_;
};

/// Where a field on `row` of a screen of `rows_then` rows stands on one of
/// `rows_now`: one in the lower half keeps its distance from the bottom
/// (the prompts over the bottom border), one in the upper half its row.
int FollowRow(int row, int rows_then, int rows_now);

}  // namespace pelk::toolkit
