// The open flags carry the safety: O_EXCL for a new file, O_NOFOLLOW
// always, O_NONBLOCK so that a pipe at the name cannot stop the mailer,
// and a check of the file type before anything is written.

#include "mail/reading/attachment_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "mail/mime/mime_message.h"

namespace pelk::mail {

namespace {

constexpr mode_t kOwnerOnly = 0600;

struct Opened {
  int fd = -1;
  bool created = false;
  int error = 0;
};

Opened OpenExisting(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {-1, false, errno};
  struct stat info;
  int error = 0;
  if (::fstat(fd, &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    error = EINVAL;
  } else if (::fcntl(fd, F_SETFL, 0) != 0 || ::ftruncate(fd, 0) != 0) {
    error = errno;
  }
  if (error != 0) {
    ::close(fd);
    return {-1, false, error};
  }
  return {fd, false, 0};
}

Opened Open(const std::filesystem::path& path, bool replace) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly);
  if (fd >= 0) return {fd, true, 0};
  if (errno != EEXIST || !replace) return {-1, false, errno};
  return OpenExisting(path);
}

}  // namespace

bool SomethingAt(const std::filesystem::path& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

int SaveAttachment(std::string_view raw, int number, const std::filesystem::path& path,
                   bool replace) {
  Opened file = Open(path, replace);
  if (file.fd < 0) return file.error;
  int result = mime::WriteAttachment(raw, number, file.fd);
  if (::close(file.fd) != 0 && result == 0) result = errno;
  if (result != 0 && file.created) ::unlink(path.c_str());
  return result;
}

}  // namespace pelk::mail
