#include "mailbox/out_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pelk::mail {

namespace {
constexpr std::size_t kBufferSize = 1 << 20;
constexpr std::size_t kCopyPiece = std::size_t{16} << 20;
}  // namespace

OutFile::~OutFile() {
  if (fd_ >= 0) ::close(fd_);
}

int OutFile::Create(const std::filesystem::path& path, unsigned mode) {
  // On a shared volume the mail directory is writable by the group, so
  // whatever stands at the name may be another user's: a link to one of our
  // files, or a file they can read. Remove it and make our own, never
  // following a link; a name we may not free stays an error.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    error_ = errno;
    return error_;
  }
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  error_ = fd_ < 0 ? errno : 0;
  size_ = 0;
  used_ = 0;
  buf_.resize(kBufferSize);
  return error_;
}

int OutFile::Attach(int fd) {
  fd_ = fd;
  error_ = fd_ < 0 ? errno : 0;
  size_ = 0;
  used_ = 0;
  buf_.resize(kBufferSize);
  return error_;
}

void OutFile::Flush() {
  WriteOut(buf_.data(), used_);
  used_ = 0;
}

void OutFile::WriteOut(const char* data, std::size_t left) {
  while (left > 0 && error_ == 0 && fd_ >= 0) {
    ssize_t n = ::write(fd_, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : EIO;
      break;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}

void OutFile::Write(std::string_view data) {
  // An empty view may carry a null pointer, which memcpy must never get
  // (the line end of a file's last line, say).
  if (data.empty()) return;
  size_ += static_cast<long long>(data.size());
  if (used_ + data.size() > buf_.size()) {
    Flush();
    if (data.size() >= buf_.size() / 4) {  // a large piece goes out as it is
      WriteOut(data.data(), data.size());
      return;
    }
  }
  std::memcpy(buf_.data() + used_, data.data(), data.size());
  used_ += data.size();
}

int OutFile::CopyFrom(int fd, int64_t offset) {
  Flush();
  off_t from = offset;
  // Inside the kernel, without a pass through this process, where the two
  // files allow it.
  while (error_ == 0 && fd_ >= 0) {
    ssize_t n = ::copy_file_range(fd, &from, fd_, nullptr, kCopyPiece, 0);
    if (n > 0) {
      // The disk starts on each piece while the next is copied, so the
      // sync that ends the write-back waits for the last piece alone.
      ::sync_file_range(fd_, size_, n, SYNC_FILE_RANGE_WRITE);
      size_ += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The end, or no copy between these files (another file system, an old
    // kernel, a file system that declines): the buffer takes whatever is
    // left, so an early 0 loses nothing.
    break;
  }
  while (error_ == 0 && fd_ >= 0) {
    ssize_t n = ::pread(fd, buf_.data(), buf_.size(), from);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    from += n;
    size_ += n;
    WriteOut(buf_.data(), static_cast<std::size_t>(n));
  }
  return 0;
}

int OutFile::Close(bool sync) {
  if (fd_ < 0) return error_;
  Flush();
  if (sync && error_ == 0 && ::fsync(fd_) != 0) error_ = errno;
  if (::close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  return error_;
}

int SyncDirectory(const std::filesystem::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return error;
}

}  // namespace pelk::mail
