#pragma once
// The recipient list `<user>.out`: one entry per To: or Cc: address of the
// compose file's header, continuation lines included.

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/result.h"

namespace pelk::queue {

/// The entries of the header lines `compose` begins with: the text of every
/// To: and Cc: line (any case) and of the lines that continue one (lines
/// beginning with a blank), trimmed, cut to what lies between "<" and ">"
/// when those are there. Reading stops at the first blank line. An empty
/// entry (a To: line with nothing after it) is kept; the queue skips it.
/// Lines are taken as the 255-character reader sees them.
std::vector<std::string> RecipientEntries(const std::vector<std::string>& compose);

/// Reads the compose file and writes its entries to `out_path`, one a line.
dos::Status ExtractRecipients(std::string_view compose_path, std::string_view out_path);

}  // namespace pelk::queue
