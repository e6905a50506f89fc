#pragma once
// The texts the commands that save into a file of the user's (an
// attachment, a message) show about it on the bottom row.

#include <string>
#include <string_view>

namespace pelk::mail {

/// `text` without the blanks at either end.
std::string TrimBlanks(std::string_view text);

/// A file name as a message names it: cut to 40 characters, the last three
/// of them "...", so that the message fits its row.
std::string NameInMessage(const std::string& name);

/// Why a file could not be written, as a message says it: a link at the
/// name, something that is no file, else the system's own words.
std::string SaveFailureReason(int error);

}  // namespace pelk::mail
