// The new file made beside a target and renamed over it once complete.

#include "platform/dos/replacement_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/dos/files.h"

namespace pelk::dos {
namespace {

constexpr mode_t kPrivateMode = 0600;
constexpr int kNameTries = 16;

// "<target name>.~" and 12 random hex digits: nobody can make the name
// beforehand, and no reader of the folder takes it for one of its files.
std::string RandomSuffix() {
  unsigned char bytes[6] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // Without the kernel's randomness the exclusive creation still keeps
    // the file ours; the name is only harder to guess with it.
    const auto mix = static_cast<unsigned long long>(::getpid()) * 2654435761ull ^
                     static_cast<unsigned long long>(::time(nullptr));
    for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(mix >> (8 * i));
  }
  char text[2 * sizeof bytes + 3] = ".~";
  for (std::size_t i = 0; i < sizeof bytes; ++i) std::snprintf(text + 2 + 2 * i, 3, "%02x", bytes[i]);
  return text;
}

int SyncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  ::close(fd);
  return error;
}

}  // namespace

int ReplacementFile::Create(const std::filesystem::path& target) {
  Discard();
  target_ = target;
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    std::filesystem::path name = target;
    name += RandomSuffix();
    fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateMode);
    if (fd_ >= 0) {
      temporary_ = std::move(name);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

ReplacementFile::~ReplacementFile() { Discard(); }

int ReplacementFile::Duplicate() const { return ::fcntl(fd_, F_DUPFD_CLOEXEC, 0); }

bool ReplacementFile::StillOurs() const { return NamesOpenFile(temporary_, fd_); }

int ReplacementFile::Commit(mode_t mode) {
  if (fd_ < 0) return EBADF;
  if (::fchmod(fd_, mode) != 0 || (::fsync(fd_) != 0 && errno != EINVAL)) return errno;
  // Our descriptor keeps the inode alive, so a match is our own file.
  if (!StillOurs()) return EEXIST;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return errno;
  ::close(fd_);
  fd_ = -1;
  temporary_.clear();
  return SyncFolder(target_.parent_path());
}

void ReplacementFile::Discard() {
  if (fd_ < 0) return;
  // Only our own file goes: one somebody put under the name is theirs.
  if (StillOurs()) ::unlink(temporary_.c_str());
  ::close(fd_);
  fd_ = -1;
  temporary_.clear();
}

}  // namespace pelk::dos
