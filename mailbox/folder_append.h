#pragma once
// Appending one message to a folder file (a mail file of the user's, such
// as NOTES.MSG) as Save msg does: under the folder's lock file, so that two
// mailers saving into one folder, or a mailer that has the folder open,
// never interleave their lines; in the folder's own line ends; synced.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace pelk::mail {

enum class FolderOutcome {
  kAppended,  ///< the message is in the folder, on disk
  kBusy,      ///< another program kept the folder's lock file
  kRefused,   ///< the folder is one of the refused files, or no plain file
  kFailed,    ///< a step failed (see error); the folder is as it was
};

struct FolderResult {
  FolderOutcome outcome = FolderOutcome::kFailed;
  int error = 0;         ///< errno for kFailed (ELOOP: a link at the name)
  bool created = false;  ///< the folder did not exist before
};

struct FolderAppendOptions {
  /// Put in front of a message that does not begin with a "From " line, so
  /// that it stays a message of its own in the folder.
  std::string envelope_line;
  /// Files the folder must not be (the extract file, the open mailbox):
  /// appending a file to itself would never end.
  std::vector<std::filesystem::path> refused;
  /// Runs between two looks at a lock file another program holds; returns
  /// false to give up. Empty: give up at once.
  std::function<bool()> wait_busy;
};

/// Appends the message in `message` (CR LF lines, as the extraction writes
/// them) to the folder at `folder` while holding the lock file at `lock`.
/// A folder that does not exist is created with mode 0600, exclusively and
/// never through a link; an existing one must be a plain file reached
/// without a link. The lines take the folder's line ends (LF when its
/// first line ends in LF alone, else CR LF); a Ctrl-Z at the folder's end
/// is written over and a last line without its end gets one. A failed
/// write is undone. A lock file nobody holds is taken over once
/// `wait_busy` gives up.
FolderResult AppendToFolder(const std::filesystem::path& folder, const std::filesystem::path& lock,
                            const std::filesystem::path& message,
                            const FolderAppendOptions& options);

}  // namespace pelk::mail
