// MAILER.CFG on disk: finding it, the first-run copy of the site default,
// reading it over the values in memory, and writing it anew.

#include <fcntl.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "config/configuration.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"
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

// The temporary file is made exclusively, so a link planted under its name
// (MAILER.CFG may live in a shared folder) is never written through.
dos::Result<dos::TextWriter> CreateExclusive(const fs::path& file) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return dos::TextWriter::FromFile(dos::File(fd, file));
    if (errno != EEXIST) return dos::Fail(dos::DosErrorFromErrno(errno));
    // Left by a save that was stopped half-way.
    std::error_code ec;
    fs::remove(file, ec);
  }
  return dos::Fail(dos::kAccessDenied);
}

std::optional<FileError> WriteLines(const fs::path& file, const std::vector<std::string>& lines) {
  const std::string text = file.string();
  dos::Result<dos::TextWriter> writer = CreateExclusive(file);
  if (!writer) return ErrorFor(writer.error(), text);
  for (const std::string& line : lines) {
    if (dos::Status s = writer->WriteLine(line); !s) return ErrorFor(s.error(), text);
  }
  if (dos::Status s = writer->Sync(); !s) return ErrorFor(s.error(), text);
  if (dos::Status s = writer->Close(); !s) return ErrorFor(s.error(), text);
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
  fs::path temporary = *target;
  temporary += ".$$$";
  if (auto error = WriteLines(temporary, ConfigurationFileLines(config, today, kept))) {
    (void)dos::Remove(temporary.string());
    return error;
  }
  std::error_code ec;
  const fs::file_status old_status = fs::status(*target, ec);
  if (!ec && fs::exists(old_status)) fs::permissions(temporary, old_status.permissions(), ec);
  if (dos::Status s = dos::Replace(temporary.string(), target->string()); !s) {
    (void)dos::Remove(temporary.string());
    return ErrorFor(s.error(), path);
  }
  return std::nullopt;
}

}  // namespace pelk::config
