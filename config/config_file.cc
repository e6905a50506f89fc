// MAILER.CFG on disk: finding it, the first-run copy of the site default,
// reading it over the values in memory, and writing it anew.

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "config/configuration.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "platform/dos/replacement_file.h"
#include "platform/dos/text_file.h"

namespace pelk::config {
namespace {

namespace fs = std::filesystem;

FileError ErrorFor(int code, std::string_view path) {
  return FileError{code, std::string(dos::ErrorText(code)), std::string(path)};
}

std::string ConfigPath(const Environment& env, const Configuration& config) {
  return ConfigurationFilePath(env, config.identity.object_id_text);
}

std::optional<FileError> ReadFile(Configuration& config, const std::string& path,
                                  const LoadHooks& hooks) {
  if (hooks.reading) hooks.reading();
  if (auto error = ReadConfigurationFile(config, path)) return error;
  if (FinishFileRead(config).set_broadcast_mode_3 && hooks.broadcast_mode_3) {
    hooks.broadcast_mode_3();
  }
  return std::nullopt;
}

// The host file a rewrite replaces: a symbolic link (an administrator's
// shared file, say) is followed so the link itself survives.
dos::Result<fs::path> TargetOf(const std::string& path) {
  dos::Result<fs::path> host = dos::ResolvePath(path);
  if (!host) return host;
  std::error_code ec;
  if (fs::is_symlink(*host, ec)) {
    fs::path target = fs::weakly_canonical(*host, ec);
    if (!ec) return target;
  }
  return host;
}

// The new file's lines, written through a descriptor of its own.
std::optional<FileError> WriteLines(const dos::ReplacementFile& file, const std::string& path,
                                    const std::vector<std::string>& lines) {
  const int fd = file.Duplicate();
  if (fd < 0) return ErrorFor(dos::DosErrorFromErrno(errno), path);
  dos::TextWriter writer = dos::TextWriter::FromFile(dos::File(fd, file.temporary()));
  for (const std::string& line : lines) {
    if (dos::Status s = writer.WriteLine(line); !s) return ErrorFor(s.error(), path);
  }
  if (dos::Status s = writer.Sync(); !s) return ErrorFor(s.error(), path);
  if (dos::Status s = writer.Close(); !s) return ErrorFor(s.error(), path);
  return std::nullopt;
}

}  // namespace

std::optional<FileError> ReadConfigurationFile(Configuration& config, std::string_view path) {
  dos::Result<dos::TextReader> reader = dos::TextReader::Open(path);
  if (!reader) return ErrorFor(reader.error(), path);
  while (std::optional<std::string> line = reader->ReadLine255()) {
    ApplyConfigurationLine(config, *line);
  }
  if (!reader->status()) return ErrorFor(reader->status().error(), path);
  return std::nullopt;
}

std::optional<FileError> SetConfigurationDefaults(Configuration& config, const Environment& env,
                                                  const UserIdentity& identity,
                                                  const std::vector<std::string>& args) {
  SetDefaultValues(config, identity, args, MailRoot(env));
  if (auto error = EnterVolume(env)) return error;
  config.notify = !dos::Exists(NotifyOffPath(config));
  return std::nullopt;
}

std::optional<FileError> EnterVolume(const Environment& env) {
  if (env.pelkroot) {
    if (dos::Status s = dos::ChangeDirectoryAsRoot(*env.pelkroot); !s) {
      return ErrorFor(s.error(), *env.pelkroot);
    }
  } else if (dos::Status s = dos::SetCurrentDrive('Z'); !s) {
    return ErrorFor(s.error(), "Z:");
  }
  return std::nullopt;
}

bool IsFirstRun(const Environment& env, const Configuration& config) {
  return !dos::Exists(ConfigPath(env, config));
}

bool CopySiteDefault(const Environment& env, const Configuration& config) {
  const std::string site = SiteDefaultPath(env);
  if (!dos::Exists(site)) return false;
  const std::string path = ConfigPath(env, config);
  if (dos::CopyFile(site, path)) return true;
  // A half-written copy would be read as the user's own file next time.
  (void)dos::Remove(path);
  return false;
}

std::optional<FileError> LoadConfiguration(Configuration& config, const Environment& env,
                                           const LoadHooks& hooks) {
  const std::string path = ConfigPath(env, config);
  config.mail_root = MailRoot(env);
  if (!dos::Exists(path)) {
    if (hooks.first_run_notice) hooks.first_run_notice();
    if (!dos::Exists(path)) CopySiteDefault(env, config);
  }
  if (dos::Exists(path)) {
    if (auto error = ReadFile(config, path, hooks)) return error;
  }
  DeriveModes(config);
  if (hooks.apply_screen_settings) hooks.apply_screen_settings();
  ForceIdentity(config);
  // Under the mail root, like every other path into the mail directory:
  // without it the path leaves the volume whenever the root is not the root
  // of its drive.
  const std::string directory = MailDirectory(config);
  if (dos::Status s = dos::ChangeDirectory(directory); !s) return ErrorFor(s.error(), directory);
  return std::nullopt;
}

std::optional<FileError> SaveConfiguration(const Configuration& config, const Environment& env,
                                           std::string_view today,
                                           const std::vector<std::string>& cleared_lines) {
  const std::string path = ConfigPath(env, config);
  dos::Result<fs::path> target = TargetOf(path);
  if (!target) return ErrorFor(target.error(), path);
  std::vector<std::string> kept = cleared_lines;
  if (dos::Result<std::vector<std::string>> old = dos::ReadAllLines(target->string())) {
    const std::vector<std::string> gateway = GatewayLines(*old);
    kept.insert(kept.end(), gateway.begin(), gateway.end());
  }
  // Written beside the old file and put in its place in one rename once on
  // disk, so a stop half-way never leaves a cut-off configuration.
  dos::ReplacementFile file;
  if (int error = file.Create(*target)) return ErrorFor(dos::DosErrorFromErrno(error), path);
  if (auto error = WriteLines(file, path, ConfigurationFileLines(config, today, kept))) return error;
  struct stat old {};
  const mode_t mode = ::stat(target->c_str(), &old) == 0 ? old.st_mode & 07777 : dos::DefaultFileMode();
  if (int error = file.Commit(mode)) {
    return ErrorFor(dos::DosErrorFromErrno(error, dos::ErrnoContext::kWriting), path);
  }
  return std::nullopt;
}

}  // namespace pelk::config
