#pragma once
// A setup program from start to end: its switches, the user's MAILER.CFG
// read, the form over the screen handed over by the mailer, the file
// written when the user kept changes.

#include <functional>
#include <string>
#include <string_view>

#include "config/configuration.h"
#include "platform/toolkit/toolkit.h"
#include "tools/setup/setup_session.h"

namespace pelk::setup {

/// Edits `config` on the screen; true when there are changes to write.
using Editor = std::function<bool(toolkit::Toolkit&, const SetupOptions&, config::Configuration&)>;

struct SetupRun {
  toolkit::Toolkit& tk;
  SetupOptions options;
  config::Environment env;
  config::UserIdentity identity;
};

/// Reads the file, runs `edit` and writes the file when it says so; the
/// screen comes back as it was. 0, or 1 with `problem` saying why.
int RunSetup(SetupRun& run, const Editor& edit, std::string* problem);

/// The program's main: --help and --version answered without a screen,
/// then the terminal (the mailer's screen taken over), the station's user,
/// RunSetup. Problems go to standard error with the program's name.
int SetupMain(int argc, char** argv, std::string_view name, std::string_view usage, const Editor& edit);

}  // namespace pelk::setup
