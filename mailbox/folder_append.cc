/*
 * Appends one message file to a mail folder while holding the folder's lock file. AppendToFolder
 * reads the message first, takes the lock through TakeLock, then hands the text to AppendLocked
 * and releases the lock whatever the outcome. AppendLocked opens the folder without following
 * links and refuses anything that is not a plain file or that names the same file as a path in
 * options.refused. It adds the envelope line when the message lacks one, and removes a folder it
 * created itself if the write fails.
 */
#include "mailbox/folder_append.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "mailbox/lock_file.h"
#include "mailbox/mailbox_append.h"
#include "mailbox/mailbox_index.h"

namespace pelk::mail {

namespace {

// Reads the file to its end in 64 KiB blocks, retrying reads cut short by a signal; on failure it
// returns errno, and out may hold part of the file.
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

// Compares device and inode, so a refused path reached under another name still matches; refused
// paths whose identity is unknown never match.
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
  // O_EXCL makes created true only when this call made the file.
  int fd = ::open(folder.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  *created = fd >= 0;
  // An error other than EEXIST is returned as it is, with errno still set for the caller.
  if (fd >= 0 || errno != EEXIST) return fd;
  // O_NONBLOCK keeps the open from waiting on a FIFO; the fstat that follows refuses anything that
  // is not a plain file.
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
  std::string text = message;
  // A message of its own in the folder needs its envelope line.
  if (!text.starts_with("From ") && !options.envelope_line.empty()) {
    text.insert(0, options.envelope_line + "\r\n");
  }
  if (int error = AppendEntry(fd, text)) {
    ::close(fd);
    // Only a folder this call created is removed, so a folder that already existed keeps its
    // earlier messages.
    if (result.created) ::unlink(folder.c_str());
    return {FolderOutcome::kFailed, error, false};
  }
  // A failed close still counts as a failure, with close's errno reported.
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
    // wait_busy is asked once per failed try; while it returns true, the lock is tried again.
    if (options.wait_busy && options.wait_busy()) continue;
    // When the wait ends, a stale lock is taken by force; a lock someone still holds is reported
    // as it was found.
    return attempt == LockFile::Attempt::kStale ? lock.TryLock(true) : attempt;
  }
}

}  // namespace

FolderResult AppendToFolder(const std::filesystem::path& folder, const std::filesystem::path& lock,
                            const std::filesystem::path& message,
                            const FolderAppendOptions& options) {
  std::string text;
  // The message is read before the lock is taken, so the lock is held only for the append.
  if (int error = ReadWhole(message, &text)) return {FolderOutcome::kFailed, error, false};
  LockFile lock_file(lock);
  switch (TakeLock(lock_file, options)) {
    case LockFile::Attempt::kTaken:
      break;
    case LockFile::Attempt::kError:
      return {FolderOutcome::kFailed, lock_file.error(), false};
    case LockFile::Attempt::kHeld:
    case LockFile::Attempt::kStale:
      // A lock that is still held or stale after the wait is reported as busy, with no error code.
      return {FolderOutcome::kBusy, 0, false};
  }
  FolderResult result = AppendLocked(folder, text, options);
  lock_file.Unlock();
  return result;
}

}  // namespace pelk::mail
