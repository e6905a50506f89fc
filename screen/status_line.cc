/*
 * Shared status messages, each centred on the bottom row that tk.Rows() reports; only the
 * configuration notice uses fixed row 25. The two calls that wait for input keep a RedrawOnResize
 * alive while they wait, so a resized terminal gets the message again on its new bottom row.
 */
#include "screen/status_line.h"

#include "platform/toolkit/toolkit.h"

namespace pelk::screen {

std::string ReadingText(std::string_view display_name) {
  return " Reading " + std::string(display_name) + ", Please wait ";
}

std::string UpdatingText(std::string_view display_name) {
  return " Updating " + std::string(display_name) + ", Please wait ";
}

void ShowStatus(toolkit::Toolkit& tk, const Palette& palette, std::string_view text) {
  tk.WriteCentered(tk.Rows(), palette.status.fg, palette.status.bg, text);
}

void WaitForEnter(toolkit::Toolkit& tk, const Palette& palette) {
  ShowStatus(tk, palette, kPressEnter);
  // The redraw is only registered for as long as follow lives, which covers the ReadKey below.
  toolkit::RedrawOnResize follow(tk, [&tk, &palette] { ShowStatus(tk, palette, kPressEnter); });
  (void)tk.ReadKey();
}

toolkit::KeyInput ReadKeyOnStatusRow(toolkit::Toolkit& tk, const Palette& palette,
                                     std::string_view text) {
  auto draw = [&] {
    // Blanking columns 1-80 first keeps a shorter text from leaving the ends of an earlier, longer
    // message on the row.
    tk.Fill(1, tk.Rows(), 80, tk.Rows(), palette.status.fg, palette.status.bg, ' ');
    ShowStatus(tk, palette, text);
  };
  draw();
  toolkit::RedrawOnResize follow(tk, draw);
  return tk.ReadInput();
}

void ShowReadingConfiguration(toolkit::Toolkit& tk) {
  tk.WriteCentered(kReadingConfigurationRow, kReadingConfigurationColors.fg,
                   kReadingConfigurationColors.bg, kReadingConfiguration);
}

void WarningBeep(toolkit::Toolkit& tk) { tk.WarningBeep(); }

}  // namespace pelk::screen
