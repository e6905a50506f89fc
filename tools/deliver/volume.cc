/*
 * Finds a volume's MAIL and SYSTEM folders on the host and reads its settings files. LocateVolume
 * picks the root from the --volume folder or the environment, and VolumeAt matches both folder
 * names in any case through FindNoCase. LocalHosts and RelayCommand read HOSTS and SENDMAIL from
 * the server folder through ReadSettingLines, which first checks each file's owner, type and write
 * bits through DistrustOf. Nothing is cached: each call reads the files again.
 */
#include "tools/deliver/volume.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "config/configuration.h"
#include "platform/dos/paths.h"
#include "platform/netware/process_shell.h"
#include "queue/job_read.h"

namespace pelk::deliver {
namespace fs = std::filesystem;

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return out;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The exact name is tried first, so the usual case needs no directory scan. Otherwise the first
// entry, in directory order, whose ASCII-lowercased name matches wins. A directory that cannot be
// read falls back to the exact path, which may not exist.
fs::path FindNoCase(const fs::path& directory, std::string_view name) {
  const fs::path exact = directory / name;
  std::error_code ec;
  if (fs::exists(exact, ec)) return exact;
  const std::string wanted = LowerAscii(name);
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    if (LowerAscii(it->path().filename().string()) == wanted) return it->path();
  }
  return exact;
}

Volume VolumeAt(const fs::path& root) {
  return {FindNoCase(root, "MAIL"), FindNoCase(root, "SYSTEM")};
}

std::optional<Volume> LocateVolume(const std::optional<std::string>& folder,
                                   std::string& problem) {
  std::optional<fs::path> root;
  if (folder) {
    root = fs::path(*folder);
  } else {
    // An empty PELKROOT counts as unset and leads to drive Z:.
    const char* pelkroot = std::getenv("PELKROOT");
    auto resolved = dos::ResolvePath(pelkroot && *pelkroot ? pelkroot : "Z:\\");
    if (resolved) root = *resolved;
  }
  std::error_code ec;
  if (!root || !fs::is_directory(*root, ec)) {
    problem = "no volume folder found (use --volume or PELKROOT)";
    return std::nullopt;
  }
  Volume volume = VolumeAt(*root);
  // A server folder named by the environment replaces SYSTEM only when no --volume folder was
  // given.
  if (!folder) {
    if (auto server = netware::emu::FindServerFolder(netware::emu::ProcessEnvReader())) {
      volume.system_folder = *server;
    }
  }
  if (!fs::is_directory(volume.mail_folder, ec) || !fs::is_directory(volume.system_folder, ec)) {
    problem = root->string() + " holds no MAIL and SYSTEM folders";
    return std::nullopt;
  }
  return volume;
}

namespace {

// Why a settings file may not be believed, or "" when it may. A file the
// group may write is believed only when the group is its owner's own (the
// private group of a one-user volume), not the volume's shared group.
std::string DistrustOf(const fs::path& path) {
  struct stat info{};
  // lstat judges a symbolic link as itself, so it is refused below as not a plain file; a missing
  // file is not distrusted here.
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? "" : std::strerror(errno);
  if (!S_ISREG(info.st_mode)) return "it is not a plain file";
  if (info.st_uid != 0 && info.st_uid != ::geteuid()) {
    return "it belongs to user " + std::to_string(info.st_uid);
  }
  if (info.st_mode & S_IWOTH) return "everybody may write it";
  // Example: a file of mode 664 whose group is its owner's own group is believed; the same file in
  // a group shared with other users is not.
  if (info.st_mode & S_IWGRP) {
    const struct passwd* owner = ::getpwuid(info.st_uid);
    if (owner == nullptr || owner->pw_gid != info.st_gid) return "its group may write it";
  }
  return "";
}

}  // namespace

std::optional<std::vector<std::string>> ReadSettingLines(const fs::path& path,
                                                         std::string* problem) {
  if (std::string distrust = DistrustOf(path); !distrust.empty()) {
    if (problem) *problem = path.string() + " is not used: " + distrust;
    return std::nullopt;
  }
  auto lines = queue::ReadPlainFileLines(path);
  if (!lines) return std::nullopt;
  std::vector<std::string> values;
  for (const std::string& line : *lines) {
    // Blank and tab-only lines are dropped, so a file of empty lines yields an empty list, not
    // nullopt.
    std::string_view value = TrimBlanks(line);
    if (!value.empty()) values.emplace_back(value);
  }
  return values;
}

std::set<std::string> LocalHosts(const Volume& volume, std::string* problem) {
  std::set<std::string> hosts;
  // A trusted HOSTS with no names gives an empty set, so no host counts as local; the placeholder
  // host is used only when the file is missing or refused. Lower-casing lets the set merge
  // Local.Example and local.example.
  if (auto lines = ReadSettingLines(FindNoCase(volume.system_folder, "HOSTS"), problem)) {
    for (const std::string& line : *lines) hosts.insert(LowerAscii(line));
  } else {
    hosts.insert(std::string(config::kUserPlaceholderHost));
  }
  return hosts;
}

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  // Example: " sendmail  -t" gives sendmail and -t. The last word's end is npos, so substr takes
  // the rest of the text, and the next search from npos ends the loop.
  while ((at = text.find_first_not_of(" \t", at)) != std::string_view::npos) {
    std::size_t end = text.find_first_of(" \t", at);
    words.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

std::vector<std::string> RelayCommand(const Volume& volume,
                                      const std::optional<std::string>& configured,
                                      std::string* problem) {
  // A given command wins over SENDMAIL even when it has no words, which yields an empty command;
  // from SENDMAIL only the first line is used.
  if (configured) return SplitWords(*configured);
  auto lines = ReadSettingLines(FindNoCase(volume.system_folder, "SENDMAIL"), problem);
  if (!lines || lines->empty()) return {};
  return SplitWords(lines->front());
}

}  // namespace pelk::deliver
