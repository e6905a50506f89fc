#pragma once
// Drawing the window the address book program and broadcast share: the
// banner, the double-line window, its message row and the clock.

#include <string>
#include <string_view>

#include "platform/toolkit/toolkit.h"
#include "screen/form_layout.h"

namespace pelk::screen {

class FormWindow {
 public:
  /// `color` picks the palette; T follows the toolkit's row count now.
  FormWindow(toolkit::Toolkit& tk, bool color);

  toolkit::Toolkit& tk() { return tk_; }
  const FormPalette& palette() const { return *palette_; }
  bool color() const { return color_; }
  /// The window's top row T.
  int top() const { return top_; }
  /// Row T + `below`.
  int Row(int below) const { return top_ + below; }

  /// Writes `text` at (col, row) in `colors`.
  void Write(int col, int row, ColorPair colors, std::string_view text);

  /// The top box with `title` centred on row 2 and the date on row 3, the
  /// shaded background and, with `shadow` (and a palette that has one),
  /// the window's shadow.
  void DrawBanner(std::string_view title, bool shadow);
  /// The window's frame with its inside cleared.
  void DrawWindow();
  /// The frame again without touching the inside (takes a message away).
  void RedrawFrame();
  /// Clears the window's inside from row T+`from` to T+`to`.
  void ClearInside(int from, int to);
  /// A rule of kRuleChar across the window's inside on row T+`below`.
  void DrawRule(int below);

  /// Writes `text` on the message row, centred from column 40 minus half
  /// its length, in the input colours.
  void ShowMessage(std::string_view text);

  /// The first 8 characters of the time at column 71 of row 3.
  void DrawClock(ColorPair colors);

 private:
  toolkit::Toolkit& tk_;
  bool color_;
  const FormPalette* palette_;
  int top_;
};

/// `text` cut or padded with blanks to `width`.
std::string FitTo(std::string_view text, int width);

}  // namespace pelk::screen
