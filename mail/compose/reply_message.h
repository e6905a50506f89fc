#pragma once
// The reply command (F10): answers the current message at its reply
// address with a "Re: " subject and the message quoted.

#include <string>
#include <string_view>

#include "mail/context/command_context.h"

namespace pelk::mail {

/// The reply's subject: unchanged when it holds "Re:" anywhere (this case
/// exactly), else "Re: " in front.
std::string ReplySubject(std::string_view subject);

/// Extracts the current message, writes the compose file to the reply
/// address (blanks at both ends removed) with the quote, then edits and
/// sends or discards it. No prompts; holds the modal flag throughout.
/// Nothing happens when the mailbox is empty.
void ReplyToMessage(CommandContext& ctx);

}  // namespace pelk::mail
