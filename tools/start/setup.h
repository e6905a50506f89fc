#pragma once
// What `./dev start` needs before the mailer can run for a new user on a
// new machine: a volume, the user in its bindery, the programs in its
// program folder and a site default configuration for a Linux terminal.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/netware/station.h"

namespace pelk::start {

struct SetupRequest {
  std::filesystem::path bin_dir;  ///< where the built programs are
  std::string login;              ///< the login name the programs will use
  std::string full_name;          ///< from the password database; may be empty
};

/// Creates the volume when it has no server folder yet (pelkadm init), adds
/// the user when the bindery lacks the login, and installs what the volume
/// still lacks (pelkadm's InstallVolumeFiles: the programs linked from
/// `bin_dir`, PELK/default.cfg, PELK/alias, SYSTEM/HOSTS). Messages go to `out` and
/// `err`; false when a step failed.
bool SetUpVolume(const SetupRequest& request, const netware::emu::EnvReader& env,
                 std::ostream& out, std::ostream& err);

/// The login name the programs take: PELK_LOGIN, else the Unix login name in
/// upper case.
std::string LoginName(const netware::emu::EnvReader& env);
/// The user's full name from the password database (the comment field up
/// to its first comma).
std::string FullNameFromPasswordDatabase();

}  // namespace pelk::start
