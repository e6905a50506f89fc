#pragma once
// The words of dr's command line: which are options and which are file
// names, and the texts of --help and --version. The mailer hands dr the
// compose file as an absolute host path ("/nfs/pelk/MAIL/1A/JO.NEW"), so a
// word that looks like a DOS switch may well be a file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelk::editor {

/// True when `word` is an option ("-n12", "/N12", "-lmacros.mac"): three or
/// more characters after "-" or "/", naming no existing file or folder, and
/// for "/", holding no second "/" (a host path such as "/net/x" is a file
/// name even before it exists).
bool IsOptionWord(const std::string& word);

/// The line number of "-n<digits>": its leading digits; a number too large
/// for any file gives the largest line number (the cursor goes to the last
/// line), no digits give 0 (no line asked for).
int32_t LineOptionNumber(std::string_view digits);

/// What the command line asks for besides editing.
enum class InfoRequest { kNone, kHelp, kVersion };
/// --help or --version anywhere on the command line (unless a file of that
/// name exists); the first one counts.
InfoRequest FindInfoRequest(const std::vector<std::string>& args);

/// The text --help prints.
std::string_view DrUsage();

}  // namespace pelk::editor
