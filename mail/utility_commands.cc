// The main loop's small utilities and outside programs, run for the Mailer:
// Save msg, Redirect mail, Flush ctrl-Z, the DOS shell, the add-on manager,
// the configuration page, the add-on applications, help and the file
// transfer. The commands themselves live in launchers/ and help/.

#include "mail/compose_commands.h"
#include "mail/help/help_window.h"
#include "mail/launchers/dos_shell.h"
#include "mail/launchers/file_transfer.h"
#include "mail/launchers/outside_programs.h"
#include "mail/launchers/redirect.h"
#include "mail/launchers/save_message.h"
#include "mail/mailer.h"
#include "mailbox/ctrl_z_flush.h"
#include "platform/dos/runtime_error.h"
#include "screen/status_line.h"

namespace pelk::mail {

namespace {
constexpr int kSlot = 1;
constexpr int kQuietBroadcastMode = 3;
}  // namespace

void Mailer::RunAddOnKeys() {
  for (int slot = 1; slot <= config::kAddOnSlots; ++slot) {
    if (config_.add_ons[static_cast<std::size_t>(slot - 1)].scan == key_) StartAddOn(slot);
  }
}

void Mailer::ReloadConfiguration() {
  config::LoadHooks hooks;
  hooks.reading = [this] { screen::ShowReadingConfiguration(tk_); };
  hooks.broadcast_mode_3 = [this] { shell_.SetBroadcastMode(kQuietBroadcastMode); };
  hooks.apply_screen_settings = [this] { ApplyScreenSettings(); };
  if (auto error = config::LoadConfiguration(config_, env_, hooks)) {
    dos::RuntimeError(error->code, error->what, error->path);
  }
}

void Mailer::AddOnManagerCommand() {
  CommandContext ctx = MakeCommandContext(*this, tk_);
  RunAddOnManager(ctx, [this] { ReloadConfiguration(); });
}

void Mailer::ConfigurationPageCommand() {
  CommandContext ctx = MakeCommandContext(*this, tk_);
  RunConfigurationPage(ctx, [this] {
    ReloadConfiguration();
    ApplyScreenSettings();
    DrawFrame();
    DrawList();
  });
}

void Mailer::RedirectCommand() {
  CommandContext ctx = MakeCommandContext(*this, tk_);
  EditRedirect(ctx);
}

void Mailer::SaveMessageCommand() {
  toolkit::RedrawOnResize frame = FrameUnder();
  CommandContext ctx = MakeCommandContext(*this, tk_);
  SaveTargets targets;
  targets.extract = [this] {
    keep_envelope_ = true;
    return ExtractMessage();
  };
  targets.extract_file = ExtractPath();
  targets.mailbox = MailboxPath();
  targets.envelope_line = EnvelopeLine();
  targets.busy_pause = hooks_.pause;
  SaveMessage(ctx, targets);
}

// The marks go into the mailbox first: the index that holds them no longer
// describes the file once it is replaced.
void Mailer::FlushCtrlZCommand() {
  if (index_.MessageCount() == 0) return;
  (void)tk_.SaveScreen(kSlot);
  screen::ShowStatus(tk_, palette(), screen::kPleaseWait);
  tk_.Present();
  EnterMailDirectory();
  if (changes_pending_) RewriteMailbox();
  LockMailbox();
  const std::filesystem::path mailbox = MailboxPath();
  const FlushResult flushed = FlushCtrlZ(mailbox);
  UnlockMailbox();
  if (flushed.error != 0) Fail(flushed.error, "Cannot write", mailbox);
  (void)tk_.RestoreScreen(kSlot);
  (void)tk_.FreeScreen(kSlot);
  ReadMailbox();
}

void Mailer::DosShellCommand() {
  CommandContext ctx = MakeCommandContext(*this, tk_);
  DosShell(ctx, [this] { ApplyScreenSettings(); });
  updates_allowed_ = true;
}

void Mailer::HelpCommand() {
  toolkit::RedrawOnResize frame = FrameUnder();
  CommandContext ctx = MakeCommandContext(*this, tk_);
  RunHelp(ctx);
}

void Mailer::FileTransferCommand() {
  CommandContext ctx = MakeCommandContext(*this, tk_);
  (void)tk_.SaveScreen(kSlot);
  FileTransfer(ctx);
  (void)tk_.RestoreScreen(kSlot);
  (void)tk_.FreeScreen(kSlot);
}

}  // namespace pelk::mail
