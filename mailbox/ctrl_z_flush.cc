#include "mailbox/ctrl_z_flush.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/dos/replacement_file.h"

namespace pelk::mail {

namespace {

constexpr char kCtrlZ = 26;
constexpr char kCarriageReturn = 13;
constexpr std::size_t kBlock = 1 << 16;

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Copies `result->size` bytes from `in` to `out`, Ctrl-Z made CR; errno.
int CopyFlushed(int in, int out, FlushResult* result) {
  std::vector<char> block(kBlock);
  std::uint64_t left = result->size;
  while (left > 0) {
    ssize_t n = ::read(in, block.data(), static_cast<std::size_t>(std::min<std::uint64_t>(left, kBlock)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;  // shorter than it was a moment ago: not ours to write
    auto end = block.begin() + n;
    result->replaced += static_cast<std::uint64_t>(std::count(block.begin(), end, kCtrlZ));
    std::replace(block.begin(), end, kCtrlZ, kCarriageReturn);
    if (!WriteAll(out, block.data(), static_cast<std::size_t>(n))) return errno ? errno : EIO;
    left -= static_cast<std::uint64_t>(n);
  }
  return 0;
}

// The copy takes the mailbox's group and mode (the delivery agent may
// write through the group); failing the group it stays ours alone.
mode_t ModeFor(int out, const struct stat& st) {
  return ::fchown(out, static_cast<uid_t>(-1), st.st_gid) == 0 ? st.st_mode & 07777 : 0600;
}

}  // namespace

FlushResult FlushCtrlZ(const std::filesystem::path& mailbox) {
  FlushResult result;
  int in = ::open(mailbox.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) {
    result.error = errno;
    return result;
  }
  struct stat st {};
  if (::fstat(in, &st) != 0) result.error = errno;
  else if (!S_ISREG(st.st_mode)) result.error = EINVAL;
  if (result.error != 0) {
    ::close(in);
    return result;
  }
  result.size = static_cast<std::uint64_t>(st.st_size);
  // A copy nobody else can have made, put in the mailbox's place only while
  // it is still the copy made (dos::ReplacementFile).
  dos::ReplacementFile copy;
  result.error = copy.Create(mailbox);
  if (result.error == 0) result.error = CopyFlushed(in, copy.fd(), &result);
  ::close(in);
  if (result.error == 0) result.error = copy.Commit(ModeFor(copy.fd(), st));
  return result;
}

}  // namespace pelk::mail
