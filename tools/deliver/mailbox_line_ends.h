#pragma once
// The line ends of a mailbox. A mailbox keeps its own: one whose lines end
// in LF alone (a Linux mailbox) gets LF-only entries, any other one CR LF,
// the DOS form the mailer writes; so does a new or empty mailbox, which is
// the mailer's own file.

#include <sys/types.h>

#include <string>
#include <string_view>

namespace pelk::deliver {

/// True when the first line of the open file `fd` ends in LF without a CR
/// before it; false for CR LF, for an empty file and for one with no line
/// end at all. A read error counts as CR LF.
bool MailboxUsesBareLf(int fd);

/// `text` with every CR LF turned into LF; a CR elsewhere is kept.
std::string WithBareLf(std::string_view text);

/// `entry` (CR LF line ends) as it goes into the mailbox open at `fd`.
std::string InMailboxLineEnds(int fd, std::string_view entry);

}  // namespace pelk::deliver
