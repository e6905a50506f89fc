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
constexpr int kNameRow = 19;
constexpr int kTextRow = 20;
// Inside the frame, with a blank either side of the name.
constexpr std::size_t kNameWidth = kRight - kLeft - 1 - 2;
// The command interpreter's exit statuses for a command it could not find
// and for one it could not run.
constexpr int kNotFoundStatus = 127;
constexpr int kCannotRunStatus = 126;

}  // namespace

std::string ShellErrorText(int dos_error) {
  switch (dos_error) {
    case dos::kFileNotFound: return " Program not found ";
    case dos::kPathNotFound: return "  Path not found ";
    case dos::kNotEnoughMemory: return " Not enough memory ";
    default: return {};
  }
}

std::optional<int> CommandStartError(const dos::Result<int>& ran) {
  if (!ran) return ran.error();
  if (*ran == kNotFoundStatus) return dos::kFileNotFound;
  if (*ran == kCannotRunStatus) return dos::kAccessDenied;
  return std::nullopt;
}

std::string_view CommandName(std::string_view command) {
  const std::size_t start = command.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  const std::size_t end = command.find_first_of(" \t", start);
  return command.substr(start, end == std::string_view::npos ? end : end - start);
}

void ShowShellError(toolkit::Toolkit& tk, const Palette& palette, int dos_error,
                    std::string_view program) {
  toolkit::CoveredScreen covered(tk);
  if (program.size() > kNameWidth) program = program.substr(program.size() - kNameWidth);
  auto draw = [&] {
    tk.DrawBox(kLeft, kTop, kRight, kBottom, palette.highlight.fg, palette.box.bg,
               toolkit::BoxStyle::kDouble, true);
    tk.WriteCentered(kNumberRow, palette.highlight.fg, palette.box.bg,
                     "   SHELL ERROR #" + std::to_string(dos_error) + "  ");
    if (!program.empty()) {
      tk.WriteCentered(kNameRow, palette.box.fg, palette.box.bg, " " + std::string(program) + " ");
    }
    const std::string text = ShellErrorText(dos_error);
    if (!text.empty()) tk.WriteCentered(kTextRow, palette.box.fg, palette.box.bg, text);
  };
  draw();
  toolkit::RedrawOnResize follow(tk, draw);
  WaitForEnter(tk, palette);
  // The copy is of the size on show (taken again at a resize).
  tk.screen() = covered.copy();
}

}  // namespace pelk::screen
