/*
 * Builds the sender's header lines and the on-screen gateway notice from the configuration. Each
 * function asks GatewayInForce whether to read the GW- settings or the user's own. ComposeFromLine
 * and ComposeReplyToLine give header text. GatewayLineText feeds ShowGatewayLine, which centres it
 * on the row GatewayLineRow picks.
 */
#include "mail/addresses/gateway.h"

namespace pelk::mail {

// The match is exact, so "y", "yes" or " Y" leave the gateway off.
bool GatewayInForce(const config::Configuration& config) { return config.gw_force == "Y"; }

std::string ComposeFromLine(const config::Configuration& config) {
  const bool gateway = GatewayInForce(config);
  const std::string& name = gateway ? config.gw_realname.str() : config.realname.str();
  const std::string address = gateway ? config.gw_user.str() + "@" + config.gw_host.str()
                                      : config.user.str() + "@" + config.host.str();
  const std::string quoted = name.empty() ? "" : "\"" + name + "\"";
  return "From: " + quoted + " <" + address + ">";
}

std::optional<std::string> ComposeReplyToLine(const config::Configuration& config) {
  const std::string& reply = GatewayInForce(config) ? config.gw_reply.str() : config.reply.str();
  if (reply.empty()) return std::nullopt;
  return "Reply-to: " + reply;
}

std::optional<std::string> GatewayLineText(const config::Configuration& config) {
  if (!GatewayInForce(config)) return std::nullopt;
  return " GATEWAY: " + config.gw_gate.str() + " ";
}

void ShowGatewayLine(toolkit::Toolkit& toolkit, toolkit::Colors normal,
                     const config::Configuration& config) {
  if (auto text = GatewayLineText(config)) {
    // Background and foreground are passed in swapped order, so the line shows in the normal
    // colours exchanged.
    toolkit.WriteCentered(GatewayLineRow(toolkit.Rows()), normal.bg, normal.fg, *text);
  }
}

}  // namespace pelk::mail
