#pragma once
// Flush ctrl-Z: every Ctrl-Z byte of the mailbox file becomes a carriage
// return, so no reader stops before the real end of the mail. The mailbox
// is replaced by one rename of a synced copy: a stop at any moment leaves
// either the old file or the new one, never neither.

#include <cstdint>
#include <filesystem>

namespace pelk::mail {

struct FlushResult {
  int error = 0;              ///< errno of the failed step; 0 when done
  std::uint64_t size = 0;     ///< bytes copied: the mailbox's size when opened
  std::uint64_t replaced = 0; ///< Ctrl-Z bytes turned into carriage returns
};

/// Copies the mailbox at `mailbox` byte for byte into a new file of a
/// random name beside it (made exclusively, never through a link), every
/// Ctrl-Z (26) written as a carriage return (13); gives it the mailbox's
/// mode and group, syncs it and renames it over the mailbox, then syncs
/// the folder. The caller holds the mailbox lock. A mailbox that is a link
/// or not a plain file is refused (ELOOP, EINVAL); on any failure the
/// mailbox is left as it was and the copy removed.
FlushResult FlushCtrlZ(const std::filesystem::path& mailbox);

}  // namespace pelk::mail
