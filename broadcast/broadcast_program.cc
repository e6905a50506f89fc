/*
 * Runs broadcast once. It saves the screen it found in slot 1, settles the colour mode, the sender
 * and the paths, and shows the missing-configuration box when there is no login or no MAILER.CFG.
 * Otherwise it reads the configuration over the starting settings, draws banner and window, and
 * lets the dialogue ask, count, confirm and send. Both returns put the saved screen back; only the
 * normal end also returns to the starting directory.
 */
#include "broadcast/broadcast_program.h"

#include "broadcast/broadcast_dialogue.h"
#include "broadcast/broadcast_screen.h"
#include "broadcast/broadcast_settings.h"
#include "platform/dos/runtime_error.h"

namespace pelk::broadcast {

namespace {

// The screen the program found, kept in slot 1 for the run.
constexpr int kStartSlot = 1;

// The idle hook is cleared first because it holds references to the screen and settings that are
// local to RunBroadcast.
void PutBackStartScreen(toolkit::Toolkit& tk) {
  tk.SetIdle({});
  (void)tk.RestoreScreen(kStartSlot);
  (void)tk.FreeScreen(kStartSlot);
  tk.Present();
}

BroadcastSettings ReadSettings(BroadcastScreen& screen, const BroadcastPaths& paths,
                               BroadcastSettings settings) {
  screen.ShowReadingConfiguration();
  screen.tk().Present();
  const std::string path = paths.ConfigurationFile();
  // A read error never returns here. It goes to RuntimeError with its code, text and path, which
  // ends the program.
  if (auto error = ReadBroadcastConfiguration(settings, path)) {
    dos::RuntimeError(error->code, error->what, error->path);
  }
  return settings;
}

}  // namespace

int RunBroadcast(BroadcastRun& run) {
  toolkit::Toolkit& tk = run.tk;
  const std::string start_directory = dos::GetCurrentDirectory();
  (void)tk.SaveScreen(kStartSlot);

  const bool color_mode = run.options.color.value_or(tk.ColorDisplay());
  const BroadcastIdentity identity = run.identity();
  BroadcastSettings settings = StartingSettings(identity.login_name, color_mode);
  BroadcastScreen screen(tk, color_mode);
  // The flag is read through the reference on each tick, so it changes once ReadSettings has
  // replaced the starting settings.
  tk.SetIdle([&screen, &settings] { screen.DrawClock(settings.color == "Y"); });
  const config::Environment env = config::Environment::FromLookup(run.env);
  const BroadcastPaths paths = PathsFor(env, identity.mail_identifier);

  // Without a login there is no mail directory, and so no file of the
  // user's own.
  if (identity.mail_identifier.empty() || !IsFile(paths.ConfigurationFile())) {
    ShowMissingConfiguration(tk);
    PutBackStartScreen(tk);
    return 0;
  }
  settings = ReadSettings(screen, paths, settings);
  if (run.options.banner) screen.DrawBanner(settings.color == "Y", settings.user, settings.host);
  screen.DrawWindow();

  BroadcastDialogue dialogue(screen, settings, env, paths);
  if (dialogue.Ask()) {
    dialogue.ShowCount();
    if (dialogue.Confirm()) dialogue.Send();
  }
  PutBackStartScreen(tk);
  (void)dos::ChangeDirectory(start_directory);
  return 0;
}

}  // namespace pelk::broadcast
