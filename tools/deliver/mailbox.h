#pragma once
// Appending one message to a user's mailbox under the mailbox lock file,
// as the mailer expects it: the lock file `<USER>.LCK` held (flock) while
// the mailbox is opened, appended to and synced; the mailbox opened only
// once the lock is held, because the mailer replaces the file when it
// writes it back.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "mailbox/mailbox_append.h"
#include "platform/dos/clock.h"
#include "platform/dos/result.h"

namespace pelk::deliver {

/// "From " + sender + " " + the long date + " " + the 12-hour time: the
/// envelope line that starts a message in the mailbox. A sender holding
/// blanks is cut at the first one, since readers take its second word.
std::string EnvelopeLine(std::string_view sender, const dos::DateTime& now);

/// The bytes appended for one message: the envelope line, every line of the
/// message with "From " at the start of a line written as ">From ", and an
/// empty line; CR LF line ends.
std::string MailboxEntry(std::string_view sender, const std::vector<std::string>& lines,
                         const dos::DateTime& now);

/// The mailbox file and lock file of a user in their mail directory.
std::filesystem::path MailboxPath(const std::filesystem::path& mail_directory,
                                  std::string_view login);
std::filesystem::path MailboxLockPath(const std::filesystem::path& mail_directory,
                                      std::string_view login);

/// Appends `entry` to the user's mailbox under the lock, waiting up to
/// `patience` for a live holder (a lock file nobody holds is taken over).
/// `entry` has CR LF line ends; a mailbox whose lines end in LF gets LF.
/// The data is on disk before the lock is released. A failed write is
/// undone, so the mailbox never keeps half a message. kLockViolation when
/// the lock stayed busy; kAccessDenied when the mailbox or its lock file is
/// not a plain file (a link is never followed); else the error of the
/// failed step.
dos::Status AppendToMailbox(const std::filesystem::path& mail_directory, std::string_view login,
                            std::string_view entry,
                            std::chrono::milliseconds patience = std::chrono::seconds(60),
                            const mail::AppendSteps& steps = {});

/// Runs `work` on the user's mailbox under its lock (taken as
/// AppendToMailbox takes it): the mailbox open for reading and writing, a
/// plain file opened without following a link, created when missing.
/// Returns what `work` returns, or the error of taking the lock or opening.
dos::Status WithMailboxLocked(const std::filesystem::path& mail_directory, std::string_view login,
                              std::chrono::milliseconds patience,
                              const std::function<dos::Status(int fd)>& work);

}  // namespace pelk::deliver
