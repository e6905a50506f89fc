/*
 * Copies the sending settings out of the configuration. From them it derives the Message-ID
 * identity and the paths of the user's compose and recipient files.
 */
#include "queue/send_settings.h"

#include "queue/job_files.h"

namespace pelk::queue {

SendSettings SendSettingsFrom(const config::Configuration& config) {
  SendSettings settings;
  settings.mail_directory = config::MailDirectory(config);
  settings.user = config.user.str();
  settings.host = config.host.str();
  settings.gw_user = config.gw_user.str();
  settings.gw_host = config.gw_host.str();
  // Only exactly "Y" turns the gateway on; any other value, "y" included, leaves it off.
  settings.gateway = config.gw_force == "Y";
  settings.keepoutmail = config.keepoutmail.str();
  settings.keepoutfile = config.keepoutfile.str();
  return settings;
}

std::string MessageIdUser(const SendSettings& settings) {
  // The same switch decides this user and the host below, so both always come from the same side.
  return settings.gateway ? settings.gw_user : settings.user;
}

std::string MessageIdHost(const SendSettings& settings) {
  return settings.gateway ? settings.gw_host : settings.host;
}

std::string ComposeFilePath(const SendSettings& settings) {
  // UserFileBase shapes the base name; in the tests, "johnathan" gives JOHNATHA.NEW.
  return JoinPath(settings.mail_directory, UserFileBase(settings.user) + ".NEW");
}

std::string RecipientListPath(const SendSettings& settings) {
  return JoinPath(settings.mail_directory, UserFileBase(settings.user) + ".out");
}

}  // namespace pelk::queue
