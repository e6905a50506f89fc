#include "mailbox/mailbox_append.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos/files.h"

namespace pelk::mail {

namespace {

constexpr char kCtrlZ = 26;
// How much of the file is read at a time while looking for the first line
// end; a mailbox's first line is its short envelope line.
constexpr std::size_t kChunk = 4096;

// Where appended bytes go, and what must come before them: a Ctrl-Z at the
// end would hide everything appended after it from the mailer's reader, so
// the entry is written over it; a last line without its end would swallow
// the envelope line, so it gets one. Nothing is changed yet, so a failed
// append can put the old end back exactly.
struct End {
  off_t at = 0;        // first Ctrl-Z of the tail, or the file size
  std::string prefix;  // "\r\n" when the last line has no end
};

bool FindEnd(int fd, off_t size, End& end) {
  end.at = size;
  char last = 0;
  while (end.at > 0) {
    if (::pread(fd, &last, 1, end.at - 1) != 1) return false;
    if (last != kCtrlZ) break;
    --end.at;
  }
  if (end.at > 0 && last != '\n') end.prefix = "\r\n";
  return true;
}

}  // namespace

bool UsesBareLf(int fd) {
  char buffer[kChunk];
  char before = 0;  // the byte before the current chunk
  for (off_t at = 0;;) {
    ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n <= 0) return false;
    const void* lf = std::memchr(buffer, '\n', static_cast<std::size_t>(n));
    if (lf != nullptr) {
      const std::size_t index = static_cast<std::size_t>(static_cast<const char*>(lf) - buffer);
      return (index == 0 ? before : buffer[index - 1]) != '\r';
    }
    before = buffer[n - 1];
    at += n;
  }
}

std::string WithBareLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t cr = text.find("\r\n", at);
    if (cr == std::string_view::npos) cr = text.size();
    out.append(text.substr(at, cr - at));
    if (cr == text.size()) break;
    out += '\n';
    at = cr + 2;
  }
  return out;
}

int AppendEntry(int fd, std::string_view entry, const AppendSteps& steps) {
  errno = 0;
  struct stat info {};
  if (::fstat(fd, &info) != 0) return errno;
  // Writing at an offset is safe: nobody else writes while the lock is held.
  const off_t original = info.st_size;
  End end;
  if (!FindEnd(fd, original, end)) return errno ? errno : EIO;
  std::string written = end.prefix + std::string(entry);
  if (UsesBareLf(fd)) written = WithBareLf(written);
  if (steps.before_write) {
    if (int error = steps.before_write(fd, end.at, written)) return error;
  }
  bool ok = dos::WriteAllAt(fd, written, end.at);
  const off_t new_size = end.at + static_cast<off_t>(written.size());
  ok = ok && (new_size >= original || ::ftruncate(fd, new_size) == 0) && ::fsync(fd) == 0;
  if (ok) {
    if (steps.after_sync) steps.after_sync();
    return 0;
  }
  const int error = errno ? errno : EIO;
  // The Ctrl-Z tail is put back over whatever part of the entry got out.
  (void)!::ftruncate(fd, end.at);
  (void)!dos::WriteAllAt(fd, std::string(static_cast<std::size_t>(original - end.at), kCtrlZ), end.at);
  return error;
}

}  // namespace pelk::mail
