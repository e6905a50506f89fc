// namedeck: the personal address book. The switches /C /B /A /N /W run the
// full-screen program; --import and --export exchange contacts with other
// address books without a screen.

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "namedeck/contact_commands.h"
#include "namedeck/namedeck_options.h"
#include "namedeck/namedeck_program.h"
#include "netware/login_check.h"
#include "netware/shell_services.h"
#include "platform/console/open_console.h"
#include "platform/dos/help_version.h"
#include "screen/workstation_clock.h"

namespace {

std::string ConnectionMailIdentifier() {
  using namespace pelk::netware;
  return GetConnectionInformation(GetConnectionNumber()).object_id_text;
}

int RunScreen(const pelk::namedeck::NamedeckOptions& options) {
  using namespace pelk;
  std::string error;
  auto console = console::OpenConsole({}, &error);
  if (!console) {
    std::fprintf(stderr, "namedeck: %s\n", error.c_str());
    return 1;
  }
  toolkit::Toolkit tk(*console);
  tk.SetClock(screen::WorkstationClock());
  namedeck::NamedeckRun run{tk, options, dos::ProcessEnvironment(), ConnectionMailIdentifier};
  return namedeck::RunNamedeck(run);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace pelk::namedeck;
  if (pelk::dos::AnswerHelpOrVersion(argc, argv, {"namedeck", NamedeckUsage()})) return 0;
  const NamedeckOptions options = ParseNamedeckOptions(std::vector<std::string>(argv + 1, argv + argc));
  switch (options.action) {
    case Action::kHelp:
      std::cout << NamedeckUsage();
      return 0;
    case Action::kVersion:
      std::cout << NamedeckVersion();
      return 0;
    case Action::kUsageError:
      std::cerr << "namedeck: " << options.error << "\n" << NamedeckUsage();
      return 2;
    case Action::kImport:
    case Action::kExport:
    case Action::kRun:
      break;
  }
  // A login the volume does not know would name nobody's book: say so
  // rather than fall back to a book of no one's.
  if (BookFollowsLogin(options, pelk::dos::ProcessEnvironment())) {
    if (std::optional<std::string> problem = pelk::netware::ProcessLoginProblem("namedeck")) {
      std::cerr << *problem << "\n";
      return 1;
    }
  }
  if (options.action == Action::kRun) return RunScreen(options);
  return RunContactCommand(options, pelk::dos::ProcessEnvironment(), ConnectionMailIdentifier, std::cout,
                           std::cerr);
}
