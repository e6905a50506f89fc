#include "platform/netware/file_server.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/dos/replacement_file.h"
#include "platform/netware/shell.h"

namespace pelk::netware::emu {
namespace {

constexpr char kBinderyFile[] = "BINDERY";
constexpr char kBinderyLock[] = "BINDERY.LCK";
constexpr char kServerFile[] = "SERVER";
constexpr const char* kSubFolders[] = {"CONNECT", "MESSAGES", "SEMAPHOR"};
// Group-shared and setgid: every user of the volume's group reaches the
// server's files, and new files keep that group. Sticky, so that no station
// can remove or rename over a file it does not own: the bindery and the
// server name are the administrator's.
constexpr mode_t kFolderMode = 03770;
// The bindery and the server name: every station reads them, only their
// owner (the administrator) writes them. A station that could rewrite the
// bindery could give another user's object ID, and so that user's incoming
// mail, to itself.
constexpr mode_t kSettingsMode = 0644;

// Adds the bits `add` (only ever the sticky bit) and takes away `remove`: a
// volume made before the sticky folders and owner-only settings were the
// rule gets them when it is made again.
void NarrowMode(const std::filesystem::path& path, mode_t add, mode_t remove) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0 || S_ISLNK(status.st_mode)) return;
  const mode_t mode = status.st_mode & 07777;
  const mode_t wanted = (mode | add) & ~remove;
  if (wanted != mode) (void)chmod(path.c_str(), wanted);
}

bool MakeFolder(const std::filesystem::path& path, std::string& error) {
  if (mkdir(path.c_str(), kFolderMode) == 0) {
    (void)chmod(path.c_str(), kFolderMode);  // past the umask
    return true;
  }
  if (errno == EEXIST && std::filesystem::is_directory(path)) {
    NarrowMode(path, S_ISVTX, 0);
    return true;
  }
  error = "cannot create " + path.string() + ": " + std::strerror(errno);
  return false;
}

std::optional<std::string> ReadFile(const std::filesystem::path& path, bool& missing) {
  std::ifstream in(path, std::ios::binary);
  missing = false;
  if (!in) {
    missing = !std::filesystem::exists(path);
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

// Writes `text` to a new file beside `path`, then renames it over `path`.
// The folder is the group's: the new file is made under a random name
// nobody can have made first, and only that file is ever renamed into the
// bindery's place.
bool ReplaceFile(const std::filesystem::path& path, const std::string& text, std::string& error) {
  dos::ReplacementFile file;
  int failure = file.Create(path);
  if (failure == 0) failure = StateFile(file.Duplicate()).WriteAll(text) ? 0 : errno;
  if (failure == 0) failure = file.Commit(kSettingsMode);
  if (failure == 0) return true;
  error = "cannot write " + path.string() + ": " + std::strerror(failure);
  return false;
}

}  // namespace

FileServer::FileServer(std::filesystem::path system_folder)
    : folder_(std::move(system_folder)),
      connections_(folder_),
      messages_(folder_),
      semaphores_(folder_) {}

bool FileServer::IsUp() const {
  std::error_code error;
  return std::filesystem::is_directory(folder_, error);
}

bool FileServer::Create(std::string& error) const {
  if (!MakeFolder(folder_, error)) return false;
  for (const char* sub : kSubFolders) {
    if (!MakeFolder(folder_ / sub, error)) return false;
  }
  for (const char* file : {kBinderyFile, kServerFile}) NarrowMode(folder_ / file, 0, S_IWGRP | S_IWOTH);
  return true;
}

std::optional<Bindery> FileServer::LoadBindery(std::string& error) const {
  bool missing = false;
  std::optional<std::string> text = ReadFile(folder_ / kBinderyFile, missing);
  if (missing) return Bindery{};
  if (!text) {
    error = "cannot read " + (folder_ / kBinderyFile).string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  return ParseBindery(*text);
}

std::optional<TableLock> FileServer::LockBindery(std::string& error) const {
  return TableLock::AcquireOwn(folder_ / kBinderyLock, error);
}

bool FileServer::StoreBindery(const std::vector<BinderyUser>& users, std::string& error) const {
  return ReplaceFile(folder_ / kBinderyFile, FormatBindery(users), error);
}

std::string FileServer::ServerName() const {
  bool missing = false;
  std::optional<std::string> text = ReadFile(folder_ / kServerFile, missing);
  if (text) {
    std::string name = text->substr(0, text->find_first_of("\r\n"));
    if (LoginNameProblem(name).empty()) return UpperAscii(name);
  }
  return HostServerName();
}

bool FileServer::StoreServerName(const std::string& name, std::string& error) const {
  return ReplaceFile(folder_ / kServerFile, UpperAscii(name) + "\n", error);
}

std::array<uint8_t, 7> FileServer::ClockBytes() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {static_cast<uint8_t>(local.tm_year), static_cast<uint8_t>(local.tm_mon + 1),
          static_cast<uint8_t>(local.tm_mday), static_cast<uint8_t>(local.tm_hour),
          static_cast<uint8_t>(local.tm_min), static_cast<uint8_t>(local.tm_sec),
          static_cast<uint8_t>(local.tm_wday)};
}

std::string HostServerName() {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') return "SERVER";
  return UpperAscii(std::string(host).substr(0, kMaxServerName));
}

}  // namespace pelk::netware::emu
