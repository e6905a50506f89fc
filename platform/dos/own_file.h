#pragma once
// A file at a fixed name that belongs to the user of this process alone: a
// lock file only this user's programs take (the delivery agent's, the
// bindery's), or a counter only they write (a mail directory's sequence
// file). In a folder others may write in, whatever they left under the name
// (a link, a second name of another file, a file of their own they could
// hold a lock on for ever) is never opened: it is removed and the file made
// anew, exclusively and never through a link.

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace pelk::dos {

struct OwnFile {
  int fd = -1;       ///< open for reading and writing, close-on-exec; -1 on failure
  int error = 0;     ///< errno when fd is -1 (EPERM: a name of somebody else's
                     ///< that could not be removed)
  /// What stood under the name when it was not ours (removed to make
  /// room, or, with fd -1, in the way): "a file of uid 1001", "a symbolic
  /// link", ...
  std::string foreign;
  bool created = false;  ///< the file was made by this call
};

/// Opens the file of ours at `path`, making it when missing (0600, then
/// `mode` by descriptor). A file we own with one name gets `mode` too, so a
/// file made before this rule loses what the group had.
OwnFile OpenOwnFile(const std::filesystem::path& path, mode_t mode);

}  // namespace pelk::dos
