/*
 * Lists a mail directory for the delivery agent. NumberedFiles groups every entry whose base is a
 * job number, noting an envelope, a text and a lock in any case. CompleteJobs and LoneEnvelopes
 * filter those groups. JobLocked rechecks one lock by name, and ReadEnvelope reads an envelope as
 * a plain file.
 */
#include "queue/job_scan.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>

#include "queue/job_read.h"
#include "queue/job_number.h"

namespace pelk::queue {
namespace fs = std::filesystem;
namespace {

std::string Lower(std::string text) {
  for (char& ch : text) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return text;
}

struct Found {
  fs::path envelope, text;
  bool locked = false;
};

// Every numbered file of the directory, grouped by job number.
std::map<int16_t, Found> NumberedFiles(const fs::path& directory) {
  std::map<int16_t, Found> jobs;
  std::error_code ec;
  // An error stops the listing, so a directory that cannot be read gives no entries, and one that
  // fails midway gives those seen so far.
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The last dot splits base from extension, so "1.2.TXT" has base "1.2", which is no job
    // number.
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) continue;
    auto n = JobNumberFromName(std::string_view(name).substr(0, dot));
    if (!n) continue;
    const std::string extension = Lower(name.substr(dot + 1));
    // Any extension creates the entry, so "5.bak" alone yields a Found with nothing set, which
    // both filters skip.
    Found& found = jobs[*n];
    if (extension == "wrk") found.envelope = it->path();
    if (extension == "txt") found.text = it->path();
    if (extension == "lck") found.locked = true;
  }
  return jobs;
}

std::int64_t ModifiedNanoseconds(const fs::path& path) {
  struct stat info{};
  // A file that cannot be stat'ed counts as time 0 and sorts first.
  if (::stat(path.c_str(), &info) != 0) return 0;
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

}  // namespace

std::optional<int16_t> JobNumberFromName(std::string_view base) {
  // Six characters fit the longest number, "-32768".
  if (base.empty() || base.size() > 6) return std::nullopt;
  int16_t n = ParseSequenceNumber(base);
  // Printing the parsed number must give back the name. That rejects "007", "+5", "-0" and any
  // junk that ParseSequenceNumber turned into 0.
  if (JobNumberText(n) != base) return std::nullopt;
  return n;
}

std::vector<JobOnDisk> CompleteJobs(const fs::path& directory) {
  std::vector<std::pair<std::int64_t, JobOnDisk>> ready;
  for (const auto& [n, found] : NumberedFiles(directory)) {
    if (found.locked || found.envelope.empty() || found.text.empty()) continue;
    ready.push_back({ModifiedNanoseconds(found.envelope), {n, found.envelope, found.text}});
  }
  std::sort(ready.begin(), ready.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second.number < b.second.number;
  });
  std::vector<JobOnDisk> jobs;
  for (auto& [when, job] : ready) jobs.push_back(std::move(job));
  return jobs;
}

std::vector<JobOnDisk> LoneEnvelopes(const fs::path& directory) {
  std::vector<JobOnDisk> lone;
  for (const auto& [n, found] : NumberedFiles(directory)) {
    if (!found.locked && !found.envelope.empty() && found.text.empty()) {
      lone.push_back({n, found.envelope, {}});
    }
  }
  return lone;
}

bool JobLocked(const fs::path& directory, int16_t number) {
  const std::string base = JobNumberText(number);
  std::error_code ec;
  // Only these two spellings are checked, and an error while checking either counts as absent.
  return fs::exists(directory / (base + ".lck"), ec) || fs::exists(directory / (base + ".LCK"), ec);
}

dos::Result<Envelope> ReadEnvelope(const fs::path& envelope_path) {
  auto lines = ReadPlainFileLines(envelope_path);
  if (!lines) return lines.status();
  // Lines past the third are ignored.
  if (lines->size() < 3) return dos::Fail(dos::kBadFormat);
  return Envelope{(*lines)[0], (*lines)[1], (*lines)[2]};
}

}  // namespace pelk::queue
