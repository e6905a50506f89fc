#pragma once
// What `mail` makes sure of before it takes the terminal: that it can write
// to its volume and that the network knows the user. A wrong login or a
// read-only volume then ends the program at once with one line that says
// what stands in the way and what to do, instead of a first-run notice for
// nobody followed by a run-time error.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "netware/shell_services.h"

namespace pelk::mail {

/// Whether this process may create files in a folder: 0, or the errno
/// value that says why not (EROFS for a read-only volume, EACCES).
using WriteCheck = std::function<int(const std::filesystem::path& folder)>;
/// The real check, access(2) for writing and entering.
int CanWriteIn(const std::filesystem::path& folder);

/// The line the mailer ends with before it starts, or nullopt when nothing
/// stands in the way. `server_folder` is the volume's SYSTEM folder, whose
/// parent is the volume; `login` the name the station logged in with
/// (PELK_LOGIN, else the Unix login). In this order:
/// - the server folder exists but cannot be written (a read-only volume):
///   "mail: cannot write in <folder> (<reason>); ...";
/// - the station has a connection but nobody is logged in on it: the
///   volume has no such user, or not one this Unix user may be: a line
///   naming the login and the volume and how to add the user;
/// - the user's mail directory exists but cannot be written.
/// A missing server folder or no connection at all is left to start-up.
std::optional<std::string> StartProblem(netware::Shell& shell, std::string_view login,
                                        const std::filesystem::path& server_folder,
                                        const WriteCheck& writable = CanWriteIn);

/// StartProblem for this process: its shell, its station's login and the
/// server folder its environment names.
std::optional<std::string> ProcessStartProblem();

}  // namespace pelk::mail
