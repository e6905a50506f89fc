/*
 * Builds DOS paths of the user's mail files and makes the mail directory current.
 */
#include "mail/context/command_context.h"

#include "platform/dos/runtime_error.h"

namespace pelk::mail {

namespace {
constexpr std::size_t kDosBaseName = 8;
}

std::string UserMailFile(const config::Configuration& config, std::string_view extension) {
  // USER "JOSMITHSON" with ".NEW" gives the mail directory, a backslash and "JOSMITHS.NEW".
  return config::MailDirectory(config) + "\\" + config.user.str().substr(0, kDosBaseName) +
         std::string(extension);
}

void EnterUserMailDirectory(const config::Configuration& config) {
  std::string directory = config::MailDirectory(config);
  dos::Status status = dos::ChangeDirectory(directory);
  // A failed change ends the program, naming the directory.
  if (!status) dos::RuntimeError(status.error(), directory);
}

}  // namespace pelk::mail
