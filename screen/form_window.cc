/*
 * FormWindow holds the toolkit, a palette picked once from `color`, and the top row T fixed when
 * it is built. Every drawing call places its rows as offsets from T through Row. The banner's fill
 * covers every row from 5 to the screen's last, so a window drawn before the banner would be
 * painted over. ShowMessage writes on the window's bottom frame line, and RedrawFrame puts that
 * line back without clearing the inside.
 */
#include "screen/form_window.h"

namespace pelk::screen {

// substr stops at the text's end and resize pads with blanks: "abc" at width 5 gives "abc  ", and
// "abcdef" at width 4 gives "abcd".
std::string FitTo(std::string_view text, int width) {
  std::string out(text.substr(0, static_cast<std::size_t>(width)));
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

FormWindow::FormWindow(toolkit::Toolkit& tk, bool color)
    : tk_(tk), color_(color), palette_(color ? &kFormColors : &kFormMono),
      top_(WindowTop(tk.Rows())) {}

void FormWindow::Write(int col, int row, ColorPair colors, std::string_view text) {
  tk_.WriteAt(col, row, colors.fg, colors.bg, text);
}

void FormWindow::DrawBanner(std::string_view title, bool shadow) {
  const ColorPair b = palette_->banner;
  tk_.DrawBox(1, 1, 80, kBannerRows, b.fg, b.bg, toolkit::BoxStyle::kSingle, true);
  tk_.Fill(1, kBannerRows + 1, 80, tk_.Rows(), b.fg, b.bg, kBackgroundChar);
  if (shadow && palette_->has_shadow) {
    const ColorPair s = palette_->shadow;
    tk_.Recolor(kShadowLeft, Row(1), kShadowRight, Row(kWindowHeight + 1), s.fg, s.bg);
  }
  tk_.WriteCentered(kBannerDateRow, b.fg, b.bg, tk_.DateText());
  tk_.WriteCentered(kBannerTitleRow, b.fg, b.bg, title);
}

void FormWindow::DrawWindow() {
  const ColorPair n = palette_->normal;
  tk_.DrawBox(kWindowLeft, top_, kWindowRight, Row(kWindowHeight), n.fg, n.bg,
              toolkit::BoxStyle::kDouble, true);
}

void FormWindow::RedrawFrame() {
  const ColorPair n = palette_->normal;
  tk_.DrawBox(kWindowLeft, top_, kWindowRight, Row(kWindowHeight), n.fg, n.bg,
              toolkit::BoxStyle::kDouble, false);
}

void FormWindow::ClearInside(int from, int to) {
  const ColorPair n = palette_->normal;
  tk_.Fill(kInsideLeft, Row(from), kInsideRight, Row(to), n.fg, n.bg, ' ');
}

void FormWindow::DrawRule(int below) {
  const ColorPair n = palette_->normal;
  tk_.Fill(kInsideLeft, Row(below), kInsideRight, Row(below), n.fg, n.bg, kRuleChar);
}

// Integer halving: a 10-character text starts at column 35 and ends at 44.
void FormWindow::ShowMessage(std::string_view text) {
  const int col = 40 - static_cast<int>(text.size()) / 2;
  Write(col, Row(kWindowHeight), palette_->input, text);
}

void FormWindow::DrawClock(ColorPair colors) {
  Write(kClockColumn, kClockRow, colors, tk_.TimeText().substr(0, 8));
}

}  // namespace pelk::screen
