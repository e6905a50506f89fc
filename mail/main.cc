// mail: the Pelk mailer.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "mail/mail_program.h"
#include "mail/start_check.h"
#include "platform/console/open_console.h"
#include "platform/dos/help_version.h"
#include "platform/netware/process_shell.h"
#include "screen/workstation_clock.h"

namespace {

constexpr std::string_view kUsage =
    "usage: mail [/W]\n"
    "The Pelk mailer: your mailbox on the volume PELKROOT names (else drive Z:),\n"
    "as the login PELK_LOGIN names (else your Unix login in upper case).\n"
    "\n"
    "  /W          window mode: a blank border and no clock (either case)\n"
    "  --help      this text\n"
    "  --version   the version\n"
    "\n"
    "Other parameters are ignored. F1 in the mailer is help, F3 quits.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace pelk;
  // When the arguments ask for help or the version, the program answers and exits with status 0
  // before any start check runs or any console opens.
  if (dos::AnswerHelpOrVersion(argc, argv, {"mail", kUsage})) return 0;
  // A start problem is printed exactly as given, with no "mail:" prefix, and ends the program with
  // status 1 before the console opens.
  if (std::optional<std::string> problem = mail::ProcessStartProblem()) {
    std::fprintf(stderr, "%s\n", problem->c_str());
    return 1;
  }
  std::string error;
  // OpenConsole fills `error` only on failure, and that text is then printed after the program's
  // name.
  auto console = console::OpenConsole({}, &error);
  if (!console) {
    std::fprintf(stderr, "mail: %s\n", error.c_str());
    return 1;
  }
  console::InstallTerminalHandoff(*console);
  toolkit::Toolkit tk(*console);
  tk.SetClock(screen::WorkstationClock());
  // The arguments after the program name go to the mailer. With argc 1 the range argv+1..argv+1 is
  // empty, so no parameters are passed.
  mail::MailerRun run{tk, netware::emu::ProcessShell(), config::Environment::FromProcess(),
                      std::vector<std::string>(argv + 1, argv + argc), {}};
  int code = mail::RunMailer(run);
  // Clearing the screen: the terminal's own screen comes back when the
  // console closes.
  tk.Fill(1, 1, 80, tk.Rows(), 7, 0, ' ');
  // The mailer's own result becomes the exit status once the screen is blanked.
  return code;
}
