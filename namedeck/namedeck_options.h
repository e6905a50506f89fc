#pragma once
// The address book program's command line: the five switches of the DOS
// program ("/C", "/B", "/A", "/N", "/W", any case, others ignored) and the
// Linux additions (--help, --version, --import FILE, --export FILE).

#include <optional>
#include <string>
#include <vector>

namespace pelk::namedeck {

enum class Action { kRun, kHelp, kVersion, kImport, kExport, kUsageError };

struct NamedeckOptions {
  Action action = Action::kRun;
  /// "/C" yes, "/B" no (the later one counts); unset: what the display is.
  std::optional<bool> color;
  bool banner = true;         ///< "/A" turns it off
  bool network_mode = false;  ///< "/N"
  bool clock = true;          ///< "/W" turns it off
  std::string file;           ///< the file of --import or --export
  std::string error;          ///< what was wrong, for kUsageError
};

/// Reads the arguments (without the program name). An argument is a switch
/// only when it is one of the five exactly (in either case), so a host path
/// such as "/c" after --import stays a file name.
NamedeckOptions ParseNamedeckOptions(const std::vector<std::string>& args);

/// The text --help prints.
std::string NamedeckUsage();
/// The text --version prints: the version every Pelk program tells (the
/// screen's own date stamp stays on the screen).
std::string NamedeckVersion();

}  // namespace pelk::namedeck
