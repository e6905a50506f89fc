#include "tools/pelkadm/install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>

#include "platform/dos/files.h"

namespace pelk::pelkadm {

namespace fs = std::filesystem;

namespace {

// Every user starts with this HOST until a configuration names another, so
// mail to it must stay on the volume.
constexpr const char* kDefaultHost = "pelk.invalid";
constexpr mode_t kPublicFileMode = 0644;

std::string LocalHostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "";
  std::string host = name;
  for (char& ch : host) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return host;
}

// Creates `path` with `lines` (CR LF ends) unless something already has the
// name in any case (the programs find their files ignoring case, so an
// administrator's "ALIAS" is the alias file): such a file is never replaced,
// and a link planted there is never written through.
bool WriteNewFile(const fs::path& path, const std::vector<std::string>& lines, std::string& error) {
  if (dos::Exists(fs::absolute(path).string())) return true;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPublicFileMode);
  if (fd < 0) {
    if (errno == EEXIST) return true;
    error = "cannot create " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ok = ::fchmod(fd, kPublicFileMode) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok) error = "cannot write " + path.string();
  return ok;
}

bool LinkPrograms(const fs::path& bin_dir, const fs::path& program_dir, std::string& error) {
  for (const std::string& name : kInstalledPrograms) {
    fs::path target = bin_dir / name;
    if (!fs::exists(target)) continue;
    fs::path link = program_dir / name;
    std::error_code failure;
    if (fs::is_symlink(link, failure)) fs::remove(link, failure);
    if (fs::exists(link, failure)) continue;  // an administrator's own copy stays
    fs::create_symlink(fs::absolute(target), link, failure);
    if (failure) {
      error = "cannot link " + link.string() + ": " + failure.message();
      return false;
    }
  }
  return true;
}

// The help file is the site's to edit: a copy, made only while there is none.
bool CopyHelpFile(const fs::path& bin_dir, const fs::path& program_dir, std::string& error) {
  const fs::path source = bin_dir / kHelpFileName;
  std::error_code failure;
  if (!fs::is_regular_file(source, failure)) return true;
  std::ifstream in(source, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return WriteNewFile(program_dir / kHelpFileName, lines, error);
}

std::vector<std::string> HostLines() {
  std::vector<std::string> lines = {kDefaultHost};
  if (std::string host = LocalHostName(); !host.empty() && host != kDefaultHost) lines.push_back(host);
  return lines;
}

}  // namespace

std::vector<std::string> SiteDefaultLines(const std::string& timezone) {
  return {
      ";",
      ";   Site default configuration, copied to a user's MAILER.CFG on the",
      ";   first run. Written by pelkadm init for a Linux terminal.",
      ";",
      "Editor:    \\PELK\\dr",
      "Color:     AutoDetect if color monitor is present",
      "EGAMode:   No  (25 line display mode)",
      "Mailmode:  1   (Read mail as normal)",
      "Linemode:  2   (Header window displayed)",
      "Filter:    Yes (Extra header info is removed)",
      "Timezone:  " + (timezone.empty() ? std::string("UTC") : timezone),
      "Printer:   LPT1",
      "Update:    Yes (Auto update the screen when a new message arrives)",
      "Interval:  5 (How often to check for new mail)",
  };
}

std::string HostTimeZone() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char zone[16] = {};
  std::strftime(zone, sizeof zone, "%Z", &local);
  return zone[0] ? zone : "UTC";
}

fs::path OwnProgramFolder() {
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : self.parent_path();
}

bool InstallVolumeFiles(const Volume& volume, const fs::path& bin_dir, std::string& error) {
  const fs::path program_dir = volume.root / "PELK";
  return (bin_dir.empty() || LinkPrograms(bin_dir, program_dir, error)) &&
         (bin_dir.empty() || CopyHelpFile(bin_dir, program_dir, error)) &&
         WriteNewFile(program_dir / "default.cfg", SiteDefaultLines(HostTimeZone()), error) &&
         WriteNewFile(program_dir / "alias", {}, error) &&
         WriteNewFile(volume.server.folder() / "HOSTS", HostLines(), error);
}

}  // namespace pelk::pelkadm
