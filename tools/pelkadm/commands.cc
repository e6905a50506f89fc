/*
 * Dispatches pelkadm command words to their handler functions and provides the volume lookup the
 * handlers share. Run answers help words itself and looks the first argument up in a static map.
 * It passes the remaining arguments, the environment and both streams to the handler in an
 * Invocation. FindVolume turns PELKROOT, or drive Z:, into a filesystem root and finds MAIL and
 * SYSTEM in the case they have on disk. LoadCheckedBindery hands back a bindery only when no line
 * is damaged and reports each damaged line, so handlers never act on a partly read bindery.
 */
#include "tools/pelkadm/commands.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <string_view>

#include "platform/dos/paths.h"
#include "platform/netware/process_shell.h"

namespace pelk::pelkadm {
namespace {

using netware::emu::Bindery;

// Written to out for a help request and to err when no arguments are given.
constexpr std::string_view kUsage =
    "usage: pelkadm COMMAND [ARGUMENTS]\n"
    "Administers the Pelk volume named by PELKROOT (else drive Z:).\n"
    "\n"
    "  init [--server NAME] [--group GROUP]\n"
    "                      create the volume's folders MAIL, PELK and SYSTEM\n"
    "  useradd LOGIN [\"FULL NAME\"] [--owner UNIXUSER] [--id HEX]\n"
    "                      add a user and make the user's mail directory\n"
    "  userdel LOGIN       remove a user (the mail directory is kept)\n"
    "  users               list users: login, object ID, full name, mail directory\n"
    "  conns               list connections: number, login, login time, node address\n"
    "  sems                list open semaphores: name, value, open count\n"
    "  send TARGET TEXT    send a broadcast message to a connection number, or to\n"
    "                      every connection of a login name\n"
    "  server [NAME]       show or set the server name\n"
    "  whoami              show this station as the programs see it\n"
    "  --help, --version   this text, the version\n";

using Command = int (*)(const Invocation&);

// Built once, on the first call; the keys view string literals, which live as long as the program,
// so they never dangle.
const std::map<std::string_view, Command>& Commands() {
  static const std::map<std::string_view, Command> commands = {
      {"init", &Init},   {"useradd", &UserAdd}, {"userdel", &UserDel},
      {"users", &Users}, {"conns", &Conns},     {"sems", &Sems},
      {"send", &Send},   {"server", &ServerName}, {"whoami", &WhoAmI},
  };
  return commands;
}

// The mail root as the programs take it: PELKROOT less one trailing
// separator, else the root of drive Z:.
std::string MailRootText(const netware::emu::EnvReader& env) {
  // An unset PELKROOT and an empty one both lead to drive Z:.
  std::string root = env("PELKROOT").value_or("");
  // Only one separator is dropped: "/srv/vol/" becomes "/srv/vol".
  if (!root.empty() && (root.back() == '\\' || root.back() == '/')) root.pop_back();
  if (root.empty()) return "Z:\\";
  // A bare drive becomes its root: "D:" turns into "D:\", and "Z:\" survives the trimming above
  // this way.
  if (root.size() == 2 && root[1] == ':') root += '\\';
  return root;
}

// `name` in `folder`, in the case it has on disk; as given when missing.
std::filesystem::path EntryNoCase(const std::filesystem::path& folder, std::string_view name) {
  // On an error the iterator equals the end iterator, so a missing folder falls through to
  // folder/name.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::string found = entry.path().filename().string();
    // Names are compared upper-cased; when several entries differ only by case, the first one
    // iterated wins.
    if (netware::emu::UpperAscii(found) == netware::emu::UpperAscii(name)) return entry.path();
  }
  return folder / name;
}

}  // namespace

std::string_view Usage() { return kUsage; }

// Returns kExitFailure so a handler can end with return call.Fail(...).
int Invocation::Fail(const std::string& message) const {
  err << "pelkadm: " << message << "\n";
  return kExitFailure;
}

std::optional<Volume> FindVolume(const netware::emu::EnvReader& env, std::string& error) {
  const std::string root_text = MailRootText(env);
  std::optional<std::filesystem::path> root;
  // A Unix absolute path is normalized lexically only, since the volume need not exist before
  // init.
  if (root_text.front() == '/') {
    root = std::filesystem::path(root_text).lexically_normal();  // may not exist before init
  } else if (dos::Result<std::filesystem::path> resolved = dos::ResolvePath(root_text)) {
    root = *resolved;
  } else if (!env("PELKROOT").value_or("").size()) {
    // The default volume may not exist yet; its drive still names it.
    root = dos::DriveMap::FromEnvironment(env).Root('Z');
  }
  if (!root) {
    error = "cannot find the volume " + root_text;
    return std::nullopt;
  }
  // A server folder named by the environment takes precedence over root/SYSTEM.
  std::optional<std::filesystem::path> system = netware::emu::FindServerFolder(env);
  if (!system) system = EntryNoCase(*root, "SYSTEM");
  return Volume{*root, EntryNoCase(*root, "MAIL"), netware::emu::FileServer(*system)};
}

std::optional<Bindery> LoadCheckedBindery(const Volume& volume, const Invocation& call) {
  std::string error;
  std::optional<Bindery> bindery = volume.server.LoadBindery(error);
  if (!bindery) {
    call.Fail(error);
    return std::nullopt;
  }
  // Every damaged line is reported with its line number before the whole bindery is refused.
  if (!bindery->damaged.empty()) {
    for (const auto& damaged : bindery->damaged) {
      call.Fail("bindery line " + std::to_string(damaged.line) + " is damaged: " + damaged.reason);
    }
    return std::nullopt;
  }
  return bindery;
}

int Run(const std::vector<std::string>& args, const netware::emu::EnvReader& env,
        std::ostream& out, std::ostream& err) {
  // With no command word, the usage goes to err with exit code kExitUsage, unlike an explicit help
  // request.
  if (args.empty()) {
    err << kUsage;
    return kExitUsage;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    out << kUsage;
    return kExitOk;
  }
  auto command = Commands().find(args[0]);
  if (command == Commands().end()) {
    err << "pelkadm: unknown command: " << args[0] << " (pelkadm --help lists the commands)\n";
    return kExitUsage;
  }
  // The handler sees only the arguments after the command word.
  Invocation call{std::vector<std::string>(args.begin() + 1, args.end()), env, out, err};
  return command->second(call);
}

}  // namespace pelk::pelkadm
