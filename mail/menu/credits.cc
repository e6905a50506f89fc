// The credits window. Its places count from the window's inside: the
// version stands at column 3 of row 3 there, the title right after it.

#include "mail/menu/credits.h"

#include "screen/status_line.h"

namespace pelk::mail {

namespace {

// The box over columns 8-72 and rows 6-18; its inside starts at (9, 7).
constexpr int kLeft = 8;
constexpr int kTop = 6;
constexpr int kRight = 72;
constexpr int kBottom = 18;
constexpr int kInsideCol = kLeft + 1;
constexpr int kInsideRow = kTop + 1;
constexpr uint8_t kLineChar = 196;

// Who to write to; the contacts are the project's own.
constexpr std::string_view kCreditLines[] = {
    "Written by the Pelk developers",
    "",
    "Post:     The Pelk Project, 1 Example Road, Springfield",
    "Network:  pelk@example.org",
};

void WriteInside(toolkit::Toolkit& tk, const screen::ColorPair& c, int col, int row,
                 std::string_view text) {
  tk.WriteAt(kInsideCol + col - 1, kInsideRow + row - 1, c.fg, c.bg, text);
}

}  // namespace

void ShowCredits(toolkit::Toolkit& tk, const screen::Palette& palette) {
  const screen::ColorPair& box = palette.box;
  (void)tk.SaveScreen(kCreditsSlot);
  tk.Recolor(kLeft + 2, kTop + 1, kRight + 1, kBottom + 1, screen::kDarkGray, screen::kBlack);
  tk.DrawBox(kLeft, kTop, kRight, kBottom, box.fg, box.bg, toolkit::BoxStyle::kSingleSidesDoubleTop,
             true);
  WriteInside(tk, box, 3, 3, std::string(kCreditsVersion) + std::string(kCreditsTitle));
  tk.Fill(kLeft + 1, kInsideRow + 3, kRight - 1, kInsideRow + 3, palette.box_line.fg,
          palette.box_line.bg, kLineChar);
  int row = 6;
  for (std::string_view line : kCreditLines) WriteInside(tk, box, 5, row++, line);
  screen::WaitForEnter(tk, palette);
  (void)tk.RestoreScreen(kCreditsSlot);
  (void)tk.FreeScreen(kCreditsSlot);
}

}  // namespace pelk::mail
