#include "platform/netware/state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace pelk::netware::emu {
namespace {

constexpr mode_t kSharedMode = 0660;

struct flock MakeRange(short type, off_t start, off_t length) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = start;
  range.l_len = length;
  range.l_pid = 0;  // must be 0 for open-file-description locks
  return range;
}

short TypeOf(StateFile::Kind kind) {
  return kind == StateFile::Kind::kShared ? F_RDLCK : F_WRLCK;
}

int Control(int fd, int command, struct flock* range) {
  int rc;
  do {
    rc = fcntl(fd, command, range);
  } while (rc < 0 && errno == EINTR);
  return rc;
}

}  // namespace

StateFile& StateFile::operator=(StateFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

StateFile::~StateFile() {
  if (fd_ >= 0) close(fd_);
}

int StateFile::Release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

StateFile StateFile::Open(const std::filesystem::path& path, bool create) {
  // The server's folders are writable by every user of the volume: a link
  // one of them leaves under a state file's name must not make another
  // station (or the administrator) write through it into a file it points at.
  constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW;
  if (create) {
    int fd = open(path.c_str(), kFlags | O_CREAT | O_EXCL, kSharedMode);
    if (fd >= 0) {
      // The umask must not take the group's access away: every station of
      // the volume's group shares these files.
      (void)fchmod(fd, kSharedMode);
      return StateFile(fd);
    }
    if (errno != EEXIST) return StateFile();
  }
  return StateFile(open(path.c_str(), kFlags));
}

std::optional<std::string> StateFile::ReadAll() const {
  // Read straight into the result, sized from the file: a full message
  // queue is read on every send.
  struct stat status {};
  if (fstat(fd_, &status) != 0) return std::nullopt;
  std::string data(static_cast<size_t>(status.st_size) + 4096, '\0');
  size_t done = 0;
  for (;;) {
    if (done == data.size()) data.resize(data.size() * 2);
    ssize_t got = pread(fd_, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  data.resize(done);
  return data;
}

namespace {

bool WriteAt(int fd, std::string_view data, off_t start) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t put = pwrite(fd, data.data() + done, data.size() - done, start + static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

}  // namespace

bool StateFile::WriteAll(std::string_view data) const {
  return ftruncate(fd_, 0) == 0 && WriteAt(fd_, data, 0);
}

bool StateFile::Rewrite(std::string_view data, Filler filler) const {
  struct stat status {};
  if (fstat(fd_, &status) != 0) return false;
  const off_t old_size = status.st_size;
  const off_t new_size = static_cast<off_t>(data.size());
  if (new_size >= old_size) return WriteAt(fd_, data, 0);
  std::string padded(data);
  padded += filler(static_cast<size_t>(old_size - new_size));
  if (!WriteAt(fd_, padded, 0)) return false;
  // Tidying only: the readers already take the padded content for `data`.
  (void)ftruncate(fd_, new_size);
  return true;
}

bool StateFile::Append(std::string_view data) const {
  struct stat status {};
  if (fstat(fd_, &status) != 0) return false;
  if (WriteAt(fd_, data, status.st_size)) return true;
  // Leave no part of a record behind for readers to stumble on.
  (void)ftruncate(fd_, status.st_size);
  return false;
}

bool StateFile::Lock(Kind kind, off_t start, off_t length) const {
  struct flock range = MakeRange(TypeOf(kind), start, length);
  return Control(fd_, F_OFD_SETLKW, &range) == 0;
}

bool StateFile::TryLock(Kind kind, off_t start, off_t length) const {
  struct flock range = MakeRange(TypeOf(kind), start, length);
  return Control(fd_, F_OFD_SETLK, &range) == 0;
}

void StateFile::Unlock(off_t start, off_t length) const {
  struct flock range = MakeRange(F_UNLCK, start, length);
  (void)Control(fd_, F_OFD_SETLK, &range);
}

bool StateFile::IsLockedElsewhere(off_t at) const {
  struct flock range = MakeRange(F_WRLCK, at, 1);
  if (Control(fd_, F_OFD_GETLK, &range) != 0) return false;
  return range.l_type != F_UNLCK;
}

int StateFile::CountLockedElsewhere(off_t start, off_t count) const {
  // F_OFD_GETLK reports one conflicting lock, not necessarily the lowest,
  // so each lock found splits its range in two parts still to search: one
  // call per lock held plus one per part found empty.
  int held = 0;
  std::vector<std::pair<off_t, off_t>> ranges = {{start, start + count}};  // [begin, end)
  while (!ranges.empty()) {
    auto [begin, end] = ranges.back();
    ranges.pop_back();
    if (begin >= end) continue;
    struct flock range = MakeRange(F_WRLCK, begin, end - begin);
    if (Control(fd_, F_OFD_GETLK, &range) != 0 || range.l_type == F_UNLCK) continue;
    const off_t lock_begin = std::max(begin, range.l_start);
    const off_t lock_end = range.l_len == 0 ? end : std::min(end, range.l_start + range.l_len);
    if (lock_end <= lock_begin) continue;
    held += static_cast<int>(lock_end - lock_begin);
    ranges.emplace_back(begin, lock_begin);
    ranges.emplace_back(lock_end, end);
  }
  return held;
}

std::optional<TableLock> TableLock::Acquire(const std::filesystem::path& path) {
  StateFile file = StateFile::Open(path, /*create=*/true);
  if (!file.is_open() || !file.Lock(StateFile::Kind::kExclusive, 0, 0)) return std::nullopt;
  return TableLock(std::move(file));
}

}  // namespace pelk::netware::emu
