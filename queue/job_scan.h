#pragma once
// Reading the queue from the other side: the complete jobs of a mail
// directory and their envelopes, for the delivery agent.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/result.h"

namespace pelk::queue {

/// One job found on disk, by host path.
struct JobOnDisk {
  int16_t number = 0;
  std::filesystem::path envelope;  ///< `<n>.wrk` in whatever case it has
  std::filesystem::path text;      ///< `<n>.TXT`
};

/// The jobs of a host directory whose envelope and text both exist (either
/// extension in any case) and that have no lock file: the jobs a delivery
/// agent may take. Names whose base is not a 16-bit job number are not
/// jobs. Oldest envelope first, then by number. An unreadable directory
/// gives no jobs.
std::vector<JobOnDisk> CompleteJobs(const std::filesystem::path& directory);

/// Envelopes whose text and lock file are both gone: what a delivery agent
/// that stopped between removing a job's two files leaves behind. No writer
/// ever has an envelope without one of the two, so these hold no message.
std::vector<JobOnDisk> LoneEnvelopes(const std::filesystem::path& directory);

/// True while `<n>.lck` exists in the directory, in the mailer's or
/// broadcast's spelling. A directory listing is not one instant, so the
/// agent asks again right before it takes a job: a job it saw with both
/// files and no lock file may have been started meanwhile, but then its
/// lock file is there until both files are complete.
bool JobLocked(const std::filesystem::path& directory, int16_t number);

/// The three envelope lines, as written by the mailer or broadcast.
struct Envelope {
  std::string host;       ///< line 1: destination host
  std::string sender;     ///< line 2: user@host of the sender
  std::string recipient;  ///< line 3: the recipient
};

/// Reads `<n>.wrk`. kBadFormat when it has fewer than three lines.
dos::Result<Envelope> ReadEnvelope(const std::filesystem::path& envelope_path);

/// A base name that is a job number: decimal, optional "-", within the
/// 16-bit range, written as JobNumberText writes it.
std::optional<int16_t> JobNumberFromName(std::string_view base);

}  // namespace pelk::queue
