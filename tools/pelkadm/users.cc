// pelkadm init, useradd, userdel and users.

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iomanip>
#include <limits>
#include <map>
#include <set>
#include <ostream>
#include <variant>

#include "platform/netware/bindery.h"
#include "platform/netware/shell.h"
#include "tools/pelkadm/commands.h"
#include "tools/pelkadm/install.h"

namespace pelk::pelkadm {
namespace {

using netware::emu::Bindery;
using netware::emu::BinderyUser;
using netware::emu::HexText;

// The user's mail directory is the user's alone; the delivery agent
// reaches it with the rights the README describes.
constexpr mode_t kMailDirectoryMode = 0700;
// Used for the mail root and the PELK folder: anyone may read and enter, and only the owner
// writes.
constexpr mode_t kPublicFolderMode = 0755;

// The result of ParseOptions: positional words in order, named options keyed by their spelling
// (the last value given wins), and a problem text that stays empty when every word parsed.
struct Options {
  std::vector<std::string> positional;
  std::map<std::string, std::string> named;  // "--owner" -> value
  std::string problem;
};

// Every word starting with "--" must be one of `known` and takes the next word as its value, even
// when that word starts with "--" too. For example, {"a", "--id", "1F", "b"} gives the positional
// words a and b and --id = 1F. Parsing goes on after a problem, and a later problem replaces an
// earlier one.
Options ParseOptions(const std::vector<std::string>& args, std::initializer_list<std::string_view> known) {
  Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i].rfind("--", 0) != 0) {
      options.positional.push_back(args[i]);
    } else if (std::find(known.begin(), known.end(), args[i]) == known.end()) {
      options.problem = "unknown option: " + args[i];
    } else if (i + 1 == args.size()) {
      options.problem = "option " + args[i] + " needs a value";
    } else {
      options.named[args[i]] = args[i + 1];
      // Skips the value, so it is not read again as a positional word.
      ++i;
    }
  }
  return options;
}

// Creates one level of folder, so its parent must exist. An existing directory counts as success
// and keeps its mode. An existing file of that name, or any other mkdir error, fails with
// strerror's text.
bool MakeFolder(const std::filesystem::path& path, mode_t mode, std::string& error) {
  if (mkdir(path.c_str(), mode) == 0) {
    (void)chmod(path.c_str(), mode);  // past the umask
    return true;
  }
  // A path that exists but is not a directory falls through to the error below.
  if (errno == EEXIST && std::filesystem::is_directory(path)) return true;
  error = "cannot create " + path.string() + ": " + std::strerror(errno);
  return false;
}

// Changes only the group of the folder and of everything below it. Each directory gets mode 03770:
// setgid, so new files take the group; sticky, so members cannot remove each other's files; and
// rwx for owner and group, none for others. It stops at the first path it cannot change.
bool GiveFolderToGroup(const std::filesystem::path& folder, const std::string& group, std::string& error) {
  struct group* entry = getgrnam(group.c_str());
  if (!entry) {
    error = "no such group: " + group;
    return false;
  }
  std::error_code ignored;
  std::vector<std::filesystem::path> paths = {folder};
  // All paths are collected before any change is made. An error opening the walk is ignored, which
  // leaves only the folder itself in the list. Links to directories are listed but not entered.
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder, ignored)) paths.push_back(item.path());
  for (const auto& path : paths) {
    // A uid of -1 keeps each owner. lchown changes a link itself and never the file it points to.
    if (lchown(path.c_str(), static_cast<uid_t>(-1), entry->gr_gid) != 0) {
      error = "cannot give " + path.string() + " to group " + group + ": " + std::strerror(errno);
      return false;
    }
    // A link a user of the group left in the folder must not carry the
    // mode to whatever it points at.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path, ignored))) {
      (void)chmod(path.c_str(), 03770);
    }
  }
  return true;
}

// Accepts 1 to 8 hex digits in either case, with nothing after them, and a value other than 0.
// "1f" gives 0x1F; "0", "1G" and "000000001" (nine digits, though the value fits) give nullopt.
// The same rule checks --id and reads mail directory names.
std::optional<uint32_t> ParseHexId(const std::string& text) {
  uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.empty() || text.size() > 8 || error != std::errc() || end != text.data() + text.size() || value == 0) {
    return std::nullopt;
  }
  return value;
}

// One above the highest object ID in the bindery or naming a mail
// directory, so a new user never inherits somebody's old mail.
uint32_t NextObjectId(const Bindery& bindery, const std::filesystem::path& mail) {
  // IDs are taken from both the bindery and the names in the mail folder. A name that is not a hex
  // ID is skipped, and an unreadable mail folder adds nothing.
  std::set<uint32_t> used;
  for (const BinderyUser& user : bindery.users) used.insert(user.object_id);
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(mail, ignored)) {
    if (std::optional<uint32_t> id = ParseHexId(entry.path().filename().string())) used.insert(*id);
  }
  // Never below kFirstObjectId: with no IDs, or only smaller ones, the result is kFirstObjectId
  // itself.
  const uint32_t highest = used.empty() ? kFirstObjectId - 1 : std::max(kFirstObjectId - 1, *used.rbegin());
  if (highest != std::numeric_limits<uint32_t>::max()) return highest + 1;
  // One past FFFFFFFF would be 0, the ID of nobody: take the lowest free one.
  uint32_t id = kFirstObjectId;
  while (used.count(id) != 0) ++id;
  return id;
}

// Requires the server folder and the mail folder. Either one missing gives a single message that
// points at pelkadm init.
std::optional<Volume> ReadyVolume(const Invocation& call) {
  std::string error;
  std::optional<Volume> volume = FindVolume(call.env, error);
  if (!volume) {
    call.Fail(error);
    return std::nullopt;
  }
  if (!volume->server.IsUp() || !std::filesystem::is_directory(volume->mail)) {
    call.Fail("no volume at " + volume->root.string() + " (pelkadm init creates one)");
    return std::nullopt;
  }
  return volume;
}

// Makes the mail directory and hands it to `owner` (a Unix user id) when
// one is given.
int MakeMailDirectory(const Invocation& call, const std::filesystem::path& dir, std::optional<uid_t> owner) {
  std::string error;
  if (!MakeFolder(dir, kMailDirectoryMode, error)) return call.Fail(error);
  // chown is skipped when no owner is given, and a gid of -1 keeps the group. If chown fails, the
  // folder has already been made and stays.
  if (owner && chown(dir.c_str(), *owner, static_cast<gid_t>(-1)) != 0) {
    return call.Fail("cannot give " + dir.string() + " to user " + std::to_string(*owner) + ": " +
                     std::strerror(errno));
  }
  return kExitOk;
}

// Columns are counted in characters, not UTF-8 bytes.
size_t Width(std::string_view text) {
  // Counts every byte except UTF-8 continuation bytes (10xxxxxx): "Zoë" is 4 bytes but 3 columns.
  return static_cast<size_t>(std::count_if(text.begin(), text.end(),
                                           [](char ch) { return (static_cast<uint8_t>(ch) & 0xC0) != 0x80; }));
}

std::string Padded(std::string_view text, size_t width) {
  std::string out(text);
  // Pads by characters, since setw pads by bytes. Text already as wide as `width` or wider comes
  // back unchanged and is never cut.
  out.append(width > Width(text) ? width - Width(text) : 0, ' ');
  return out;
}

}  // namespace

// Checks the options and the server name before touching the disk. It then makes the root, the
// mail and PELK folders and the server folder, names the server, hands the server folder to a
// group if asked, and installs the volume files. Folders already present are accepted, and a
// stored server name is replaced only when --server is given.
int Init(const Invocation& call) {
  Options options = ParseOptions(call.args, {"--server", "--group"});
  if (!options.problem.empty() || !options.positional.empty()) {
    call.err << "usage: pelkadm init [--server NAME] [--group GROUP]\n";
    return kExitUsage;
  }
  std::string error;
  std::optional<Volume> volume = FindVolume(call.env, error);
  if (!volume) return call.Fail(error);
  auto server = options.named.find("--server");
  if (server != options.named.end()) {
    // An invalid --server name fails here, before any folder is made.
    if (std::string problem = netware::emu::LoginNameProblem(server->second); !problem.empty()) {
      return call.Fail("invalid server name \"" + server->second + "\"");
    }
  }
  std::error_code ignored;  // a root that cannot be made fails on its first folder below
  std::filesystem::create_directories(volume->root, ignored);
  // The order matters: the mail and PELK folders need the root, and the server folder must exist
  // before its name is stored or its group set.
  if (!MakeFolder(volume->mail, kPublicFolderMode, error) ||
      !MakeFolder(volume->root / "PELK", kPublicFolderMode, error) || !volume->server.Create(error)) {
    return call.Fail(error);
  }
  // The server name is fixed at creation, so every machine that mounts
  // the volume names the same server (and so the same mailbox semaphores).
  const bool named = std::filesystem::exists(volume->server.folder() / "SERVER");
  // The name is written when --server gives one or when none is stored yet; without --server, the
  // host's server name is used.
  if (server != options.named.end() || !named) {
    const std::string name = server != options.named.end() ? server->second : netware::emu::HostServerName();
    if (!volume->server.StoreServerName(name, error)) return call.Fail(error);
  }
  auto group = options.named.find("--group");
  // --group applies only to the server folder and what is below it. The mail and PELK folders keep
  // their group.
  if (group != options.named.end() && !GiveFolderToGroup(volume->server.folder(), group->second, error)) {
    return call.Fail(error);
  }
  // The built programs are looked for in the folder this pelkadm was started from.
  if (!InstallVolumeFiles(*volume, OwnProgramFolder(), error)) return call.Fail(error);
  call.out << "pelkadm: volume ready at " << volume->root.string() << " (server "
           << volume->server.ServerName() << ")\n";
  return kExitOk;
}

namespace {

// What useradd was asked for, checked before anything is touched.
struct NewUser {
  std::string name;
  // Unset when no full name was given or the one given was empty.
  std::optional<std::string> full_name;
  // The Unix uid that gets the mail directory. When unset, the directory stays owned by whoever
  // runs pelkadm.
  std::optional<uid_t> owner;
  // Taken from --id; when unset, NextObjectId picks the ID.
  std::optional<uint32_t> id;
};

// The request, or the exit code of its failure (already reported).
std::variant<NewUser, int> ReadNewUser(const Invocation& call) {
  // One or two positional words: the login name and, optionally, a full name.
  Options options = ParseOptions(call.args, {"--owner", "--id"});
  if (!options.problem.empty() || options.positional.empty() || options.positional.size() > 2) {
    call.err << "usage: pelkadm useradd LOGIN [\"FULL NAME\"] [--owner UNIXUSER] [--id HEX]\n";
    return kExitUsage;
  }
  NewUser user;
  const std::string& login = options.positional[0];
  if (std::string problem = netware::emu::LoginNameProblem(login); !problem.empty()) {
    return call.Fail("invalid login name \"" + login + "\": " + problem);
  }
  // Stored upper-cased: "jdoe" becomes JDOE, the form userdel and send compare against.
  user.name = netware::emu::UpperAscii(login);
  // An empty second word counts as no full name.
  if (options.positional.size() == 2 && !options.positional[1].empty()) {
    user.full_name = options.positional[1];
    if (std::string problem = netware::emu::FullNameProblem(*user.full_name); !problem.empty()) {
      return call.Fail("invalid full name: " + problem);
    }
  }
  if (auto wanted = options.named.find("--owner"); wanted != options.named.end()) {
    // The Unix user is looked up now, so a wrong name fails before the bindery is locked or
    // anything is made.
    struct passwd* entry = getpwnam(wanted->second.c_str());
    if (!entry) return call.Fail("no such Unix user: " + wanted->second);
    user.owner = entry->pw_uid;
  }
  if (auto wanted = options.named.find("--id"); wanted != options.named.end()) {
    user.id = ParseHexId(wanted->second);
    if (!user.id) return call.Fail("invalid object ID \"" + wanted->second + "\": 1 to 8 hex digits, not 0");
  }
  return user;
}

}  // namespace

// The lock object lives until the function returns. The checks for an existing name or ID, the new
// mail directory and the store of the bindery all happen while it is held.
int UserAdd(const Invocation& call) {
  std::variant<NewUser, int> request = ReadNewUser(call);
  if (const int* code = std::get_if<int>(&request)) return *code;
  NewUser& user = std::get<NewUser>(request);
  std::optional<Volume> volume = ReadyVolume(call);
  if (!volume) return kExitFailure;
  std::string lock_error;
  std::optional<netware::emu::TableLock> lock = volume->server.LockBindery(lock_error);
  if (!lock) return call.Fail(lock_error);
  std::optional<Bindery> bindery = LoadCheckedBindery(*volume, call);
  if (!bindery) return kExitFailure;
  if (bindery->Find(user.name)) return call.Fail("user " + user.name + " already exists");
  if (const BinderyUser* other = user.id ? bindery->FindObject(*user.id) : nullptr) {
    return call.Fail("object ID " + HexText(*user.id) + " belongs to " + other->login_name);
  }
  // An ID given with --id has already passed the check above; without one, the next free ID is
  // used.
  const uint32_t id = user.id.value_or(NextObjectId(*bindery, volume->mail));
  const std::filesystem::path dir = volume->mail / HexText(id);
  // The mail directory is made before the bindery is stored, and a folder of that name that
  // already exists is accepted as it is. If the store then fails, the directory stays.
  if (int code = MakeMailDirectory(call, dir, user.owner); code != kExitOk) return code;
  bindery->users.push_back({user.name, id, netware::emu::kUserObjectType, user.full_name});
  std::string error;
  if (!volume->server.StoreBindery(bindery->users, error)) return call.Fail(error);
  call.out << "pelkadm: added " << user.name << ", object ID " << HexText(id) << ", mail directory "
           << dir.string() << "\n";
  return kExitOk;
}

// Removes only the bindery entry, under the bindery lock. The mail directory's path is worked out
// before erase makes `found` invalid, and the directory is left on disk.
int UserDel(const Invocation& call) {
  if (call.args.size() != 1) {
    call.err << "usage: pelkadm userdel LOGIN\n";
    return kExitUsage;
  }
  std::optional<Volume> volume = ReadyVolume(call);
  if (!volume) return kExitFailure;
  std::string lock_error;
  std::optional<netware::emu::TableLock> lock = volume->server.LockBindery(lock_error);
  if (!lock) return call.Fail(lock_error);
  std::optional<Bindery> bindery = LoadCheckedBindery(*volume, call);
  if (!bindery) return kExitFailure;
  // Upper-cased the way useradd stored it, so the login name matches in any case.
  const std::string name = netware::emu::UpperAscii(call.args[0]);
  auto found = std::find_if(bindery->users.begin(), bindery->users.end(),
                            [&](const BinderyUser& user) { return user.login_name == name; });
  if (found == bindery->users.end()) return call.Fail("no such user: " + name);
  const std::filesystem::path dir = volume->mail / HexText(found->object_id);
  bindery->users.erase(found);
  std::string error;
  if (!volume->server.StoreBindery(bindery->users, error)) return call.Fail(error);
  call.out << "pelkadm: removed " << name << "; mail directory " << dir.string() << " kept\n";
  return kExitOk;
}

// Reads the bindery without taking its lock and lists the users in bindery order.
int Users(const Invocation& call) {
  if (!call.args.empty()) {
    call.err << "usage: pelkadm users\n";
    return kExitUsage;
  }
  std::optional<Volume> volume = ReadyVolume(call);
  if (!volume) return kExitFailure;
  std::optional<Bindery> bindery = LoadCheckedBindery(*volume, call);
  if (!bindery) return kExitFailure;
  // The starting widths are the headings' widths: LOGIN is 5 and FULL NAME is 9.
  size_t login_width = 5, name_width = 9;
  for (const BinderyUser& user : bindery->users) {
    login_width = std::max(login_width, user.login_name.size());
    // Full names are measured in characters because Padded, not setw, pads them below.
    name_width = std::max(name_width, Width(user.full_name.value_or("")));
  }
  call.out << std::left << std::setw(login_width) << "LOGIN" << "  " << std::setw(9) << "OBJECT ID" << "  "
           << std::setw(name_width) << "FULL NAME" << "  MAIL DIRECTORY\n";
  for (const BinderyUser& user : bindery->users) {
    // OBJECT ID has a fixed width of 9, the width of its heading.
    call.out << std::setw(login_width) << user.login_name << "  " << std::setw(9) << HexText(user.object_id)
             << "  " << Padded(user.full_name.value_or(""), name_width) << "  "
             << (volume->mail / HexText(user.object_id)).string() << "\n";
  }
  return kExitOk;
}

}  // namespace pelk::pelkadm
