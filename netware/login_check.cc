/*
 * Stops a program whose station is connected but logged in as nobody: LoginProblem returns a line
 * only when the server folder exists, the connection number is non-zero and that connection
 * reports no login name; every other case gives nullopt. ProcessLoginProblem gathers the
 * environment's server folder and login and uses the process shell.
 */
#include "netware/login_check.h"

#include "platform/netware/process_shell.h"

namespace pelk::netware {

namespace fs = std::filesystem;

std::string UnknownLoginLine(std::string_view program, std::string_view login,
                             const fs::path& volume) {
  const std::string start = std::string(program) + ": ";
  if (login.empty()) {
    return start + "no login name: set PELK_LOGIN to your login on the volume " + volume.string();
  }
  const std::string name(login);
  return start + "the volume " + volume.string() + " has no user " + name +
         " that you may log in as; add the user with: pelkadm useradd " + name + " \"FULL NAME\"";
}

std::optional<std::string> LoginProblem(Shell& shell, std::string_view program,
                                        std::string_view login, const fs::path& server_folder) {
  std::error_code ec;
  // The error_code form keeps a folder that cannot be examined from throwing; it then counts as no
  // folder.
  if (server_folder.empty() || !fs::is_directory(server_folder, ec)) return std::nullopt;
  const int connection = GetConnectionNumber(shell);
  if (connection == 0) return std::nullopt;
  if (!GetConnectionInformation(connection, shell).login_name.empty()) return std::nullopt;
  // The volume named in the line is the folder above SYSTEM.
  return UnknownLoginLine(program, login, server_folder.parent_path());
}

std::optional<std::string> ProcessLoginProblem(std::string_view program) {
  const emu::EnvReader env = emu::ProcessEnvReader();
  const std::optional<fs::path> server = emu::FindServerFolder(env);
  if (!server) return std::nullopt;
  return LoginProblem(emu::ProcessShell(), program, emu::StationFromEnvironment(env).login_name,
                      *server);
}

}  // namespace pelk::netware
