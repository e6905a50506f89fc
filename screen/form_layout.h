#pragma once
// The look the address book program and broadcast share: their palette,
// where their window lies and the banner above it. Rows inside the window
// are counted from its top row T.

#include "screen/palette.h"

namespace pelk::screen {

struct FormPalette {
  ColorPair normal;  ///< frame, labels, key lines, prompts
  ColorPair title;
  ColorPair data;    ///< values, help texts, search input
  ColorPair input;   ///< fields being edited, the message row
  ColorPair banner;  ///< top box, background fill, clock
  ColorPair shadow;
  bool has_shadow = false;  ///< the colour table only
};

inline constexpr FormPalette kFormColors{
    .normal = {kBlue, kLightGray},
    .title = {kWhite, kLightGray},
    .data = {kBlack, kLightGray},
    .input = {kYellow, kRed},
    .banner = {kCyan, kBlue},
    .shadow = {kDarkGray, kBlack},
    .has_shadow = true,
};

inline constexpr FormPalette kFormMono{
    .normal = {kLightGray, kBlack},
    .title = {kWhite, kBlack},
    .data = {kLightGray, kBlack},
    .input = {kBlack, kLightGray},
    .banner = {kLightGray, kBlack},
};

// The window: columns 5-75, rows T to T+17; its bottom frame line is the
// message row.
inline constexpr int kWindowLeft = 5;
inline constexpr int kWindowRight = 75;
inline constexpr int kWindowHeight = 17;  ///< T+17 is the bottom line
inline constexpr int kInsideLeft = 6;
inline constexpr int kInsideRight = 74;

/// T: 6 on a screen of at most 25 rows, else 10.
constexpr int WindowTop(int screen_rows) { return screen_rows <= 25 ? 6 : 10; }

// The banner: a box over the top rows, the rest shaded, and the window's
// shadow.
inline constexpr int kBannerRows = 4;
inline constexpr unsigned char kBackgroundChar = 177;  // light shade
inline constexpr int kShadowLeft = 7;
inline constexpr int kShadowRight = 76;
inline constexpr int kBannerTitleRow = 2;
inline constexpr int kBannerDateRow = 3;
inline constexpr int kClockColumn = 71;
inline constexpr int kClockRow = 3;

/// The horizontal line character of the window's rules.
inline constexpr unsigned char kRuleChar = 196;

}  // namespace pelk::screen
