#pragma once
// The terminal backend: our own renderer over terminfo (see terminal.cc for
// the capabilities and escape sequences it uses).

#include <memory>
#include <string>

#include "platform/console/backend.h"

namespace pelk::console {

struct TerminalOptions {
  /// Full-screen programs use the alternate screen so the shell's screen
  /// comes back when they end; boxtest does not, so its box stays.
  bool alternate_screen = true;
  /// Without the alternate screen: the cursor ends at the start of the
  /// terminal's last row, so the shell's prompt comes below what the
  /// program drew and the shell's next output scrolls it up whole instead
  /// of writing over it (the shell's own cursor may stand above it).
  bool prompt_below = false;
  /// SGR mouse reporting, when the terminal offers it.
  bool mouse = true;
  /// A keyboard protocol that reports every key with its modifiers, when
  /// the terminal offers one (see terminal_input.h); PELK_KEYBOARD=legacy
  /// in the environment turns it off.
  bool keyboard_protocol = true;
  /// A smaller terminal is refused with a clear message (0: no minimum).
  int min_cols = 80;
  int min_rows = 25;
};

/// Opens the controlling terminal in raw mode. Returns nullptr and a
/// user-facing message in `error` when standard input/output is not a
/// terminal, terminfo does not know it, or it is smaller than the minimum.
/// Raw mode and the alternate screen are restored when the backend is
/// destroyed, at exit, on a fatal signal and on a run-time error.
std::unique_ptr<Backend> OpenTerminal(const TerminalOptions& options, std::string* error);

}  // namespace pelk::console
