#pragma once
// Palette and row mode from the COLOR and EGAMODE settings.

#include "screen/palette.h"

namespace pelk::toolkit {
class Toolkit;
}

namespace pelk::screen {

/// What ApplyScreenSettings keeps between calls.
struct ScreenSettings {
  /// EGAMODE at the last call; '?' at start-up, so the first call always
  /// sets the row mode.
  char remembered_egamode = '?';
  const Palette* palette = &kMonoPalette;
  int rows = 25;  ///< R: the rows on the screen now
};

/// The row count EGAMODE asks for on an adapter: 43 on EGA, 50 on VGA when
/// EGAMODE is 'Y' (upper case only); 25 otherwise, monochrome included.
int WantedRows(char egamode, console::Adapter adapter);

/// Chooses the palette (ChoosePalette; on a colour display the toolkit's
/// line-input colours follow it), switches the row mode when EGAMODE
/// differs from the one remembered, and measures R. A terminal with fewer
/// rows than 50 gets 43 when it has them, and 25 when it has neither.
void ApplyScreenSettings(toolkit::Toolkit& tk, char color, char egamode, ScreenSettings& state);

/// ApplyScreenSettings after the terminal changed size: the row mode is
/// set again from EGAMODE whatever was remembered, so 50 or 43 rows come
/// back when the terminal has them again and 25 stay when it has not.
void FitScreenToTerminal(toolkit::Toolkit& tk, char color, char egamode, ScreenSettings& state);

}  // namespace pelk::screen
