// The bottom-row prompt and the cutting of texts to a box, for the
// broadcast box and the LAN status screen.

#include "netware/network_screens.h"

namespace pelk::netware {

void ShowPrompt(toolkit::Toolkit& tk, const NetworkColors& colors, std::string_view text) {
  tk.WriteCentered(tk.Rows(), colors.status.fg, colors.status.bg, text);
}

std::string_view FitBetween(std::string_view text, int col, int last_col) {
  const int room = last_col - col + 1;
  if (room <= 0) return {};
  return text.substr(0, static_cast<size_t>(room));
}

}  // namespace pelk::netware
