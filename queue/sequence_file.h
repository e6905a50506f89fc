#pragma once
// SEQUENCE.SEQ: the counter that numbers the jobs of one mail directory,
// shared by the mailer and broadcast.
//
// Two programs that send at the same moment must never get the same number,
// or the second job would overwrite the first. So the counter is read,
// advanced and written back under an exclusive flock of the sequence file
// (waited for at most ten seconds), which is the user's own (what somebody
// else left under its name is replaced, never used),
// and the number is only taken once `<n>.lck` has been created exclusively;
// a number whose lock, envelope or text file still exists (a job waiting for
// delivery after the counter wrapped or was reset) is passed over.

#include <cstdint>
#include <string_view>

#include "platform/dos/result.h"
#include "queue/job_files.h"

namespace pelk::queue {

/// Takes the next job number in `directory` (the user's mail directory, a
/// DOS or host path): reads SEQUENCE.SEQ (missing or not a number: 0),
/// advances it with the 16-bit wrap past every number already in use,
/// creates the empty `<n>.<spelling.lock>` exclusively, and leaves n in the
/// sequence file as one line. The caller owns the lock file from then on
/// and deletes it when the job is complete.
/// Errors: kPathNotFound for a missing directory, kAccessDenied when every
/// number is in use or a file cannot be created, kLockViolation when another
/// program keeps the sequence file locked, kDiskRead / kDiskWrite.
dos::Result<int16_t> NextSequenceNumber(std::string_view directory,
                                        const JobSpelling& spelling = kMailerSpelling);

}  // namespace pelk::queue
