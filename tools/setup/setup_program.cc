/*
 * Runs a setup program from start to end. SetupMain answers --help and --version, parses the
 * switches, needs a logged-in NetWare identity and opens a console, then hands over to RunSetup.
 * RunSetup loads the user's configuration, lets the editor change it over a saved copy of the
 * screen, and saves it only when the editor reports changes. Any failure ends with exit code 1 and
 * a message for standard error.
 */
#include "tools/setup/setup_program.h"

#include <cstdio>
#include <iostream>
#include <vector>

#include "netware/identity.h"
#include "platform/console/open_console.h"
#include "platform/dos/clock.h"
#include "platform/dos/help_version.h"

namespace pelk::setup {

int RunSetup(SetupRun& run, const Editor& edit, std::string* problem) {
  config::Configuration config;
  if (auto error = LoadUserConfiguration(config, run.env, run.identity)) {
    *problem = *error;
    return 1;
  }
  // The configuration as read is kept so that SaveUserConfiguration can tell which values the user
  // cleared.
  const config::Configuration loaded = config;
  const console::Screen before = run.tk.CopyScreen();
  const bool changed = edit(run.tk, run.options, config);
  // The screen is put back and presented before anything is saved, and also when nothing changed.
  run.tk.PutBack(before);
  run.tk.Present();
  if (!changed) return 0;
  if (auto error = SaveUserConfiguration(loaded, config, run.env, run.tk.DateText())) {
    *problem = *error;
    return 1;
  }
  return 0;
}

int SetupMain(int argc, char** argv, std::string_view name, std::string_view usage, const Editor& edit) {
  if (dos::AnswerHelpOrVersion(argc, argv, {name, usage})) return 0;
  const SetupOptions options = ParseSetupOptions(std::vector<std::string>(argv + 1, argv + argc));
  const netware::NetWareIdentity id = netware::FetchNetWareIdentity();
  if (id.login_name.empty()) {
    std::cerr << name << ": this station is not logged in to the Pelk volume\n";
    return 1;
  }
  std::string problem;
  auto console = console::OpenConsole({}, &problem);
  if (!console) {
    std::cerr << name << ": " << problem << "\n";
    return 1;
  }
  toolkit::Toolkit tk(*console);
  tk.SetClock([] {
    dos::DateTime now = dos::CurrentClock().Now();
    return toolkit::LocalTime{{now.year, now.month, now.day}, {now.hour, now.minute, now.second}};
  });
  SetupRun run{tk, options, config::Environment::FromProcess(), {id.login_name, id.object_id_text, id.full_name}};
  const int code = RunSetup(run, edit, &problem);
  // The console is released before any message goes to standard error.
  console.reset();
  if (code != 0) std::cerr << name << ": " << problem << "\n";
  return code;
}

}  // namespace pelk::setup
