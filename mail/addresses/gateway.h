#pragma once
// The gateway identity: a second sender identity (the GW- settings) that
// replaces the user's own in the From: and Reply-to: lines and in the
// Message-ID while GW-FORCE is exactly "Y". The envelope's sender, the
// recipients, the host added to local names and the kept copy's "From "
// line always keep the user's own identity.

#include <optional>
#include <string>

#include "config/configuration.h"
#include "platform/toolkit/toolkit.h"

namespace pelk::mail {

/// GW-FORCE is exactly "Y".
bool GatewayInForce(const config::Configuration& config);

/// "From: " + name + " <" + address + ">": REALNAME in double quotes (or
/// nothing) and USER "@" HOST, or GW-REALNAME and GW-USER "@" GW-HOST while
/// the gateway is in force. An empty name leaves two blanks before "<".
std::string ComposeFromLine(const config::Configuration& config);

/// "Reply-to: " + REPLY, or + GW-REPLY while the gateway is in force;
/// nullopt when that value is empty.
std::optional<std::string> ComposeReplyToLine(const config::Configuration& config);

/// " GATEWAY: " + GW-GATE + " ", or nullopt while the gateway is not in
/// force.
std::optional<std::string> GatewayLineText(const config::Configuration& config);

/// The fourth row from the bottom of a screen of `rows` rows.
inline int GatewayLineRow(int rows) { return rows - 3; }

/// Shows the gateway line centred on its row in the normal colours
/// exchanged; does nothing while the gateway is not in force.
void ShowGatewayLine(toolkit::Toolkit& toolkit, toolkit::Colors normal,
                     const config::Configuration& config);

}  // namespace pelk::mail
