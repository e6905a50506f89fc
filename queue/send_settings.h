#pragma once
// The settings sending takes from the configuration held in memory.

#include <string>

#include "config/configuration.h"

namespace pelk::queue {

struct SendSettings {
  std::string mail_directory;  ///< mail root + MAILFILE (DOS or host path)
  std::string user;            ///< USER: the sender and the files' base name
  std::string host;            ///< HOST
  std::string gw_user;         ///< GW-USER, in the Message-ID while the gateway is on
  std::string gw_host;         ///< GW-HOST
  bool gateway = false;        ///< GW-FORCE is exactly "Y"
  std::string keepoutmail;     ///< KEEPOUTMAIL: "Y" keeps a copy
  std::string keepoutfile;     ///< KEEPOUTFILE, a path used as configured
};

/// The settings of `config`, read at the moment of sending so that a change
/// of the configuration takes effect at the next message.
SendSettings SendSettingsFrom(const config::Configuration& config);

/// The user and host a Message-ID names: the gateway's while it is in
/// force, else the user's own.
std::string MessageIdUser(const SendSettings& settings);
std::string MessageIdHost(const SendSettings& settings);

/// `<user>.NEW` and `<user>.out` in the mail directory (USER cut to eight).
std::string ComposeFilePath(const SendSettings& settings);
std::string RecipientListPath(const SendSettings& settings);

}  // namespace pelk::queue
