/*
 * Turns COLOR and EGAMODE into a palette and a row mode. The last EGAMODE is kept in
 * ScreenSettings so that the row mode is only switched when EGAMODE changes; FitScreenToTerminal
 * clears that memory to force the switch.
 */
#include "screen/screen_settings.h"

#include "platform/toolkit/toolkit.h"

namespace pelk::screen {

namespace {
// The text modes, most rows first: what does not fit the terminal falls
// back to the next.
constexpr int kRowModes[] = {50, 43, 25};
}  // namespace

int WantedRows(char egamode, console::Adapter adapter) {
  if (egamode != 'Y') return 25;
  switch (adapter) {
    case console::Adapter::kEga: return 43;
    case console::Adapter::kVga: return 50;
    default: return 25;
  }
}

void ApplyScreenSettings(toolkit::Toolkit& tk, char color, char egamode, ScreenSettings& state) {
  state.palette = &ChoosePalette(color, tk.Adapter());
  if (state.palette->sets_input_colors) {
    const auto& in = state.palette->input;
    tk.SetInputColors({.prompt = {in[0].fg, in[0].bg},
                       .field = {in[1].fg, in[1].bg},
                       .left = {in[2].fg, in[2].bg}});
  }
  if (egamode != state.remembered_egamode) {
    const int wanted = WantedRows(egamode, tk.Adapter());
    // Modes above the wanted count are skipped, and the first mode the terminal accepts wins:
    // wanted 50 on a 45-row terminal fails at 50 and takes 43.
    for (int rows : kRowModes) {
      if (rows <= wanted && tk.SetRows(rows)) break;
    }
    state.remembered_egamode = egamode;
  }
  state.rows = tk.Rows();
}

void FitScreenToTerminal(toolkit::Toolkit& tk, char color, char egamode, ScreenSettings& state) {
  state.remembered_egamode = '?';
  ApplyScreenSettings(tk, color, egamode, state);
}

}  // namespace pelk::screen
