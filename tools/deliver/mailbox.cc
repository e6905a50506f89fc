#include "tools/deliver/mailbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "config/configuration.h"
#include "mailbox/lock_file.h"
#include "platform/dos/paths.h"
#include "queue/kept_copy.h"
#include "tools/deliver/mailbox_line_ends.h"

namespace pelk::deliver {
namespace fs = std::filesystem;
namespace {

constexpr auto kLockPause = std::chrono::milliseconds(20);

// The entry of `directory` named `name` in any case, or the name as given.
fs::path NoCase(const fs::path& directory, const std::string& name) {
  auto resolved = dos::ResolvePath((directory / name).string());
  return resolved ? *resolved : directory / name;
}

// A lock file is opened and truncated when it is taken over; one that is
// not a plain file (a planted link) is refused.
bool PlainOrMissing(const fs::path& path) {
  struct stat info{};
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
  return S_ISREG(info.st_mode);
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

// Where appended bytes go, and what must come before them: a Ctrl-Z at the
// end would hide everything appended after it from the mailer's reader, so
// the entry is written over it; a last line without its end would swallow
// the envelope line, so it gets one. Nothing is changed yet, so a failed
// append can put the old end back exactly.
struct End {
  off_t at = 0;         // first Ctrl-Z of the tail, or the file size
  std::string prefix;   // "\r\n" when the last line has no end
};

bool FindEnd(int fd, off_t size, End& end) {
  end.at = size;
  char last = 0;
  while (end.at > 0) {
    if (::pread(fd, &last, 1, end.at - 1) != 1) return false;
    if (last != 26) break;
    --end.at;
  }
  if (end.at > 0 && last != '\n') end.prefix = "\r\n";
  return true;
}

dos::Status AppendLocked(const fs::path& mailbox, std::string_view entry) {
  // The mail directory belongs to its user: a link planted as the mailbox
  // would have the agent append to a file of somebody else's choosing.
  int fd = ::open(mailbox.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0660);
  if (fd < 0) return dos::Fail(errno == ELOOP ? dos::kAccessDenied : dos::DosErrorFromErrno(errno));
  struct stat info{};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return dos::Fail(dos::kAccessDenied);
  }
  // Writing at an offset is safe: nobody else writes the mailbox while the
  // lock is held.
  const off_t original = info.st_size;
  End end;
  bool ok = FindEnd(fd, original, end);
  const std::string written = InMailboxLineEnds(fd, end.prefix + std::string(entry));
  ok = ok && WriteAllAt(fd, written, end.at);
  const off_t new_size = end.at + static_cast<off_t>(written.size());
  ok = ok && (new_size >= original || ::ftruncate(fd, new_size) == 0) && ::fsync(fd) == 0;
  if (!ok) {
    int err = errno;
    // The Ctrl-Z tail is put back over whatever part of the entry got out.
    (void)!::ftruncate(fd, end.at);
    (void)!WriteAllAt(fd, std::string(static_cast<std::size_t>(original - end.at), '\x1a'), end.at);
    ::close(fd);
    return dos::Fail(dos::DosErrorFromErrno(err, dos::ErrnoContext::kWriting));
  }
  return ::close(fd) == 0 ? dos::Status::Ok() : dos::Fail(dos::kDiskWrite);
}

}  // namespace

std::string EnvelopeLine(std::string_view sender, const dos::DateTime& now) {
  sender = sender.substr(0, sender.find(' '));
  if (sender.empty()) sender = "unknown";
  return "From " + std::string(sender) + " " +
         config::LongDateText(now.year, now.month, now.day, now.weekday) + " " +
         queue::TwelveHourTimeText(now);
}

std::string MailboxEntry(std::string_view sender, const std::vector<std::string>& lines,
                         const dos::DateTime& now) {
  std::string bytes = EnvelopeLine(sender, now) + "\r\n";
  for (const std::string& line : lines) {
    if (line.starts_with("From ")) bytes += '>';
    bytes += line;
    bytes += "\r\n";
  }
  return bytes + "\r\n";
}

fs::path MailboxPath(const fs::path& mail_directory, std::string_view login) {
  return NoCase(mail_directory, config::MailboxNameFor(login));
}

fs::path MailboxLockPath(const fs::path& mail_directory, std::string_view login) {
  return NoCase(mail_directory, std::string(login.substr(0, 8)) + ".LCK");
}

dos::Status AppendToMailbox(const fs::path& mail_directory, std::string_view login,
                            std::string_view entry, std::chrono::milliseconds patience) {
  const fs::path lock_path = MailboxLockPath(mail_directory, login);
  if (!PlainOrMissing(lock_path)) return dos::Fail(dos::kAccessDenied);
  mail::LockFile lock(lock_path);
  const auto give_up = std::chrono::steady_clock::now() + patience;
  for (;;) {
    auto attempt = lock.TryLock(/*take_over_stale=*/true);
    if (attempt == mail::LockFile::Attempt::kTaken) break;
    if (attempt == mail::LockFile::Attempt::kError) {
      return dos::Fail(dos::DosErrorFromErrno(lock.error()));
    }
    if (std::chrono::steady_clock::now() >= give_up) return dos::Fail(dos::kLockViolation);
    std::this_thread::sleep_for(kLockPause);
  }
  // Resolved only now: the mailer may have replaced the file meanwhile.
  dos::Status status = AppendLocked(MailboxPath(mail_directory, login), entry);
  lock.Unlock();
  return status;
}

}  // namespace pelk::deliver
