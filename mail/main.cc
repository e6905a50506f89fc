// mail: the Pelk mailer.

#include <cstdio>
#include <string>
#include <vector>

#include "mail/mail_program.h"
#include "platform/console/open_console.h"
#include "platform/netware/process_shell.h"
#include "screen/workstation_clock.h"

int main(int argc, char** argv) {
  using namespace pelk;
  std::string error;
  auto console = console::OpenConsole({}, &error);
  if (!console) {
    std::fprintf(stderr, "mail: %s\n", error.c_str());
    return 1;
  }
  console::InstallTerminalHandoff(*console);
  toolkit::Toolkit tk(*console);
  tk.SetClock(screen::WorkstationClock());
  mail::MailerRun run{tk, netware::emu::ProcessShell(), config::Environment::FromProcess(),
                      std::vector<std::string>(argv + 1, argv + argc), {}};
  int code = mail::RunMailer(run);
  // Clearing the screen: the terminal's own screen comes back when the
  // console closes.
  tk.Fill(1, 1, 80, tk.Rows(), 7, 0, ' ');
  return code;
}
