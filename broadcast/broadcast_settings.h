#pragma once
// What broadcast takes of MAILER.CFG, read with a reader of its own: eight
// keys by a prefix rule, the sender forced back to the login afterwards.

#include <optional>
#include <string>
#include <string_view>

#include "config/configuration.h"

namespace pelk::broadcast {

/// The values a broadcast is sent with.
struct BroadcastSettings {
  std::string user;  ///< USER: the login name, whatever the file says
  /// HOST: the mailer's own start value until a Hostname: line names one,
  /// so a user whose file lacks it sends from the same address as in mail.
  std::string host{config::kUserPlaceholderHost};
  std::string edit;       ///< EDIT: the editor command
  std::string comment;    ///< COMMENT: the Comments: header, none when empty
  std::string signature;  ///< SIGNATURE: the signature file
  std::string realname;   ///< REALNAME: the name in the From: line
  std::string timezone;   ///< TIMEZONE: words 2 to 6 of its line
  /// The configuration's colour flag: the colour mode ("Y" or "N") at
  /// first, after reading "N" or "Y" (every other value).
  std::string color;
};

/// The settings before the file is read: `login_name` as USER, the colour
/// flag from `color_mode`, the other texts empty but HOST.
BroadcastSettings StartingSettings(std::string_view login_name, bool color_mode);

/// Applies one line (cut to 255 characters). A key is taken when the
/// line's upper-case form begins with its name (COLO for COLOR); the value
/// is words 2 to 81 of the line as read (TIMEZONE words 2 to 6). A later
/// line for the same key wins. USER is not a key here: the login names the
/// sender, and a Username: line would let a user send as someone else.
void ApplyBroadcastLine(BroadcastSettings& settings, std::string_view line);

/// After the last line: a colour flag other than exactly "N" becomes "Y".
void FinishBroadcastReading(BroadcastSettings& settings);

/// Reads every line of the file at `path` over `settings`, then
/// FinishBroadcastReading. A file that cannot be opened or read is returned
/// as the error; the lines read before it stay applied.
std::optional<config::FileError> ReadBroadcastConfiguration(BroadcastSettings& settings,
                                                            std::string_view path);

}  // namespace pelk::broadcast
