#pragma once
// Appending one message to a file in the mailbox format (a mailbox or a
// folder) while its lock is held: in the file's own line ends, over a
// Ctrl-Z at its end, after a line end for a last line that has none, synced,
// and undone when a write fails. The delivery agent and Save msg both
// append this way.

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace pelk::mail {

/// True when the first line of the open file `fd` ends in LF without a CR
/// before it; false for CR LF, for an empty file and for one with no line
/// end at all. A read error counts as CR LF.
bool UsesBareLf(int fd);

/// `text` with every CR LF turned into LF; a CR elsewhere is kept.
std::string WithBareLf(std::string_view text);

/// What a caller that keeps a journal of its appends (the delivery agent)
/// is told while the lock is held: where the bytes go before the first is
/// written, and that they are on disk.
struct AppendSteps {
  /// `bytes` are about to be written at offset `at` of the file open as
  /// `fd`; a nonzero errno stops the append with nothing written.
  std::function<int(int fd, off_t at, std::string_view bytes)> before_write;
  /// The bytes are written and synced.
  std::function<void()> after_sync;
};

/// Appends `entry` (CR LF line ends) to the open file `fd` (read and
/// write), whose lock the caller holds: a Ctrl-Z tail is written over, a
/// last line without its end gets one, the lines take the file's own line
/// ends (LF alone when its first line ends so), and the data is synced. On
/// a failure the file's old end, Ctrl-Z tail included, is put back. 0 or
/// the errno of the failed step; the caller closes `fd`.
int AppendEntry(int fd, std::string_view entry, const AppendSteps& steps = {});

}  // namespace pelk::mail
