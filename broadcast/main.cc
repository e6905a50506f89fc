// broadcast: sends one message to every user named in a list file. The
// switches /C /B /A are those of the DOS program; --help and --version
// answer without starting anything.

#include <cstdio>
#include <string>
#include <vector>

#include "broadcast/broadcast_options.h"
#include "broadcast/broadcast_program.h"
#include "netware/shell_services.h"
#include "platform/console/open_console.h"
#include "platform/dos/help_version.h"
#include "screen/workstation_clock.h"

namespace {

pelk::broadcast::BroadcastIdentity ConnectionIdentity() {
  using namespace pelk::netware;
  return pelk::broadcast::IdentityFrom(GetConnectionInformation(GetConnectionNumber()));
}

}  // namespace

int main(int argc, char** argv) {
  using namespace pelk;
  if (dos::AnswerHelpOrVersion(argc, argv, {"broadcast", broadcast::kBroadcastUsage})) return 0;
  const broadcast::BroadcastOptions options =
      broadcast::ParseBroadcastOptions(std::vector<std::string>(argv + 1, argv + argc));
  std::string error;
  auto console = console::OpenConsole({}, &error);
  if (!console) {
    std::fprintf(stderr, "broadcast: %s\n", error.c_str());
    return 1;
  }
  // The editor gets the terminal and the screen while it runs.
  console::InstallTerminalHandoff(*console);
  toolkit::Toolkit tk(*console);
  tk.SetClock(screen::WorkstationClock());
  broadcast::BroadcastRun run{tk, options, dos::ProcessEnvironment(), ConnectionIdentity};
  return broadcast::RunBroadcast(run);
}
