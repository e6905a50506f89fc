#pragma once
// Sending a confirmed compose file: the kept copy, the recipient list, one
// job per recipient, and the clean-up.

#include "platform/dos/clock.h"
#include "platform/dos/result.h"
#include "queue/queue_job.h"
#include "queue/send_settings.h"

namespace pelk::queue {

/// KeepOutgoingCopy, ExtractRecipients into `<user>.out`, QueueJob for every
/// entry of it that is not empty (in file order, each with its own number
/// and Message-ID), then `<user>.out` and `<user>.NEW` are deleted. Stops at
/// the first failure and returns it, leaving the compose file in place.
/// A missing compose file is such a failure (kFileNotFound).
dos::Status QueueComposeFile(const SendSettings& settings, const dos::DateTime& now,
                             const SendingNotice& notice = {});

/// True when the compose file names at least one recipient, so that sending
/// it makes a job. A user can delete the To: lines in the editor; sending
/// such a file would delete it and queue nothing.
dos::Result<bool> ComposeFileHasRecipients(const SendSettings& settings);

}  // namespace pelk::queue
