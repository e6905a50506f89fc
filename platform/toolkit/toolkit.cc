/*
 * Implements the toolkit over the console's 0-based cell screen. Every drawing call turns its
 * 1-based column and row into 0-based ones through Put, and the screen drops cells that fall
 * outside it. Saved slots and unnumbered copies hold whole Screen values, and PutBack restores
 * them cell by cell. Key reading goes through Translate: a resize event runs the resize handler,
 * then each open window's redraw in the order the windows opened, and yields no key. KeyPressed
 * keeps the key it finds in pending_key_, and ReadInput hands that key out before it reads any
 * further event.
 */
#include "platform/toolkit/toolkit.h"

#include <algorithm>
#include <variant>

#include "platform/toolkit/key_codes.h"

namespace pelk::toolkit {

using console::Attr;
using console::Cell;

namespace {

// Frame characters, code page 437: corners top-left, top-right,
// bottom-left, bottom-right, then the top/bottom line and the side line.
struct Frame {
  uint8_t tl, tr, bl, br, horizontal, vertical;
};

constexpr Frame FrameOf(BoxStyle style) {
  switch (style) {
    case BoxStyle::kSingle:
      return {218, 191, 192, 217, 196, 179};
    case BoxStyle::kDouble:
      return {201, 187, 200, 188, 205, 186};
    case BoxStyle::kSingleSidesDoubleTop:
      return {213, 184, 212, 190, 205, 179};
    case BoxStyle::kBlank:
      break;
  }
  // kBlank, and any value outside the listed styles, gets a frame of blanks.
  return {' ', ' ', ' ', ' ', ' ', ' '};
}

// The screen is always 80 columns wide for the toolkit programs, even when
// the terminal is wider.
constexpr int kScreenCols = 80;

}  // namespace

Toolkit::Toolkit(console::Console& console) : console_(console), clock_(HostLocalTime) {}

void Toolkit::Put(int col, int row, uint8_t ch, int fg, int bg) {
  // The only place the 1-based toolkit coordinates become the screen's 0-based ones.
  screen().Put(col - 1, row - 1, Cell{ch, Attr::Of(fg, bg)});
}

void Toolkit::WriteAt(int col, int row, int fg, int bg, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    // Characters past column 80 still reach Put; the screen drops them, which cuts the text at the
    // right edge.
    Put(col + static_cast<int>(i), row, static_cast<uint8_t>(text[i]), fg, bg);
  }
}

int Toolkit::CenteredColumn(int x1, int x2, int length) {
  int width = x2 - x1 + 1;
  // For 16 characters on columns 1-80: width 80, (79 - 16) / 2 = 31, so the text starts at column
  // 32. A text longer than the width gives a negative offset, and max keeps it at x1.
  return std::max(x1, x1 + (width - 1 - length) / 2);
}

void Toolkit::WriteCentered(int row, int fg, int bg, std::string_view text) {
  WriteCenteredBetween(1, kScreenCols, row, fg, bg, text);
}

void Toolkit::WriteCenteredBetween(int x1, int x2, int row, int fg, int bg,
                                   std::string_view text) {
  WriteAt(CenteredColumn(x1, x2, static_cast<int>(text.size())), row, fg, bg, text);
}

void Toolkit::DrawBox(int x1, int y1, int x2, int y2, int fg, int bg, BoxStyle style,
                      bool clear) {
  // Edges are drawn first and the corners last, so the corners win where the edges meet.
  if (x2 < x1 || y2 < y1) return;
  Frame f = FrameOf(style);
  for (int x = x1 + 1; x < x2; ++x) {
    Put(x, y1, f.horizontal, fg, bg);
    Put(x, y2, f.horizontal, fg, bg);
  }
  for (int y = y1 + 1; y < y2; ++y) {
    Put(x1, y, f.vertical, fg, bg);
    Put(x2, y, f.vertical, fg, bg);
  }
  Put(x1, y1, f.tl, fg, bg);
  Put(x2, y1, f.tr, fg, bg);
  Put(x1, y2, f.bl, fg, bg);
  Put(x2, y2, f.br, fg, bg);
  // For a box only two cells wide or tall, the inner rectangle is inverted and Fill's loops draw
  // nothing.
  if (clear) Fill(x1 + 1, y1 + 1, x2 - 1, y2 - 1, fg, bg, ' ');
}

void Toolkit::Fill(int x1, int y1, int x2, int y2, int fg, int bg, uint8_t ch) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) Put(x, y, ch, fg, bg);
  }
}

void Toolkit::Recolor(int x1, int y1, int x2, int y2, int fg, int bg) {
  for (int y = y1; y <= y2; ++y) {
    // Reads each cell's character back through the 0-based Get and writes it again with the new
    // colours.
    for (int x = x1; x <= x2; ++x) Put(x, y, screen().Get(x - 1, y - 1).ch, fg, bg);
  }
}

bool Toolkit::SaveScreen(int slot) {
  // Slots 1-10 map to array indexes 0-9; saving replaces whatever the slot held.
  if (slot < 1 || slot > kSlots) return false;
  // The copy carries each cell's written mark, which PutBack relies on.
  slots_[slot - 1] = screen();
  return true;
}

bool Toolkit::RestoreScreen(int slot) {
  if (!SlotUsed(slot)) return false;
  PutBack(*slots_[slot - 1]);
  return true;
}

void Toolkit::PutBack(const console::Screen& copy) {
  console::Screen& now = screen();
  // A cell neither copy ever wrote still shows what the terminal had before
  // the program started; leave it to the terminal rather than blank it.
  for (int r = 0; r < now.Rows(); ++r) {
    for (int c = 0; c < now.Cols(); ++c) {
      // A cell drawn only after the copy was taken gets the copy's cell back, which for a
      // never-written cell is the default Cell.
      if (copy.Written(c, r) || now.Written(c, r)) now.Put(c, r, copy.Get(c, r));
    }
  }
}

bool Toolkit::FreeScreen(int slot) {
  if (!SlotUsed(slot)) return false;
  slots_[slot - 1].reset();
  return true;
}

bool Toolkit::SlotUsed(int slot) const {
  // The range is checked before the array is indexed, so a bad slot number is simply unused.
  return slot >= 1 && slot <= kSlots && slots_[slot - 1].has_value();
}

void Toolkit::CursorOn(console::CursorShape shape) {
  screen().cursor().visible = true;
  screen().cursor().shape = shape;
}

void Toolkit::CursorOff() { screen().cursor().visible = false; }

bool Toolkit::CursorVisible() const { return console_.screen().cursor().visible; }

void Toolkit::GotoXY(int col, int row) {
  console::Cursor& cursor = screen().cursor();
  // Clamping comes before the conversion: GotoXY(200, 0) stores column 79 and row 0, which WhereX
  // and WhereY report as 80 and 1.
  cursor.col = std::clamp(col, 1, screen().Cols()) - 1;
  cursor.row = std::clamp(row, 1, screen().Rows()) - 1;
}

int Toolkit::WhereX() const { return console_.screen().cursor().col + 1; }
int Toolkit::WhereY() const { return console_.screen().cursor().row + 1; }

bool Toolkit::SetRows(int rows) { return console_.SetRowMode(rows); }
int Toolkit::Rows() const { return console_.screen().Rows(); }
console::Adapter Toolkit::Adapter() const { return console_.adapter(); }
bool Toolkit::ColorDisplay() const { return Adapter() != console::Adapter::kMonochrome; }

void Toolkit::SetIdle(std::function<void()> idle) { console_.SetIdle(std::move(idle)); }

int Toolkit::ReadKey() { return ReadInput().code; }

KeyInput Toolkit::ReadInput() {
  // A key already taken by KeyPressed comes before any new event.
  if (pending_key_) {
    KeyInput key = *pending_key_;
    pending_key_.reset();
    return key;
  }
  for (;;) {
    // Events that give no key, such as a resize or a mouse press, are skipped and the wait goes
    // on.
    if (auto key = Translate(console_.ReadEvent())) return *key;
  }
}

std::optional<KeyInput> Toolkit::Translate(const console::Event& event) {
  if (std::holds_alternative<console::ResizeEvent>(event)) {
    if (resize_handler_) resize_handler_();
    // A window opened while another redraws may not outlive the loop.
    const auto windows = open_windows_;
    for (const auto& window : windows) window.second();
    return std::nullopt;
  }
  // The reader gets the screen's current size with each event.
  return reader_.TranslateInput(event, screen().Cols(), screen().Rows());
}

bool Toolkit::KeyPressed() {
  if (pending_key_) return true;
  // Drains waiting events without blocking until one gives a key; those that give none are
  // consumed and lost.
  while (console_.EventWaiting()) {
    auto event = console_.ReadEventFor(std::chrono::milliseconds(0));
    // Nothing arrived within the zero timeout after all.
    if (!event) break;
    pending_key_ = Translate(*event);
    if (pending_key_) return true;
  }
  return false;
}

RedrawOnResize::RedrawOnResize(Toolkit& tk, std::function<void()> redraw)
    : tk_(tk), id_(++tk.next_window_) {
  tk_.open_windows_.emplace_back(id_, std::move(redraw));
}

RedrawOnResize::~RedrawOnResize() {
  std::erase_if(tk_.open_windows_, [this](const auto& window) { return window.first == id_; });
}

int FollowRow(int row, int rows_then, int rows_now) {
  // Upper half keeps its row, cut to the new height. Lower half keeps its distance from the
  // bottom: row 24 of 25 becomes row 49 of 50, row 13 of 25 becomes 50 - 12 = 38, and max stops a
  // shrinking screen from pushing it above row 1.
  if (2 * row <= rows_then) return std::min(row, rows_now);
  return std::max(1, rows_now - (rows_then - row));
}

void Toolkit::WarningBeep() { console_.Beep(); }

std::string Toolkit::DateText() const { return toolkit::DateText(Now().date); }
std::string Toolkit::TimeText() const { return toolkit::TimeText(Now().time); }

}  // namespace pelk::toolkit
