#pragma once
// F1, the help window: one page of the help file at a time over the
// mailer's screen, its links chosen with the arrows and followed with
// Enter, its pages turned with PgUp and PgDn.

#include <string_view>

#include "mail/context/command_context.h"
#include "platform/toolkit/toolkit.h"
#include "screen/palette.h"

namespace pelk::mail {

/// The help file's DOS path: the program directory + "\LAN_PELK.HLP", never
/// cut, however long the mail root.
std::string HelpFilePath(const config::Configuration& config);

/// Shows `topic` of the help file at `help_file` from page 1 in the window
/// (columns 2-79, rows 5 to the second-to-last row) until Esc or the right
/// button. False, with nothing drawn, when the file does not exist; a file
/// that cannot be read ends the program with the run-time error.
bool ShowHelp(toolkit::Toolkit& tk, const screen::Palette& palette, std::string_view help_file,
              std::string_view topic);

/// The help command: the screen saved, ShowHelp on the help file's
/// "Help_Index", the "file was not found" box when it is missing, the
/// screen put back. Holds the modal flag throughout.
void RunHelp(CommandContext& ctx);

}  // namespace pelk::mail
