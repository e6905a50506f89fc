#pragma once
// Writing the mailbox back: deleted messages left out, the old status
// lines of every header dropped (a body is copied as it is), "Status: Read"
// put into the messages marked read, and mail
// that arrived after the index was built carried over unchanged. The new
// file replaces the old one with a single rename once it is on disk, so a
// stop at any moment leaves either the old mailbox or the new one.

#include <filesystem>
#include <functional>
#include <string>

#include "mailbox/mailbox_index.h"

namespace pelk::mail {

inline constexpr std::string_view kStatusReadLine = "Status: Read";

struct RewriteOptions {
  /// Put in front when the first kept line is no "From " line:
  /// "From " + USER + "@" + HOST + " " + date text + " " + time text.
  std::string envelope_line;
  /// Runs once per entry (the mailer refreshes its clock).
  std::function<void()> on_entry;
};

enum class RewriteOutcome {
  kNothing,   ///< no entries, or no mailbox file: nothing written
  kReplaced,  ///< the mailbox was replaced by the rewritten file
  kRemoved,   ///< the result was shorter than 3 bytes: no mailbox file left
  kStale,     ///< the file is not the one indexed (it was replaced or it
              ///< shrank): left alone, marks not applied
};

struct RewriteResult {
  RewriteOutcome outcome = RewriteOutcome::kNothing;
  int error = 0;  ///< errno of a failed create, read, write, sync or rename
  /// Whether `error` came from putting the new file on disk (writing,
  /// syncing, closing, renaming it) rather than from opening or reading: a
  /// full disk is a write error there.
  bool writing = false;
};

/// Rewrites `mailbox` by `index` through a new file beside it
/// (dos::ReplacementFile: a random name, made exclusively). The caller holds
/// the mailbox lock.
RewriteResult RewriteMailbox(const std::filesystem::path& mailbox, const MessageIndex& index,
                             const RewriteOptions& options);

}  // namespace pelk::mail
