#include "mail/mail_program.h"

#include "mail/netware_shell.h"
#include "netware/identity.h"
#include "platform/dos/paths.h"
#include "platform/dos/runtime_error.h"
#include "screen/status_line.h"

namespace pelk::mail {

namespace {

constexpr int kNoConnectionExitCode = 1;

[[noreturn]] void FailConfig(const config::FileError& error) {
  dos::RuntimeError(error.code, error.what, error.path);
}

}  // namespace

int RunMailer(MailerRun& run) {
  const std::string start_directory = dos::GetCurrentDirectory();
  std::error_code ignored;
  const std::filesystem::path save_directory = std::filesystem::current_path(ignored);
  NetWareShell services(run.shell);
  config::Configuration config;

  // A station the server gave no connection is nobody: say why rather than
  // go on to a mail directory "\MAIL\0" that is nobody's.
  if (netware::GetConnectionNumber(run.shell) == 0) {
    if (std::string problem = run.shell.ConnectionProblem(); !problem.empty()) {
      dos::EndWithLine(kNoConnectionExitCode, problem);
    }
  }
  // The start-up defaults with their network calls, in their order.
  const int start_broadcast_mode = netware::GetBroadcastMode(run.shell);
  const uint32_t mailers = services.OpenSemaphore(kMailerSemaphoreName, 1).handle;  // held for the run
  (void)netware::SetClockFromServer(run.shell);
  const netware::NetWareIdentity id = netware::FetchNetWareIdentity(run.shell);
  const config::UserIdentity user{id.login_name, id.object_id_text, id.full_name};
  if (auto error = config::SetConfigurationDefaults(config, run.env, user, run.args)) {
    FailConfig(*error);
  }
  Mailer mailer(run.tk, config, run.env, services, run.hooks);
  mailer.set_semaphore_name(id.server_name + "/" + id.login_name);
  mailer.set_save_directory(save_directory);
  mailer.set_network(id, mailers);
  mailer.ApplyScreenSettings();

  config::LoadHooks hooks;
  hooks.first_run_notice = [&] { mailer.ShowFirstRunNotice(); };
  hooks.reading = [&] { screen::ShowReadingConfiguration(run.tk); };
  hooks.broadcast_mode_3 = [&] { netware::SetBroadcastMode(3, run.shell); };
  hooks.apply_screen_settings = [&] { mailer.ApplyScreenSettings(); };
  if (auto error = config::LoadConfiguration(config, run.env, hooks)) FailConfig(*error);
  config.lock_name = config.user.str();

  auto restore_broadcast_mode = [&] {
    if (config.netcheck.str() == "Y") netware::SetBroadcastMode(start_broadcast_mode, run.shell);
  };
  // A closed terminal window or a kill ends the run as the quit key does.
  run.tk.console().SetEndHandler([&] {
    mailer.EndOnSignal();
    restore_broadcast_mode();
  });
  mailer.DrawFrame();
  mailer.ReadMailbox();
  mailer.RunMainLoop();

  if (mailer.changes_pending()) mailer.RewriteMailbox();
  if (dos::Status s = dos::ChangeDirectory(start_directory); !s) {
    dos::RuntimeError(s.error(), start_directory);
  }
  mailer.UnlockMailbox();
  restore_broadcast_mode();
  // A signal during these steps waited for them; the program ends anyway.
  run.tk.console().SetEndHandler({});
  return 0;
}

}  // namespace pelk::mail
