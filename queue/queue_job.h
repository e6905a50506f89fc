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
#include "queue/job_files.h"
#include "queue/send_settings.h"

namespace pelk::queue {

/// Called with the job number as soon as it is known ("Sending message #").
using SendingNotice = std::function<void(int16_t n)>;

/// Which of a job's two files is written first: the mailer writes the
/// envelope first, broadcast the message.
enum class JobOrder { kEnvelopeFirst, kTextFirst };

/// The two files of one job, without line ends.
struct JobContent {
  std::vector<std::string> envelope;  ///< `<n>.wrk`: host, sender, recipient
  std::vector<std::string> text;      ///< `<n>.TXT`: the message
};

/// Writes one job into `directory`: takes its number (NextSequenceNumber,
/// which makes the lock file in `spelling`), tells `notice`, writes the two
/// files of `content(n)` in `order` under `spelling`'s names, each forced to
/// disk, and removes the lock file last. On failure the job's files are
/// removed again, so no half-written job blocks its number.
dos::Result<int16_t> WriteJob(std::string_view directory, const JobSpelling& spelling,
                              JobOrder order, const std::function<JobContent(int16_t n)>& content,
                              const SendingNotice& notice = {});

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
