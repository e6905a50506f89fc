#pragma once
// boxtest: shows whether the window toolkit's box drawing, centred output
// and key reader work on this terminal. One box, one text, one key.

#include <string_view>

#include "platform/toolkit/toolkit.h"

namespace pelk::boxtest {

// The box: double line, columns 20-60, rows 10-14, white on cyan.
inline constexpr int kBoxLeft = 20;
inline constexpr int kBoxTop = 10;
inline constexpr int kBoxRight = 60;
inline constexpr int kBoxBottom = 14;
inline constexpr int kBoxFg = 15;
inline constexpr int kBoxBg = 3;

// The text, centred on row 12 (so from column 32), yellow on red.
inline constexpr std::string_view kText = " This is a test ";
inline constexpr int kTextRow = 12;
inline constexpr int kTextFg = 14;
inline constexpr int kTextBg = 4;

/// Draws the box and the text over whatever the screen shows (nothing else
/// is cleared, the cursor is left alone), waits for one key or mouse event
/// and returns the exit code, 0.
int RunBoxtest(toolkit::Toolkit& tk);

}  // namespace pelk::boxtest
