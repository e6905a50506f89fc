#pragma once
// broadcast's command line: the three switches of the DOS program ("/C",
// "/B", "/A", in either case; other arguments are ignored) and the text
// --help prints.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelk::broadcast {

struct BroadcastOptions {
  /// "/C" yes, "/B" no (the later one counts); unset: what the display is.
  std::optional<bool> color;
  bool banner = true;  ///< "/A" turns the banner and the background off
};

/// Reads the arguments (without the program name). An argument is a switch
/// only when it is one of the three exactly, so a host path such as "/a/b"
/// is never taken for one.
BroadcastOptions ParseBroadcastOptions(const std::vector<std::string>& args);

/// The whole --help text.
inline constexpr std::string_view kBroadcastUsage =
    "usage: broadcast [/C|/B] [/A]\n"
    "Sends one message, written beforehand or in your editor, to every user\n"
    "named in a list file: one queue job per user in your mail directory,\n"
    "which pelk-deliver delivers.\n"
    "\n"
    "  /C          colour\n"
    "  /B          black and white\n"
    "  /A          no banner and no background (started from another program)\n"
    "  --help      this text\n"
    "  --version   the version\n"
    "\n"
    "The list file: its first line describes the list (it heads every\n"
    "message); each further line that is not blank names one addressee, a\n"
    "user of this volume or a complete address holding \"@\".\n";

}  // namespace pelk::broadcast
