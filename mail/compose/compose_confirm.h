#pragma once
// The editor and "OK to send ?": edit the compose file, then send it,
// discard it, edit it again or print it.

#include <string>
#include <string_view>

#include "mail/context/command_context.h"

namespace pelk::mail {

/// The screen slot the main loop saved before the command.
inline constexpr int kCommandSlot = 1;

/// The extra argument for a recognised editor, given the number of the
/// compose file's first empty line: "-n" + (line + 1) for DR (EDIT holds
/// "DR.EXE", or its program is named DR, in any case), "-G" + (line + 1)
/// when EDIT holds "EMPELK.EXE" or "EMACS.EXE"; empty for other editors.
std::string EditorArgument(std::string_view edit, int first_empty_line);

/// The command interpreter's tail that starts the editor: "/C " + EDIT +
/// " " + the compose file's host path + " " + the argument.
std::string EditorCommandTail(std::string_view edit, std::string_view host_path,
                              std::string_view argument);

/// The answer typed at "OK to send ?", in upper case; "Y" when empty.
char ConfirmAnswer(std::string_view field);

/// Runs the editor on `<user>.NEW` and asks "OK to send ?" until the user
/// sends (Y, Enter or Esc: QueueComposeFile) or discards (N: the compose
/// file is deleted, no job number is used). E edits again, P prints and
/// asks again, anything else asks again. `<user>.bak` is deleted at the
/// end. A failure to queue ends the program with the run-time error, the
/// compose file left in place.
void EditAndConfirm(CommandContext& ctx, std::string_view destination);

}  // namespace pelk::mail
