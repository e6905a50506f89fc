#pragma once
// Handing a message for another host to a sendmail-compatible command:
// the command's words, then "-oi", "-f", the sender and the recipient as
// separate arguments (no shell sees them), the message on standard input.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace pelk::deliver {

/// True for an address a relay may be given: user "@" domain, both parts
/// present, no blanks or control characters, and not starting with "-" (it
/// would be read as an option).
bool RelayableAddress(std::string_view address);

struct RelayResult {
  bool handed_on = false;  ///< the command took the message (exit status 0)
  std::string problem;     ///< why not, for the log
};

/// Runs `command` for one message. `lines` go out with LF line ends. A
/// relay still at work after `patience` is stopped and the message counts
/// as not handed on.
RelayResult HandToRelay(const std::vector<std::string>& command, std::string_view sender,
                        std::string_view recipient, const std::vector<std::string>& lines,
                        std::chrono::milliseconds patience = std::chrono::minutes(5));

}  // namespace pelk::deliver
