#pragma once
// What the delivery agent knows of the volume: where the mail directories
// and the server folder lie, the host names that are this volume's own, and
// the relay command for mail to other hosts.
//
// Volume settings, in the server folder (SYSTEM), one value a line:
//   HOSTS     the volume's own host names (any case). Without the file the
//             one name every user's HOST starts as counts as local.
//   SENDMAIL  a sendmail-compatible command for mail to other hosts
//             (words separated by blanks, run without a shell).

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pelk::deliver {

struct Volume {
  std::filesystem::path mail_folder;    ///< host path of MAIL
  std::filesystem::path system_folder;  ///< host path of SYSTEM
};

/// The volume whose root is the host folder `root`; MAIL and SYSTEM are
/// found in any case.
Volume VolumeAt(const std::filesystem::path& root);

/// The volume `folder` names (from --volume), else the one the
/// environment names (PELKROOT, a host path or a drive, else drive Z:)
/// with the server folder PELK_SERVER may name. nullopt, with `problem`
/// saying why, when that folder is missing or holds no MAIL and SYSTEM.
std::optional<Volume> LocateVolume(const std::optional<std::string>& folder, std::string& problem);

/// `name` in `directory` in whatever case it exists, else as given.
std::filesystem::path FindNoCase(const std::filesystem::path& directory, std::string_view name);

/// The non-empty lines of a settings file, trimmed; nullopt when the file
/// does not exist or cannot be trusted. The server folder is shared by
/// every user of the volume, and these files say which command the agent
/// runs and whose mail stays here, so only a plain file that belongs to
/// root or to the agent's own user, and that nobody else may write, is
/// read; otherwise `problem` (when given) says why it was passed over.
std::optional<std::vector<std::string>> ReadSettingLines(const std::filesystem::path& path,
                                                         std::string* problem = nullptr);

/// The volume's own host names in lower case (HOSTS, or the default HOST
/// of a user's configuration when there is no such file or it cannot be
/// trusted).
std::set<std::string> LocalHosts(const Volume& volume, std::string* problem = nullptr);

/// The relay command's words: `configured` when given, else the first line
/// of SENDMAIL; empty when there is none or it cannot be trusted.
std::vector<std::string> RelayCommand(const Volume& volume,
                                      const std::optional<std::string>& configured,
                                      std::string* problem = nullptr);

/// Words separated by blanks.
std::vector<std::string> SplitWords(std::string_view text);

/// Text in lower case (ASCII letters only).
std::string LowerAscii(std::string_view text);
/// Text without blanks and tabs at either end.
std::string_view TrimBlanks(std::string_view text);

}  // namespace pelk::deliver
