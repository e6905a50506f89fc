#pragma once
// Whether the volume knows the station's login, asked by the programs
// before they start: a login the volume does not know (or none) ends them
// at once with one line that names the login and the volume and says how
// to add the user, instead of going on as nobody.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "netware/shell_services.h"

namespace pelk::netware {

/// "<program>: the volume <volume> has no user <login> that you may log in
/// as; add the user with: pelkadm useradd <login> "FULL NAME"", or for no
/// login at all how to set one.
std::string UnknownLoginLine(std::string_view program, std::string_view login,
                             const std::filesystem::path& volume);

/// UnknownLoginLine when the station has a connection to the server of
/// `server_folder` (the volume's SYSTEM folder) but nobody is logged in on
/// it; nullopt when somebody is, or when there is no server folder or no
/// connection at all (the program's own start-up says so then).
std::optional<std::string> LoginProblem(Shell& shell, std::string_view program,
                                        std::string_view login,
                                        const std::filesystem::path& server_folder);

/// LoginProblem for this process: its shell, its station's login (PELK_LOGIN,
/// else the Unix login) and the server folder its environment names.
std::optional<std::string> ProcessLoginProblem(std::string_view program);

}  // namespace pelk::netware
