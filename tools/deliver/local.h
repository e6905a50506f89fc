#pragma once
// pelk-deliver --local: a message from the host's mail system (a mail
// transfer agent's mailbox command, a fetching program's delivery command,
// a mail filter) read from standard input and put into Pelk mailboxes the
// way the agent delivers a queue job: under the mailbox lock, behind a
// "From " envelope line, following redirect.dat, on disk before the lock
// goes, never half written.
//
//   pelk-deliver --local LOGIN... [-f SENDER] [--volume DIR] [--log FILE]
//
// Its exit code is what mail systems understand (sysexits): 0 delivered,
// 64 a wrong command line, 65 input that is no message, 67 a login the
// volume does not know (nothing is delivered then), 75 a failure that may
// pass (the volume out of reach, a mailbox locked too long, a full disk):
// the host's mail system keeps the message and tries again. Anything but 0
// comes with one line on standard error saying why.

#include <chrono>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/deliver/volume.h"

namespace pelk::deliver {

struct LocalRequest {
  Volume volume;
  std::vector<std::string> logins;
  std::optional<std::string> sender;  ///< -f; nullopt: taken from the message
  /// Receives the agent's log lines (deliveries, redirects, problems).
  std::function<void(const std::string&)> log;
  /// How long a mailbox locked by a live program is waited for.
  std::chrono::milliseconds lock_patience = std::chrono::seconds(30);
};

struct LocalOutcome {
  int exit_code = 0;
  std::string reason;  ///< one line, without its end; "" when delivered
};

/// Delivers the message in `input` to every login of `request`: one copy
/// to each user, however often they are named. Every login is looked up
/// before anything is written.
LocalOutcome DeliverLocally(const LocalRequest& request, std::string_view input);

/// The whole command: `args` without the program name, the message read
/// from `input_fd`, the reason for a failure written to `err`. Returns the
/// exit code.
int RunLocalDelivery(const std::vector<std::string>& args, int input_fd, std::ostream& err);

}  // namespace pelk::deliver
