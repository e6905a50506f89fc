#pragma once
// New messages and forwards: the "To:" and "Subject:" prompts, address
// resolution, the compose file, the editor and "OK to send ?".

#include <string>

#include "mail/compose/compose_file.h"
#include "mail/context/command_context.h"

namespace pelk::mail {

/// Rows of the two prompts: the two rows above the bottom row.
inline int ToPromptRow(int rows) { return rows - 2; }
inline int SubjectPromptRow(int rows) { return rows - 1; }

/// What was typed at "To:" made into the destination text: blanks at both
/// ends removed, then every "," turned into a blank.
std::string DestinationText(std::string_view typed);

/// F2 (kNew) and F9 (kForward): asks for the destinations and the subject,
/// then writes, edits and sends or discards the compose file. A
/// destination with no address in it (empty, or only blanks and commas)
/// ends it after the first prompt with no compose file written. Holds the modal flag throughout. The caller saved the screen
/// in slot 1 and restores it afterwards.
void ComposeMessage(CommandContext& ctx, ComposeMode mode);

}  // namespace pelk::mail
