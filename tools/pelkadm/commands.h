#pragma once
// pelkadm, the volume administration command: every command as a function
// over an environment and two output streams, so tests run it in-process.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/netware/file_server.h"
#include "platform/netware/station.h"

namespace pelk::pelkadm {

/// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  ///< a command that could not be done
inline constexpr int kExitUsage = 2;    ///< bad arguments

/// The first object ID useradd hands out; later ones count up from the
/// highest in use.
inline constexpr uint32_t kFirstObjectId = 0x01000001;

/// The --help text.
std::string_view Usage();

/// Runs `pelkadm <args>` (args without the program name). Normal output
/// goes to `out`, one-line errors starting "pelkadm: " to `err`.
int Run(const std::vector<std::string>& args, const netware::emu::EnvReader& env,
        std::ostream& out, std::ostream& err);

/// The volume the programs use: its root (PELKROOT, else drive Z:), the
/// mail folder in it, and its server folder.
struct Volume {
  std::filesystem::path root;
  std::filesystem::path mail;  ///< root/MAIL, in the case found on disk
  netware::emu::FileServer server;
};
/// nullopt (with `error` set) when the root cannot be resolved.
std::optional<Volume> FindVolume(const netware::emu::EnvReader& env, std::string& error);

/// A command's context: the parsed arguments and where its output goes.
struct Invocation {
  std::vector<std::string> args;  ///< after the command word
  const netware::emu::EnvReader& env;
  std::ostream& out;
  std::ostream& err;
  /// Writes "pelkadm: <message>" to err and returns kExitFailure.
  int Fail(const std::string& message) const;
};

int Init(const Invocation& call);
int UserAdd(const Invocation& call);
int UserDel(const Invocation& call);
int Users(const Invocation& call);
int Conns(const Invocation& call);
int Sems(const Invocation& call);
int Send(const Invocation& call);
int ServerName(const Invocation& call);
int WhoAmI(const Invocation& call);

/// The bindery of a volume, or a failure already reported (a damaged line
/// gives "pelkadm: bindery line 7 is damaged: <why>").
std::optional<netware::emu::Bindery> LoadCheckedBindery(const Volume& volume, const Invocation& call);

}  // namespace pelk::pelkadm
