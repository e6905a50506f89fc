#include "mailbox/folder_append.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "mailbox/lock_file.h"
#include "mailbox/mailbox_index.h"

namespace pelk::mail {

namespace {

constexpr char kCtrlZ = 26;
// Enough of the folder's start to find its first line end.
constexpr std::size_t kLineEndLook = 1 << 16;

// Where the message goes and what must come before it, found before
// anything is written so that a failure can put the old end back.
struct FolderEnd {
  off_t size = 0;        // the folder's size
  off_t at = 0;          // its first trailing Ctrl-Z, or its size
  bool lf_only = false;  // its first line ends in LF alone
  std::string prefix;    // a line end when its last line has none
};

bool ReadFolderEnd(int fd, FolderEnd* end) {
  std::string head(kLineEndLook, '\0');
  ssize_t got = ::pread(fd, head.data(), head.size(), 0);
  if (got < 0) return false;
  head.resize(static_cast<std::size_t>(got));
  std::size_t lf = head.find('\n');
  end->lf_only = lf != std::string::npos && (lf == 0 || head[lf - 1] != '\r');
  end->at = end->size;
  char last = 0;
  while (end->at > 0) {
    if (::pread(fd, &last, 1, end->at - 1) != 1) return false;
    if (last != kCtrlZ) break;
    --end->at;
  }
  if (end->at > 0 && last != '\n') end->prefix = end->lf_only ? "\n" : "\r\n";
  return true;
}

bool WriteAllAt(int fd, std::string_view data, off_t at) {
  while (!data.empty()) {
    ssize_t n = ::pwrite(fd, data.data(), data.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
    at += n;
  }
  return true;
}

int ReadWhole(const std::filesystem::path& path, std::string* out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  char block[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      ::close(fd);
      return error;
    }
    if (n == 0) break;
    out->append(block, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return 0;
}

// The message as the folder gets it: an envelope line in front when it has
// none, LF line ends for an LF folder.
std::string FolderText(std::string message, const std::string& envelope, bool lf_only) {
  if (!message.starts_with("From ") && !envelope.empty()) message.insert(0, envelope + "\r\n");
  if (!lf_only) return message;
  std::string out;
  out.reserve(message.size());
  for (std::size_t i = 0; i < message.size(); ++i) {
    if (message[i] == '\r' && i + 1 < message.size() && message[i + 1] == '\n') continue;
    out += message[i];
  }
  return out;
}

bool IsRefused(int fd, const std::vector<std::filesystem::path>& refused) {
  const FileIdentity folder = IdentityOf(fd);
  for (const std::filesystem::path& path : refused) {
    FileIdentity other = IdentityOf(path);
    if (other.Known() && other.device == folder.device && other.inode == folder.inode) return true;
  }
  return false;
}

// Opens the folder for appending, made anew (mode 0600) when missing.
int OpenFolder(const std::filesystem::path& folder, bool* created) {
  int fd = ::open(folder.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  *created = fd >= 0;
  if (fd >= 0 || errno != EEXIST) return fd;
  return ::open(folder.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

FolderResult AppendLocked(const std::filesystem::path& folder, const std::string& message,
                          const FolderAppendOptions& options) {
  FolderResult result;
  int fd = OpenFolder(folder, &result.created);
  if (fd < 0) return {FolderOutcome::kFailed, errno, false};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || IsRefused(fd, options.refused)) {
    ::close(fd);
    return {FolderOutcome::kRefused, 0, false};
  }
  FolderEnd end;
  end.size = st.st_size;
  bool ok = ReadFolderEnd(fd, &end);
  const std::string written = end.prefix + FolderText(message, options.envelope_line, end.lf_only);
  ok = ok && WriteAllAt(fd, written, end.at);
  const off_t new_size = end.at + static_cast<off_t>(written.size());
  ok = ok && (new_size >= end.size || ::ftruncate(fd, new_size) == 0) && ::fsync(fd) == 0;
  if (!ok) {
    result.error = errno ? errno : EIO;
    // The old end, Ctrl-Z tail included, comes back over what got out.
    (void)!::ftruncate(fd, end.at);
    (void)!WriteAllAt(fd, std::string(static_cast<std::size_t>(end.size - end.at), kCtrlZ), end.at);
    ::close(fd);
    if (result.created) ::unlink(folder.c_str());
    result.outcome = FolderOutcome::kFailed;
    return result;
  }
  result.outcome = ::close(fd) == 0 ? FolderOutcome::kAppended : FolderOutcome::kFailed;
  if (result.outcome == FolderOutcome::kFailed) result.error = errno;
  return result;
}

// Takes the folder's lock file, waiting while `wait_busy` allows; a lock
// file nobody holds is taken over at the end of the wait.
LockFile::Attempt TakeLock(LockFile& lock, const FolderAppendOptions& options) {
  for (;;) {
    LockFile::Attempt attempt = lock.TryLock(false);
    if (attempt == LockFile::Attempt::kTaken || attempt == LockFile::Attempt::kError) return attempt;
    if (options.wait_busy && options.wait_busy()) continue;
    return attempt == LockFile::Attempt::kStale ? lock.TryLock(true) : attempt;
  }
}

}  // namespace

FolderResult AppendToFolder(const std::filesystem::path& folder, const std::filesystem::path& lock,
                            const std::filesystem::path& message,
                            const FolderAppendOptions& options) {
  std::string text;
  if (int error = ReadWhole(message, &text)) return {FolderOutcome::kFailed, error, false};
  LockFile lock_file(lock);
  switch (TakeLock(lock_file, options)) {
    case LockFile::Attempt::kTaken:
      break;
    case LockFile::Attempt::kError:
      return {FolderOutcome::kFailed, lock_file.error(), false};
    case LockFile::Attempt::kHeld:
    case LockFile::Attempt::kStale:
      return {FolderOutcome::kBusy, 0, false};
  }
  FolderResult result = AppendLocked(folder, text, options);
  lock_file.Unlock();
  return result;
}

}  // namespace pelk::mail
