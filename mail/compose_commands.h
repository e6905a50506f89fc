#pragma once
// The main loop's commands that compose, reply, forward and print, run
// for a Mailer.

#include "mail/context/command_context.h"
#include "mail/mailer.h"

namespace pelk::mail {

/// A context over `mailer` and its toolkit: its configuration, palette,
/// rows, idle procedure, modal flag, current message and extraction.
CommandContext MakeCommandContext(Mailer& mailer, toolkit::Toolkit& tk);

/// Runs the command of a translated key of the main loop: Alt-P prints
/// the current message, 2 composes, 9 forwards and 0 replies (the last
/// two only when the mailbox holds a message); composing runs between a
/// save and a restore of screen slot 1. Other keys do nothing.
void RunComposeCommands(Mailer& mailer, toolkit::Toolkit& tk, int key);

}  // namespace pelk::mail
