#pragma once
// What `pelkadm init` puts on a volume besides its folders: the programs in
// the program folder, the site default configuration, the site alias file
// and the volume's own host names.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/pelkadm/commands.h"

namespace pelk::pelkadm {

/// The programs linked into the program folder, when they were built.
inline const std::vector<std::string> kInstalledPrograms = {"mail", "dr", "namedeck", "broadcast",
                                                            "pelk-deliver", "setpage", "add-on"};

/// The mailer's help file, copied (not linked: a site edits its own copy)
/// from beside the built programs into the program folder.
inline constexpr std::string_view kHelpFileName = "LAN_PELK.HLP";

/// The site default configuration's lines (CR LF is added on writing): the
/// editor is our `dr`, the rest suits a terminal.
std::vector<std::string> SiteDefaultLines(const std::string& timezone);

/// The host's time zone abbreviation now ("UTC" when it has none).
std::string HostTimeZone();

/// The folder this program was started from (where the built programs are).
std::filesystem::path OwnProgramFolder();

/// Links the built programs found in `bin_dir` into the volume's PELK folder
/// (symbolic links, so a rebuild is picked up) and writes, when they are
/// missing, PELK/default.cfg, an empty PELK/alias, a copy of the help file
/// found in `bin_dir` and SYSTEM/HOSTS (the host names whose mail is
/// delivered locally). Existing files are kept as they are. False, with
/// `error` set, when a step failed.
bool InstallVolumeFiles(const Volume& volume, const std::filesystem::path& bin_dir,
                        std::string& error);

}  // namespace pelk::pelkadm
