#include "screen/shell_error.h"

#include "platform/dos/result.h"
#include "platform/toolkit/toolkit.h"
#include "screen/status_line.h"

namespace pelk::screen {
namespace {

// The box's place on the screen.
constexpr int kLeft = 25;
constexpr int kTop = 16;
constexpr int kRight = 55;
constexpr int kBottom = 22;
constexpr int kNumberRow = 18;
constexpr int kTextRow = 20;

}  // namespace

std::string ShellErrorText(int dos_error) {
  switch (dos_error) {
    case dos::kFileNotFound: return " Program not found ";
    case dos::kPathNotFound: return "  Path not found ";
    case dos::kNotEnoughMemory: return " Not enough memory ";
    default: return {};
  }
}

void ShowShellError(toolkit::Toolkit& tk, const Palette& palette, int dos_error) {
  const console::Screen covered = tk.screen();
  tk.DrawBox(kLeft, kTop, kRight, kBottom, palette.highlight.fg, palette.box.bg,
             toolkit::BoxStyle::kDouble, true);
  tk.WriteCentered(kNumberRow, palette.highlight.fg, palette.box.bg,
                   "   SHELL ERROR #" + std::to_string(dos_error) + "  ");
  const std::string text = ShellErrorText(dos_error);
  if (!text.empty()) tk.WriteCentered(kTextRow, palette.box.fg, palette.box.bg, text);
  WaitForEnter(tk, palette);
  tk.screen() = covered;
}

}  // namespace pelk::screen
