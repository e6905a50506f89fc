#include "queue/sequence_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "platform/dos/files.h"
#include "platform/dos/own_file.h"
#include "platform/dos/paths.h"
#include "queue/descriptor.h"
#include "queue/job_number.h"

namespace pelk::queue {
namespace {

namespace fs = std::filesystem;

// Senders hold the lock for a moment; one that holds it longer than this
// is stuck, and sending says so instead of hanging.
constexpr auto kLockPatience = std::chrono::seconds(10);
constexpr auto kLockPause = std::chrono::milliseconds(10);

int LockExclusive(int fd) {
  const auto give_up = std::chrono::steady_clock::now() + kLockPatience;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return errno;
    if (std::chrono::steady_clock::now() >= give_up) return EWOULDBLOCK;
    std::this_thread::sleep_for(kLockPause);
  }
  return 0;
}

// The number a sequence file holds, read without following a link: kept
// when a file that is not ours has to make way for one that is.
std::string NumberLeftIn(const fs::path& path) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return "";
  char buffer[16] = {};
  const ssize_t got = ::pread(file.get(), buffer, sizeof buffer - 1, 0);
  return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : "";
}

// The first line of the sequence file, read as a DOS text line.
dos::Result<std::string> ReadFirstLine(int fd) {
  std::string line;
  char buffer[512];
  ssize_t got = ::pread(fd, buffer, sizeof buffer, 0);
  if (got < 0) return dos::Fail(dos::kDiskRead);
  for (ssize_t i = 0; i < got; ++i) {
    char ch = buffer[i];
    if (ch == '\n' || ch == 26) break;
    line += ch;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return out;
}

// Names of the directory in lower case, to see which numbers are taken.
dos::Result<std::set<std::string>> FoldedNames(const fs::path& directory) {
  std::set<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    names.insert(Lower(it->path().filename().string()));
  }
  if (ec) return dos::Fail(dos::DosErrorFromErrno(ec.value()));
  return names;
}

bool NumberInUse(const std::set<std::string>& names, int16_t n) {
  const std::string base = JobNumberText(n) + ".";
  return names.count(base + "lck") || names.count(base + "wrk") || names.count(base + "txt");
}

// Creates `<n>.<lock>` exclusively: 0, EEXIST when it exists, or errno.
int CreateLockFile(const fs::path& directory, int16_t n, std::string_view extension) {
  fs::path path = directory / (JobNumberText(n) + "." + std::string(extension));
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  (void)::fchmod(fd, dos::DefaultFileMode());
  ::close(fd);
  return 0;
}

// Picks the first free number from `candidate` on and creates its lock file.
dos::Result<int16_t> ReserveFrom(const fs::path& directory, int16_t candidate,
                                 std::string_view extension) {
  auto names = FoldedNames(directory);
  if (!names) return names.status();
  for (int tries = 0; tries <= UINT16_MAX; ++tries, candidate = NextJobNumber(candidate)) {
    if (NumberInUse(*names, candidate)) continue;
    int err = CreateLockFile(directory, candidate, extension);
    if (err == 0) return candidate;
    if (err != EEXIST) return dos::Fail(dos::DosErrorFromErrno(err));
  }
  return dos::Fail(dos::kAccessDenied);
}

dos::Status WriteNumber(int fd, int16_t n) {
  // Written over the old number before the file is cut to length, so a
  // crash in between still leaves a whole first line, never an empty file.
  const std::string text = JobNumberText(n) + "\r\n";
  ssize_t put = ::pwrite(fd, text.data(), text.size(), 0);
  if (put != static_cast<ssize_t>(text.size())) return dos::Fail(dos::kDiskWrite);
  if (::ftruncate(fd, static_cast<off_t>(text.size())) != 0) return dos::Fail(dos::kDiskWrite);
  return dos::Status::Ok();
}

}  // namespace

dos::Result<int16_t> NextSequenceNumber(std::string_view directory, const JobSpelling& spelling) {
  auto host_directory = dos::ResolvePath(directory);
  if (!host_directory) return host_directory.status();
  auto sequence_path = dos::ResolvePath(JoinPath(directory, kSequenceFileName));
  if (!sequence_path) return sequence_path.status();
  // The counter is ours alone: what somebody else left under its name (a
  // link, a file of theirs they could hold locked) is replaced, never used.
  const std::string left = NumberLeftIn(*sequence_path);
  dos::OwnFile own = dos::OpenOwnFile(*sequence_path, dos::DefaultFileMode());
  Descriptor sequence(own.fd);
  if (sequence.get() < 0) return dos::Fail(dos::DosErrorFromErrno(own.error));
  if (int err = LockExclusive(sequence.get())) {
    return dos::Fail(err == EWOULDBLOCK ? dos::kLockViolation : dos::DosErrorFromErrno(err));
  }

  auto line = own.created ? dos::Result<std::string>(left.substr(0, left.find_first_of("\r\n\x1A")))
                          : ReadFirstLine(sequence.get());
  if (!line) return line.status();
  auto n = ReserveFrom(*host_directory, NextJobNumber(ParseSequenceNumber(*line)), spelling.lock);
  if (!n) return n;
  if (auto written = WriteNumber(sequence.get(), *n); !written) {
    std::error_code ignored;
    fs::remove(*host_directory / (JobNumberText(*n) + "." + std::string(spelling.lock)), ignored);
    return written;
  }
  return n;
}

}  // namespace pelk::queue
