/*
 * Works out one user's mail paths on the mail volume and moves into the mail directory for the
 * span of a scope. PathsFor picks the volume, the configured mail root or Z:, and the path methods
 * join names onto it. InMailDirectory enters the volume and the mail directory and returns to the
 * previous directory on destruction; SignatureFile resolves the signature name while inside it, so
 * a name without a folder is found in the mail directory.
 */
#include "broadcast/broadcast_paths.h"

#include "platform/dos/files.h"
#include "platform/dos/paths.h"

namespace pelk::broadcast {

namespace {

constexpr std::string_view kDefaultVolume = "Z:";
constexpr std::string_view kWorkingFileName = "$$JUNK$$.TXT";

}  // namespace

BroadcastIdentity IdentityFrom(const netware::ConnectionInformation& info) {
  // A failed query or an empty login name gives an empty identity.
  if (info.completion_code != 0 || info.login_name.empty()) return {};
  std::string_view id = info.object_id_text;
  while (!id.empty() && id.front() == '0') id.remove_prefix(1);
  return {info.login_name, std::string(id)};
}

std::string BroadcastPaths::Under(std::initializer_list<std::string_view> names) const {
  // A host volume keeps host separators, so the paths shown read as the
  // host names the files.
  const char separator = !volume.empty() && volume.front() == '/' ? '/' : '\\';
  std::string path = volume;
  // For example volume "Z:" with {"MAIL", "X"} gives "Z:\MAIL\X"; names are joined as given, so
  // the configuration file keeps its lower case.
  for (std::string_view name : names) (path += separator) += name;
  return path;
}

std::string BroadcastPaths::MailDirectory() const { return Under({"MAIL", mail_identifier}); }

std::string BroadcastPaths::ConfigurationFile() const {
  return Under({"mail", mail_identifier, "mailer.cfg"});
}

std::string BroadcastPaths::WorkingFile() const {
  return Under({"MAIL", mail_identifier, kWorkingFileName});
}

BroadcastPaths PathsFor(const config::Environment& env, std::string_view mail_identifier) {
  BroadcastPaths paths;
  paths.volume = env.pelkroot ? config::MailRoot(env) : std::string(kDefaultVolume);
  paths.mail_identifier = std::string(mail_identifier);
  return paths;
}

bool IsFile(std::string_view path) { return dos::Exists(path) && !dos::IsDirectory(path); }

InMailDirectory::InMailDirectory(const config::Environment& env, const BroadcastPaths& paths)
    : previous_(dos::GetCurrentDirectory()) {
  // A volume failure keeps its code and skips the directory change; status_ tells callers whether
  // they are inside.
  if (auto error = config::EnterVolume(env)) {
    status_ = dos::Status(error->code);
  } else {
    status_ = dos::ChangeDirectory(paths.MailDirectory());
  }
}

// The previous directory is restored even when entering failed, and the result of that change is
// ignored.
InMailDirectory::~InMailDirectory() { (void)dos::ChangeDirectory(previous_); }

std::filesystem::path SignatureFile(std::string_view signature, const config::Environment& env,
                                    const BroadcastPaths& paths) {
  // No signature, no way into the mail directory, or a name that is not a regular file each give
  // an empty path.
  if (signature.empty()) return {};
  InMailDirectory inside(env, paths);
  if (!inside.status()) return {};
  dos::Result<std::filesystem::path> host = dos::ResolvePath(signature);
  if (!host || !IsFile(host->string())) return {};
  return *host;
}

}  // namespace pelk::broadcast
