// The UUCP lock file. It is written whole under a private name first and
// then linked to its public name, so nobody ever reads a half-written
// file, and link() fails rather than replacing a lock someone else made.

#include "platform/serial/uucp_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace pelk::serial {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = "LCK..";
constexpr mode_t kLockMode = 0644;  // others read the owner from it

std::string PidText(pid_t pid) {
  char text[16];
  std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
  return text;
}

// The owner named in a lock file; nullopt when it names none.
std::optional<pid_t> ReadOwner(const fs::path& lock) {
  const int fd = ::open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  char text[32] = {};
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  int pid = 0;
  if (n <= 0 || std::sscanf(text, "%d", &pid) != 1 || pid <= 0) return std::nullopt;
  return static_cast<pid_t>(pid);
}

bool Alive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

std::string RandomSuffix() {
  std::random_device device;
  char text[16];
  std::snprintf(text, sizeof text, "%08x", device());
  return text;
}

}  // namespace

fs::path DefaultLockDir() {
  for (const char* dir : {"/run/lock", "/var/lock"}) {
    if (::access(dir, W_OK | X_OK) == 0) return dir;
  }
  return {};
}

std::string LockFileName(const std::string& device_path) {
  std::error_code error;
  fs::path real = fs::canonical(device_path, error);
  if (error) real = device_path;
  std::string name = real.string();
  if (name.starts_with("/dev/")) {
    name.erase(0, 5);
    for (char& ch : name) {
      if (ch == '/') ch = '_';
    }
  } else {
    name = real.filename().string();
  }
  return std::string(kPrefix) + name;
}

UucpLock::Outcome UucpLock::Take(const fs::path& dir, const std::string& device_path) {
  Release();
  holder_.reset();
  fs::path candidate;
  if (dir.empty() || !WriteCandidate(dir, candidate)) return Outcome::kUnavailable;
  const fs::path lock = dir / LockFileName(device_path);
  Outcome outcome = Link(candidate, lock);
  if (outcome == Outcome::kHeld && !holder_) {
    // Only a file that names a dead owner is stale; one that names no
    // owner stays, as it may be another program's in a form we do not read.
  } else if (outcome == Outcome::kHeld && !Alive(*holder_)) {
    ::unlink(lock.c_str());
    holder_.reset();
    outcome = Link(candidate, lock);
  }
  ::unlink(candidate.c_str());
  if (outcome == Outcome::kTaken) path_ = lock;
  return outcome;
}

bool UucpLock::WriteCandidate(const fs::path& dir, fs::path& candidate) {
  candidate = dir / ("LTMP." + std::to_string(::getpid()) + "." + RandomSuffix());
  const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string text = PidText(::getpid());
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                       ::fchmod(fd, kLockMode) == 0;
  ::close(fd);
  if (!written) ::unlink(candidate.c_str());
  return written;
}

UucpLock::Outcome UucpLock::Link(const fs::path& candidate, const fs::path& lock) {
  if (::link(candidate.c_str(), lock.c_str()) == 0) return Outcome::kTaken;
  if (errno != EEXIST) return Outcome::kUnavailable;
  holder_ = ReadOwner(lock);
  return Outcome::kHeld;
}

void UucpLock::Release() {
  if (path_.empty()) return;
  if (ReadOwner(path_) == ::getpid()) ::unlink(path_.c_str());
  path_.clear();
}

}  // namespace pelk::serial
