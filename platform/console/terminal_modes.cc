#include "platform/console/terminal_modes.h"

#include <string_view>

namespace pelk::console {

namespace {

// xterm's mouse reports: buttons (1000), motion with or without a button
// (1003), in the SGR form (1006). Terminals that list kmous understand
// them; the Linux console answers in the older X10 form, which the
// decoder reads too.
constexpr std::string_view kMouseOn = "\x1B[?1000h\x1B[?1003h\x1B[?1006h";
constexpr std::string_view kMouseOff = "\x1B[?1006l\x1B[?1003l\x1B[?1000l";

}  // namespace

bool ClearsInsteadOfAlternateScreen(const TerminalCodes& codes, const TerminalOptions& options) {
  return options.alternate_screen && codes.AlternateScreen(true).empty();
}

ScreenModes MakeScreenModes(const TerminalCodes& codes, const TerminalOptions& options, bool mouse,
                            int rows) {
  const bool clears = ClearsInsteadOfAlternateScreen(codes, options);
  ScreenModes modes;
  if (options.alternate_screen) {
    modes.enter = clears ? codes.Normal() + codes.Clear() : codes.AlternateScreen(true);
  } else if (options.keep_shell_cursor) {
    modes.enter = codes.SaveCursor(true);
  }
  modes.enter += codes.Keypad(true);
  if (mouse) {
    modes.enter += kMouseOn;
    modes.leave = kMouseOff;
  }
  modes.leave += codes.Normal();
  if (clears) modes.leave += codes.Clear() + codes.MoveTo(0, rows > 0 ? rows - 1 : 0);
  modes.leave += codes.ShowCursor(true) + codes.ResetCursorShape() + codes.Keypad(false);
  if (options.alternate_screen) {
    modes.leave += codes.AlternateScreen(false);
  } else if (options.keep_shell_cursor) {
    modes.leave += codes.SaveCursor(false);
  }
  return modes;
}

}  // namespace pelk::console
