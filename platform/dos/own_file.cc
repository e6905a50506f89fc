// Opening a fixed-name file of the process's own user, replacing whatever
// somebody else left under the name.

#include "platform/dos/own_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pelk::dos {
namespace {

constexpr mode_t kPrivateMode = 0600;
// The name can be made again by somebody else between our removal and our
// creation; a few rounds settle an honest race.
constexpr int kRounds = 5;

std::string Describe(const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return "a symbolic link";
  if (!S_ISREG(info.st_mode)) return "something that is not a plain file";
  if (info.st_nlink > 1) return "a second name of another file";
  return "a file of uid " + std::to_string(info.st_uid);
}

bool Ours(const struct stat& info) {
  return S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == ::geteuid();
}

}  // namespace

OwnFile OpenOwnFile(const std::filesystem::path& path, mode_t mode) {
  OwnFile result;
  for (int round = 0; round < kRounds; ++round) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateMode);
    if (fd >= 0) {
      (void)::fchmod(fd, mode);
      result.fd = fd;
      result.created = true;
      return result;  // with what was removed to make room, if anything
    }
    if (errno != EEXIST) return {-1, errno, result.foreign, false};
    // O_NONBLOCK: a FIFO left under the name must not hold us up.
    fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    const bool examined = fd >= 0 ? ::fstat(fd, &info) == 0 : ::lstat(path.c_str(), &info) == 0;
    if (fd >= 0 && examined && Ours(info)) {
      (void)::fcntl(fd, F_SETFL, 0);
      (void)::fchmod(fd, mode);
      return {fd, 0, "", false};
    }
    if (fd >= 0) ::close(fd);
    if (!examined) {
      if (errno == ENOENT) continue;  // gone meanwhile: make it
      return {-1, errno, "", false};
    }
    result.foreign = Describe(info);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
      result.error = errno == EACCES ? EPERM : errno;
      return result;
    }
  }
  result.error = EEXIST;
  return result;
}

}  // namespace pelk::dos
