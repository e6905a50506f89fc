#pragma once
// The colour roles of the toolkit programs' screens and their two tables,
// one for colour displays and one for black and white.

#include <array>

#include "platform/console/screen.h"

namespace pelk::screen {

/// The sixteen text-mode colours, as the attribute byte numbers them.
enum Color : int {
  kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5, kBrown = 6,
  kLightGray = 7, kDarkGray = 8, kLightBlue = 9, kLightGreen = 10, kLightCyan = 11,
  kLightRed = 12, kLightMagenta = 13, kYellow = 14, kWhite = 15,
};

struct ColorPair {
  int fg = kLightGray;
  int bg = kBlack;
  constexpr console::Attr Attr() const { return console::Attr::Of(fg, bg); }
  friend constexpr bool operator==(ColorPair, ColorPair) = default;
};

struct Palette {
  ColorPair normal;     ///< frame text, list entries, function-key names
  ColorPair highlight;  ///< border, title, headings, "f1:" labels, markers
  ColorPair status;     ///< status-line messages, cursor bar
  ColorPair box;        ///< pop-up boxes
  ColorPair box_line;   ///< separator lines inside boxes
  ColorPair alert;      ///< title of the printer-error box
  /// The toolkit's line-input colours in its order (field, then the two
  /// others the toolkit keeps); only colour displays set them.
  bool sets_input_colors = false;
  std::array<ColorPair, 3> input{};
  friend constexpr bool operator==(const Palette&, const Palette&) = default;
};

inline constexpr Palette kColorPalette{
    .normal = {kCyan, kBlue},
    .highlight = {kWhite, kBlue},
    .status = {kYellow, kRed},
    .box = {kBlack, kLightGray},
    .box_line = {kYellow, kLightGray},
    .alert = {kRed, kLightGray},
    .sets_input_colors = true,
    .input = {{{kWhite, kLightGray}, {kYellow, kRed}, {kBlack, kLightGray}}},
};

inline constexpr Palette kMonoPalette{
    .normal = {kLightGray, kBlack},
    .highlight = {kWhite, kBlack},
    .status = {kBlack, kLightGray},
    .box = {kLightGray, kBlack},
    .box_line = {kLightGray, kBlack},
    .alert = {kWhite, kBlack},
};

/// True for adapters whose text memory is the colour one (CGA, EGA, VGA).
constexpr bool IsColorAdapter(console::Adapter adapter) {
  return adapter != console::Adapter::kMonochrome;
}

/// The palette for the COLOR setting ('Y', 'N' or 'A') on an adapter: colour
/// unless COLOR is 'N' or the adapter is monochrome. 'Y' and 'A' look alike.
constexpr const Palette& ChoosePalette(char color, console::Adapter adapter) {
  return (color != 'N' && IsColorAdapter(adapter)) ? kColorPalette : kMonoPalette;
}

}  // namespace pelk::screen
