#pragma once
// The contents of one broadcast job, as pure functions: the message every
// addressee gets and its three-line envelope.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/clock.h"

namespace pelk::broadcast {

/// What every copy of one broadcast shares.
struct Letter {
  std::string user;  ///< the sender's login name
  std::string host;
  std::string realname;
  std::string comment;
  std::string timezone;
  std::string subject;      ///< may be empty
  std::string description;  ///< the user list's first line
};

/// The addressee with "@" + `host` appended when it holds no "@".
std::string QualifiedAddressee(std::string_view addressee, std::string_view host);

/// "From: " + the real name in double quotes and a blank (when there is
/// one) + "<" + user "@" host + ">".
std::string FromLine(const Letter& letter);

/// The envelope: everything after the first "@" of the addressee (a second
/// "@" included), the sender user "@" host, and the addressee whole.
std::vector<std::string> BroadcastEnvelope(std::string_view qualified, std::string_view user,
                                           std::string_view host);

/// The message: Date, From, To, Subject (when there is one), Comments (when
/// there is one), an empty line, the description, an empty line, the
/// message file's lines (when it exists), then an empty line and the
/// signature's lines (when there is one). Every line is copied whole.
std::vector<std::string> BroadcastMessage(const Letter& letter, std::string_view qualified,
                                          const dos::DateTime& now,
                                          const std::optional<std::vector<std::string>>& message,
                                          const std::optional<std::vector<std::string>>& signature);

}  // namespace pelk::broadcast
