#pragma once
// Printing the current message (Alt-P, F4, the character 4) and the
// compose file (the answer "P" to "OK to send ?") on the PRINTER setting.

#include <string>
#include <string_view>

#include "mail/context/command_context.h"

namespace pelk::mail {

/// Screen slots: the print command's own, and the one for the compose
/// file, whose screen the composition still holds in slot 1.
inline constexpr int kPrintSlot = 1;
inline constexpr int kComposePrintSlot = 2;

/// Prints the file at DOS path `path` on PRINTER: a line holding one space,
/// then every line, whole, with CR LF, the printer checked
/// before each; Esc in the error box ends the printout; a form feed when
/// EJECT is "Y". True when the printout was not cancelled. A printer that
/// cannot be opened or written to is reported on the status line (the
/// command then ends); an unreadable file ends the program.
bool PrintFile(CommandContext& ctx, std::string_view path);

/// The status line text for a printer that failed with DOS error `code`;
/// the user reads it until a key is pressed.
std::string PrinterErrorText(int code);

/// The print command: nothing with an empty mailbox; the printer is
/// checked before anything is extracted, so Esc there creates no file.
void PrintCurrentMessage(CommandContext& ctx);

/// Prints `<user>.NEW`, which stays in place.
void PrintComposeFile(CommandContext& ctx);

}  // namespace pelk::mail
