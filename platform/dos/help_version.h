#pragma once
// The answer every program and tool gives to `--help` and `--version`:
// the usage or the version on standard output, exit code 0, nothing
// started. One place, so every program answers alike and tells the same
// version.

#include <iosfwd>
#include <string>
#include <string_view>

namespace pelk::dos {

/// Pelk's version, as the build names it ("0.1.0").
std::string_view PelkVersion();

/// "<name> (Pelk) <version>" and a line end: what --version prints, also
/// for a program that takes --version further along its command line.
std::string VersionLine(std::string_view name);

/// What a program says about itself.
struct ProgramHelp {
  std::string_view name;   ///< the program's name as typed: "mail", "pelkadm"
  std::string_view usage;  ///< the whole --help text, ending in a line end
};

/// True when the first argument is exactly `--help` or `--version`: the
/// usage, or "<name> (Pelk) <version>", has gone to `out`, and the caller
/// returns 0 at once without starting anything. Any other first argument
/// (a DOS switch such as /W, a host path, a file name) is left to the
/// program, and so is everything after the first argument.
bool AnswerHelpOrVersion(int argc, const char* const* argv, const ProgramHelp& help);
bool AnswerHelpOrVersion(int argc, const char* const* argv, const ProgramHelp& help,
                         std::ostream& out);

}  // namespace pelk::dos
