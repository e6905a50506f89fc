#include "tools/deliver/mailbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "config/configuration.h"
#include "mailbox/lock_file.h"
#include "mailbox/mailbox_append.h"
#include "platform/dos/paths.h"
#include "queue/kept_copy.h"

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

// The mailbox opened for the locked work: never through a link (the mail
// directory belongs to its user, who could point a link at a file of
// somebody else's choosing), and only a plain file.
dos::Status OpenMailbox(const fs::path& mailbox, int& fd) {
  fd = ::open(mailbox.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0660);
  if (fd < 0) return dos::Fail(errno == ELOOP ? dos::kAccessDenied : dos::DosErrorFromErrno(errno));
  struct stat info{};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    fd = -1;
    return dos::Fail(dos::kAccessDenied);
  }
  return dos::Status::Ok();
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

dos::Status WithMailboxLocked(const fs::path& mail_directory, std::string_view login,
                              std::chrono::milliseconds patience,
                              const std::function<dos::Status(int fd)>& work) {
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
  int fd = -1;
  dos::Status status = OpenMailbox(MailboxPath(mail_directory, login), fd);
  if (status) {
    status = work(fd);
    if (::close(fd) != 0 && status) status = dos::Fail(dos::kDiskWrite);
  }
  lock.Unlock();
  return status;
}

dos::Status AppendToMailbox(const fs::path& mail_directory, std::string_view login,
                            std::string_view entry, std::chrono::milliseconds patience,
                            const mail::AppendSteps& steps) {
  return WithMailboxLocked(mail_directory, login, patience, [&](int fd) {
    const int error = mail::AppendEntry(fd, entry, steps);
    return error == 0 ? dos::Status::Ok()
                      : dos::Fail(dos::DosErrorFromErrno(error, dos::ErrnoContext::kWriting));
  });
}

}  // namespace pelk::deliver
