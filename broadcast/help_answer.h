#pragma once
// --help and --version for broadcast, answered the way every Pelk program
// answers them: the same call as the shared helper
// (platform/dos/help_version.h), kept here until that helper is on this
// branch; then `main` includes it, calls pelk::dos::AnswerHelpOrVersion
// and these two files go.

#include <string_view>

namespace pelk::broadcast {

/// What a program says about itself.
struct ProgramHelp {
  std::string_view name;   ///< the program's name as typed
  std::string_view usage;  ///< the whole --help text, ending in a line end
};

/// True when the first argument is exactly `--help` or `--version`: the
/// usage, or "<name> (Pelk) <version>", has gone to standard output and the
/// caller returns 0 at once. Any other argument is left to the program.
bool AnswerHelpOrVersion(int argc, const char* const* argv, const ProgramHelp& help);

}  // namespace pelk::broadcast
