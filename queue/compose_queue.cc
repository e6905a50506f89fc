/*
 * Turns a compose file into queued jobs. It keeps a copy, extracts the recipients into a list file
 * and reads both files. It then queues one job for each non-empty list line and deletes the list
 * and the compose file, in that order. ComposeFileHasRecipients runs the same extraction only to
 * find a recipient, and deletes the list straight after reading it.
 */
#include "queue/compose_queue.h"

#include "platform/dos/files.h"
#include "platform/dos/text_file.h"
#include "queue/kept_copy.h"
#include "queue/recipients.h"

namespace pelk::queue {

dos::Status QueueComposeFile(const SendSettings& settings, const dos::DateTime& now,
                             const SendingNotice& notice) {
  const std::string compose_path = ComposeFilePath(settings);
  const std::string out_path = RecipientListPath(settings);
  // Checked before anything is written, so a missing compose file leaves no copy and no list
  // behind.
  if (!dos::Exists(compose_path)) return dos::Fail(dos::kFileNotFound);
  if (auto status = KeepOutgoingCopy(settings, now); !status) return status;
  if (auto status = ExtractRecipients(compose_path, out_path); !status) return status;

  auto compose = dos::ReadAllLines(compose_path);
  if (!compose) return compose.status();
  auto entries = dos::ReadAllLines(out_path);
  if (!entries) return entries.status();
  for (const std::string& entry : *entries) {
    // Blank lines in the list name no recipient and make no job.
    if (entry.empty()) continue;
    auto n = QueueJobFromLines(settings, entry, *compose, notice);
    if (!n) return n.status();
  }
  if (auto status = dos::Remove(out_path); !status) return status;
  // The compose file goes last, only after every job was queued and the list removed.
  return dos::Remove(compose_path);
}

dos::Result<bool> ComposeFileHasRecipients(const SendSettings& settings) {
  const std::string out_path = RecipientListPath(settings);
  if (auto status = ExtractRecipients(ComposeFilePath(settings), out_path); !status) return status;
  auto entries = dos::ReadAllLines(out_path);
  // The list is removed before the read result is checked, so it is deleted even when the read
  // failed; a failed removal is reported first.
  if (auto status = dos::Remove(out_path); !status) return status;
  if (!entries) return entries.status();
  for (const std::string& entry : *entries) {
    if (!entry.empty()) return true;
  }
  return false;
}

}  // namespace pelk::queue
