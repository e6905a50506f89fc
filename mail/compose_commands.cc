/*
 * Turns main-loop keys into the print, compose, forward and reply commands, each run over a fresh
 * CommandContext taken from the mailer's state at that moment. Composing runs inside
 * InCommandSlot, which saves the screen in the command slot and restores and frees it afterwards.
 * Printing runs outside the slot and before the frame is taken.
 */
#include "mail/compose_commands.h"

#include <chrono>
#include <thread>

#include "mail/compose/compose_confirm.h"
#include "mail/compose/compose_message.h"
#include "mail/compose/reply_message.h"
#include "mail/print/print_command.h"
#include "netware/shell_services.h"
#include "platform/toolkit/key_codes.h"

namespace pelk::mail {

namespace {

constexpr auto kPrinterPause = std::chrono::milliseconds(100);

std::string CurrentSubject(Mailer& mailer) {
  // Position 0 or a position past the index, as in an empty mailbox, gives an empty subject
  // without touching the index.
  const int current = mailer.position().current;
  if (current < 1 || current > mailer.index().MessageCount()) return "";
  return mailer.index().Entry(current).subject_text;
}

template <class Command>
void InCommandSlot(toolkit::Toolkit& tk, Command command) {
  (void)tk.SaveScreen(kCommandSlot);
  // The slot calls' results are ignored, so a failed save still runs the command.
  command();
  (void)tk.RestoreScreen(kCommandSlot);
  (void)tk.FreeScreen(kCommandSlot);
}

}  // namespace

// Rows, message count and subject are copied now. The lambdas reach the mailer by reference, so
// the context must not outlive it.
CommandContext MakeCommandContext(Mailer& mailer, toolkit::Toolkit& tk) {
  CommandContext ctx{.tk = tk, .config = mailer.config(), .palette = mailer.palette()};
  ctx.rows = mailer.rows();
  ctx.idle = [&mailer] { mailer.IdleHandler(); };
  ctx.modal = [&mailer] { return mailer.modal(); };
  ctx.set_modal = [&mailer](bool on) { mailer.set_modal(on); };
  ctx.message_count = mailer.index().MessageCount();
  ctx.extract_message = [&mailer] { return mailer.ExtractMessage(); };
  ctx.reply_address = [&mailer] { return mailer.reply_address(); };
  ctx.current_subject = CurrentSubject(mailer);
  ctx.full_name = [](std::string_view login) { return netware::GetUserFullName(login); };
  ctx.env = dos::ProcessEnvironment();
  ctx.printer_pause = [] { std::this_thread::sleep_for(kPrinterPause); };
  return ctx;
}

void RunComposeCommands(Mailer& mailer, toolkit::Toolkit& tk, int key) {
  const bool has_message = mailer.index().MessageCount() > 0;
  if (key == toolkit::AltLetter('P')) {
    CommandContext ctx = MakeCommandContext(mailer, tk);
    PrintCurrentMessage(ctx);
    return;
  }
  // Held until the function returns, around whichever command runs; Alt-P returns before it is
  // taken.
  toolkit::RedrawOnResize frame = mailer.FrameUnder();
  if (key == '2') {
    CommandContext ctx = MakeCommandContext(mailer, tk);
    InCommandSlot(tk, [&] { ComposeMessage(ctx, ComposeMode::kNew); });
  } else if (key == '9' && has_message) {
    CommandContext ctx = MakeCommandContext(mailer, tk);
    InCommandSlot(tk, [&] { ComposeMessage(ctx, ComposeMode::kForward); });
  } else if (key == '0' && has_message) {
    CommandContext ctx = MakeCommandContext(mailer, tk);
    InCommandSlot(tk, [&] { ReplyToMessage(ctx); });
  }
}

}  // namespace pelk::mail
