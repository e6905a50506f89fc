#include "mailbox/lock_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/files.h"

namespace pelk::mail {

namespace {
// A lock file that vanishes or is replaced between our calls sends us
// round again; this bounds the rounds so a pathological race cannot spin.
constexpr int kMaxRounds = 100;
constexpr mode_t kLockMode = 0660;
// Never follow a link at the lock path: taking over truncates the file, and
// a link planted as a lock file would make us truncate what it points to.
constexpr int kOpenFlags = O_RDWR | O_NOFOLLOW | O_CLOEXEC;

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}
}  // namespace

bool LockFile::Exists() const {
  struct stat st {};
  return ::lstat(path_.c_str(), &st) == 0;
}

bool LockFile::StillAtPath(int fd) const { return dos::NamesOpenFile(path_, fd); }

// A lock file is a plain file with one name. A hard link to some other file
// (or a pipe or device) at the lock path is refused like a symbolic link.
// No name at all is its holder having removed it meanwhile: the path check
// after flock sends us round again.
bool LockFile::PlainFile(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink <= 1;
}

LockFile::Attempt LockFile::TryLock(bool take_over_stale) {
  if (Held()) return Attempt::kTaken;
  error_ = 0;
  for (int round = 0; round < kMaxRounds; ++round) {
    int fd = ::open(path_.c_str(), kOpenFlags | O_CREAT | O_EXCL, kLockMode);
    if (fd >= 0) {
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);  // somebody took it over the instant it appeared
        return Attempt::kHeld;
      }
      if (!StillAtPath(fd)) {
        ::close(fd);
        continue;
      }
      fd_ = fd;
      WriteAll(fd_, kLockFileLine);
      return Attempt::kTaken;
    }
    if (errno != EEXIST) {
      error_ = errno;
      return Attempt::kError;
    }
    fd = ::open(path_.c_str(), kOpenFlags | O_NONBLOCK);
    if (fd < 0) {
      if (errno == ENOENT) continue;  // removed meanwhile: try to create it
      error_ = errno;  // ELOOP for a symbolic link: not ours, refused
      return Attempt::kError;
    }
    if (!PlainFile(fd)) {
      ::close(fd);
      error_ = ELOOP;
      return Attempt::kError;
    }
    Attempt attempt = TakeOver(fd, take_over_stale);
    if (attempt != Attempt::kError) return attempt;
  }
  return Attempt::kHeld;
}

// Returns kError to ask for another round (the file was replaced).
LockFile::Attempt LockFile::TakeOver(int fd, bool take_over_stale) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return Attempt::kHeld;
  }
  if (!StillAtPath(fd)) {
    ::close(fd);
    return Attempt::kError;
  }
  if (!take_over_stale) {
    ::close(fd);  // closing drops our flock: we only looked
    return Attempt::kStale;
  }
  if (::ftruncate(fd, 0) == 0) WriteAll(fd, kLockFileLine);
  fd_ = fd;
  return Attempt::kTaken;
}

void LockFile::Unlock() {
  if (!Held()) return;
  // Unlink while still holding it, so nobody can take over a file that is
  // about to go; whoever opened it meanwhile sees it is no longer at the
  // path and starts again.
  if (StillAtPath(fd_)) ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

}  // namespace pelk::mail
