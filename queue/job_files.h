#pragma once
// Where the files of the outgoing queue lie: every name below is relative to
// the user's mail directory and goes through the platform's case-insensitive
// path resolution, so the mailer's `<n>.wrk` and broadcast's `<n>.WRK` name
// the same file.

#include <cstdint>
#include <string>
#include <string_view>

namespace pelk::queue {

inline constexpr std::string_view kSequenceFileName = "SEQUENCE.SEQ";

/// The spelling of a job's extensions. The mailer writes lower-case lock and
/// envelope names, broadcast upper-case ones; the text is ".TXT" for both.
struct JobSpelling {
  std::string_view lock = "lck";
  std::string_view envelope = "wrk";
  std::string_view text = "TXT";
};
inline constexpr JobSpelling kMailerSpelling{"lck", "wrk", "TXT"};
inline constexpr JobSpelling kBroadcastSpelling{"LCK", "WRK", "TXT"};

/// `directory` + "\" + `name`, without doubling a separator that ends
/// `directory`. An empty directory gives `name` alone (the current one).
std::string JoinPath(std::string_view directory, std::string_view name);

/// "<n>.<extension>" in `directory`.
std::string JobFilePath(std::string_view directory, int16_t n, std::string_view extension);

/// USER cut to eight characters: the base name of the user's own files
/// (`<user>.NEW`, `<user>.out`, ...).
std::string UserFileBase(std::string_view user);

}  // namespace pelk::queue
