#include "screen/screen_settings.h"

#include "platform/toolkit/toolkit.h"

namespace pelk::screen {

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
    if (!tk.SetRows(wanted) && wanted == 50) (void)tk.SetRows(43);
    state.remembered_egamode = egamode;
  }
  state.rows = tk.Rows();
}

}  // namespace pelk::screen
