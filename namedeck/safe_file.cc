#include "namedeck/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

namespace pelk::namedeck {
namespace {

namespace fs = std::filesystem;

constexpr int kNameTries = 8;

std::string RandomSuffix() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device random;
  std::string suffix;
  for (int i = 0; i < 12; ++i) suffix += kHex[random() % 16];
  return suffix;
}

// The temporary file beside the target, made by us alone.
int CreateTemporary(const fs::path& target, fs::path& made) {
  for (int i = 0; i < kNameTries; ++i) {
    made = target.parent_path() / ("." + target.filename().string() + "." + RandomSuffix());
    int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The old file's mode when it is a plain file of ours to replace.
unsigned ModeFor(const fs::path& target, unsigned new_mode) {
  struct stat old;
  if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) return old.st_mode & 07777;
  return new_mode;
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

void SyncFolder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

dos::Status ReplaceFileContents(const fs::path& target, std::string_view bytes, unsigned new_mode) {
  fs::path temporary;
  int fd = CreateTemporary(target, temporary);
  if (fd < 0) return dos::Fail(dos::DosErrorFromErrno(errno));
  int error = ::fchmod(fd, ModeFor(target, new_mode)) == 0 ? 0 : errno;
  if (error == 0) error = WriteAll(fd, bytes);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return dos::Fail(dos::DosErrorFromErrno(error, dos::ErrnoContext::kWriting));
  }
  SyncFolder(target.parent_path());
  return dos::Status::Ok();
}

}  // namespace pelk::namedeck
