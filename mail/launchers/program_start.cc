/*
 * Holds the parts shared by every outside-program start: the switch strings, the program-directory
 * paths and the report of a failed start. ProgramSwitches picks one entry from a three-way table
 * through ByColour. The manager and the configuration page share one table, then add " /N" and, in
 * window mode, " /W".
 */
#include "mail/launchers/program_start.h"

#include "screen/shell_error.h"

namespace pelk::mail {

namespace {

// By COLOR "Y", "N" and anything else.
struct Switches {
  const char* colour;
  const char* black_and_white;
  const char* detect;
};

constexpr Switches kManagerSwitches{"/C /A", "/B /A", "/A"};
constexpr Switches kDatabaseSwitches{"/A /C /N", "/A /B /N", "/A /N"};
constexpr Switches kAddOnSwitches{"/A /C", "/A /B", "/A"};

// The match is exact, so only "Y" and "N" pick the first two entries. "A", an empty value or a
// lower-case letter all get the third entry.
std::string ByColour(const Switches& switches, const config::Configuration& config) {
  if (config.color == "Y") return switches.colour;
  if (config.color == "N") return switches.black_and_white;
  return switches.detect;
}

}  // namespace

std::string ProgramSwitches(OutsideProgram program, const config::Configuration& config) {
  switch (program) {
    case OutsideProgram::kAddOnManager:
    case OutsideProgram::kConfigurationPage:
      // For example, COLOR "N" in window mode gives "/B /A" + " /N" + " /W", which is "/B /A /N
      // /W".
      return ByColour(kManagerSwitches, config) + " /N" + (config.window_mode ? " /W" : "");
    case OutsideProgram::kAddressDatabase:
      return ByColour(kDatabaseSwitches, config);
    case OutsideProgram::kAddOnApplication:
      return ByColour(kAddOnSwitches, config);
  }
  // This is reached only for a value outside the four enumerators.
  return "";
}

std::string ProgramDirectoryFile(const config::Configuration& config, std::string_view name) {
  return config::ProgramDirectory(config) + "\\" + std::string(name);
}

void ReportStart(CommandContext& ctx, const dos::Result<int>& ran) {
  if (ran) return;
  // The modal flag is held only until the error box has taken its key and this function returns.
  ModalScope modal(ctx);
  screen::ShowShellError(ctx.tk, ctx.palette, ran.error());
}

}  // namespace pelk::mail
