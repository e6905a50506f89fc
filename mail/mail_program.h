#pragma once
// The mailer program from start to end, over a toolkit and a shell that the
// caller provides (the terminal and the process's shell in `mail`, a
// headless console and a test volume in tests).

#include <string>
#include <vector>

#include "config/configuration.h"
#include "mail/mailer.h"
#include "netware/shell_services.h"
#include "platform/toolkit/toolkit.h"

namespace pelk::mail {

struct MailerRun {
  toolkit::Toolkit& tk;
  netware::Shell& shell;
  config::Environment env;
  std::vector<std::string> args;  ///< command-line parameters (no program name)
  Mailer::Hooks hooks;
};

/// Start-up, the main loop until the quit key, and the exit steps that are
/// not the terminal's (write-back, directory, unlock, broadcast mode).
/// Returns the exit code. I/O errors on the mailer's own files end the
/// process through the run-time error.
int RunMailer(MailerRun& run);

}  // namespace pelk::mail
