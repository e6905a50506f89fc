#pragma once
// The message that returns undeliverable mail to its sender.

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/clock.h"

namespace pelk::deliver {

/// The agent's own address on the volume: "MAILER-DAEMON@" + `host`.
std::string AgentAddress(std::string_view host);

/// A complete message (header, blank line, text) telling `to` why the
/// message for `recipient` could not be delivered, followed by the
/// returned message itself.
std::vector<std::string> BounceMessage(std::string_view agent_address, std::string_view to,
                                       std::string_view recipient, std::string_view reason,
                                       const std::vector<std::string>& returned,
                                       const dos::DateTime& now);

}  // namespace pelk::deliver
