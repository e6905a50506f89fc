#pragma once
// How every program gets its console: the terminal backend, started from
// the parent's screen when a Pelk program started this one, and the hand-off
// of the terminal to child programs.

#include <memory>
#include <string>

#include "platform/console/console.h"
#include "platform/console/terminal.h"

namespace pelk::console {

struct ConsoleOptions {
  TerminalOptions terminal;
  /// The screen's size; 0 means "all the terminal has" (see Console).
  int cols = 80;
  int rows = 25;
  /// Start from the screen a parent program handed over (kSharedScreenVariable);
  /// a console of a fixed size also takes the parent's row count.
  bool shared_screen = true;
};

/// Opens the terminal and a console over it. Returns nullptr and a
/// user-facing message in `error` when the terminal cannot be used (not a
/// terminal, unknown type, smaller than the options' minimum); the program
/// prints the message and ends with a non-zero exit code.
std::unique_ptr<Console> OpenConsole(const ConsoleOptions& options, std::string* error);

/// Starts the console's screen from the parent's, when the environment
/// names a readable screen file: the parent's written cells and cursor and,
/// with `take_row_mode`, the parent's row count (25, 43 or 50) where the
/// terminal has the rows. The variable is removed, so programs this one
/// starts do not see a stale screen. True when a screen was adopted.
bool AdoptParentScreen(Console& console, bool take_row_mode = true);

/// Makes every child program started through platform/dos (Exec, the
/// command interpreter) get this console's screen and the terminal: before
/// the child the screen is written to a private file named in the
/// environment and the terminal is handed over (Suspend); after it the
/// file is removed and the terminal taken back (Resume), so the next
/// Present repaints. Installing again replaces the hook; closing the
/// terminal removes it, and pelk::dos::SetTerminalHandoff({}) does for a
/// console over another backend, which must outlive the hook.
void InstallTerminalHandoff(Console& console);

}  // namespace pelk::console
