#pragma once
// Alt-D, DOS shell: the command interpreter on a cleared screen under a
// title row, until the user types EXIT; then the mailer's screen again.

#include <functional>

#include "mail/context/command_context.h"

namespace pelk::mail {

/// Row 1's title, centred on a row of light shade.
inline constexpr std::string_view kDosShellTitle =
    " DOS Shell:  Type EXIT to return to the PELK mail system ";

/// Saves screen slot 1; with EGAMODE "Y" switches to 25 rows; clears the
/// screen, draws the title row and starts the command interpreter with an
/// empty command line (an interactive shell), the screen shown to it on the
/// terminal. Afterwards the 43/50-line mode comes back with EGAMODE "Y",
/// `apply_screen_settings` runs, and the slot is put back and freed. A
/// failed start is shown in the shell-error box.
void DosShell(CommandContext& ctx, const std::function<void()>& apply_screen_settings);

}  // namespace pelk::mail
