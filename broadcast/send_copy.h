#pragma once
// SendBroadcastCopy: one queue job for one addressee of a broadcast,
// numbered from the SEQUENCE.SEQ the mailer's jobs share.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "broadcast/broadcast_message.h"
#include "platform/dos/clock.h"
#include "platform/dos/result.h"

namespace pelk::broadcast {

/// Where one broadcast's files are.
struct CopyFiles {
  std::string mail_directory;       ///< the user's mail directory: the jobs go there
  std::string message_file;         ///< as typed, or the working file
  std::filesystem::path signature;  ///< the signature file; empty for none
};

struct CopyOutcome {
  dos::Status status;
  std::string failed_path;  ///< the file a failure concerns
  int16_t job = 0;          ///< the job's number once written
};

/// A file to copy into a message: nullopt when no such file exists; its
/// lines, whole, when it does (an empty file gives one empty line: every
/// file copied gives at least one). A file that exists but cannot be read
/// is the error.
dos::Result<std::optional<std::vector<std::string>>> CopiedLines(std::string_view path);

/// Writes one job for the list line `addressee` (already trimmed; "@" and
/// the host are added when it holds none): `<n>.LCK`, then the message
/// `<n>.TXT`, then the envelope `<n>.WRK`, each on disk before the next, and
/// the lock file removed last, n taken from SEQUENCE.SEQ under its lock. A
/// missing message or signature file leaves its part out. On failure
/// nothing of the job is left behind.
CopyOutcome SendBroadcastCopy(const Letter& letter, const CopyFiles& files,
                              std::string_view addressee, const dos::DateTime& now);

}  // namespace pelk::broadcast
