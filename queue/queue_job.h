#pragma once
// Writing one queue job: `<n>.lck` while it is written, the envelope
// `<n>.wrk` and the message `<n>.TXT`. The job is complete, and may be taken
// by the delivery agent, once the lock file is gone.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/result.h"
#include "queue/send_settings.h"

namespace pelk::queue {

/// Called with the job number as soon as it is known ("Sending message #").
using SendingNotice = std::function<void(int16_t n)>;

/// Creates one complete job for `entry` in the user's mail directory from
/// the compose file's lines already read; returns its number. The data of
/// both files is on disk before the lock file is removed. On failure the
/// job's files are removed again (the compose file is left for a retry).
dos::Result<int16_t> QueueJobFromLines(const SendSettings& settings, std::string_view entry,
                                       const std::vector<std::string>& compose,
                                       const SendingNotice& notice = {});

/// QueueJobFromLines on the compose file `<user>.NEW`.
dos::Result<int16_t> QueueJob(const SendSettings& settings, std::string_view entry,
                              const SendingNotice& notice = {});

}  // namespace pelk::queue
