#pragma once
// Reading pelk-deliver's command line before it is parsed: whether it asks
// for --help or --version, and whether it is a --local delivery. The word
// after an option that takes a value is that value, never an option: a
// mail system passes the sender from outside as `-f SENDER`, and a sender
// called "--help" must not turn a delivery into a help text that exits 0.

#include <string>
#include <vector>

namespace pelk::deliver {

enum class InfoRequest { kNone, kHelp, kVersion };

/// True for the options whose next word is their value (-f, --volume,
/// --sendmail, --log, --interval).
bool OptionTakesValue(const std::string& word);

/// --help or --version among the options of `args` (without the program
/// name); the first one counts.
InfoRequest FindInfoRequest(const std::vector<std::string>& args);

/// True when the options of `args` include --local.
bool AsksForLocalDelivery(const std::vector<std::string>& args);

}  // namespace pelk::deliver
