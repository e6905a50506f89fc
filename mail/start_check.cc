/*
 * Checks, before the mailer takes the terminal, that nothing known will stop it at once, and
 * returns the first problem as a one-line message. StartProblem runs the checks in a fixed order:
 * the server folder must be writable, the station's connection must have a login name, and the
 * user's mail directory must be writable if it exists. Each check either returns its line or lets
 * the next run. ProcessStartProblem supplies the real shell, login and server folder. The write
 * test is passed in as a function, so a caller can replace it.
 */
#include "mail/start_check.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "netware/login_check.h"
#include "platform/dos/paths.h"
#include "platform/netware/process_shell.h"

namespace pelk::mail {

namespace {

namespace fs = std::filesystem;

// Builds the message from the errno text, for example "mail: cannot write in /v/SYSTEM (Read-only
// file system); " followed by `what`.
std::string CannotWrite(const fs::path& folder, int error, std::string_view what) {
  return "mail: cannot write in " + folder.string() + " (" + std::strerror(error) + "); " +
         std::string(what);
}

// The user's mail directory as the programs find it: MAIL\<object ID>
// under the volume, in the case it has on disk.
std::optional<fs::path> MailDirectory(const fs::path& volume, const std::string& object_id) {
  // ResolvePath finds the path in the case it has on disk. A path that does not resolve, or is not
  // a directory, gives nullopt, and then the mail directory is not checked at all.
  dos::Result<fs::path> dir = dos::ResolvePath(volume.string() + "/MAIL/" + object_id);
  std::error_code ec;
  if (!dir || !fs::is_directory(*dir, ec)) return std::nullopt;
  return *dir;
}

}  // namespace

int CanWriteIn(const fs::path& folder) {
  // Both write and search permission are required, because creating a file in a folder needs both.
  // On failure the errno from access is returned as it stands.
  return ::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

std::optional<std::string> StartProblem(netware::Shell& shell, std::string_view login,
                                        const fs::path& server_folder, const WriteCheck& writable) {
  std::error_code ec;
  // A missing or non-directory server folder is not reported here; start-up handles it.
  if (server_folder.empty() || !fs::is_directory(server_folder, ec)) return std::nullopt;
  const fs::path volume = server_folder.parent_path();
  if (int error = writable(server_folder)) {
    return CannotWrite(server_folder, error, "the mailer needs to write to its volume");
  }
  const int connection = netware::GetConnectionNumber(shell);
  // Connection number 0 means there is no connection, and that case is also left to start-up.
  if (connection == 0) return std::nullopt;
  const netware::ConnectionInformation info = netware::GetConnectionInformation(connection, shell);
  if (info.login_name.empty()) return netware::UnknownLoginLine("mail", login, volume);
  if (std::optional<fs::path> dir = MailDirectory(volume, info.object_id_text)) {
    if (int error = writable(*dir)) {
      return CannotWrite(*dir, error, "the mailer needs to write in your mail directory");
    }
  }
  return std::nullopt;
}

std::optional<std::string> ProcessStartProblem() {
  const netware::emu::EnvReader env = netware::emu::ProcessEnvReader();
  const std::optional<fs::path> server = netware::emu::FindServerFolder(env);
  // Without a server folder named in the environment there is nothing to check.
  if (!server) return std::nullopt;
  const std::string login = netware::emu::StationFromEnvironment(env).login_name;
  return StartProblem(netware::emu::ProcessShell(), login, *server);
}

}  // namespace pelk::mail
