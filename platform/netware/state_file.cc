#include "platform/netware/state_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dos/files.h"
#include "platform/dos/lock_holder.h"
#include "platform/dos/own_file.h"

namespace pelk::netware::emu {
namespace {

constexpr mode_t kSharedMode = 0660;
constexpr mode_t kOwnMode = 0600;
constexpr auto kFirstPause = std::chrono::microseconds(100);
constexpr auto kLongestPause = std::chrono::microseconds(2000);
// How often the timer that ends a wait fires once the patience is over.
constexpr auto kWakeAgain = std::chrono::milliseconds(20);

std::chrono::milliseconds& Patience() {
  static std::chrono::milliseconds patience = std::chrono::seconds(5);
  return patience;
}

std::string& StuckLock() {
  thread_local std::string line;
  return line;
}

struct flock MakeRange(short type, off_t start, off_t length) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = start;
  range.l_len = length;
  range.l_pid = 0;  // must be 0 for open-file-description locks
  return range;
}

short TypeOf(StateFile::Kind kind) {
  return kind == StateFile::Kind::kShared ? F_RDLCK : F_WRLCK;
}

int Control(int fd, int command, struct flock* range) {
  int rc;
  do {
    rc = fcntl(fd, command, range);
  } while (rc < 0 && errno == EINTR);
  return rc;
}

enum class WaitEnd { kLocked, kGaveUp, kFailed };

// Sent to the waiting thread alone when its patience runs out; its handler
// does nothing but end the wait (no SA_RESTART).
int WakeSignal() { return SIGRTMIN + 4; }

void Wake(int) {}

bool InstallWake() {
  struct sigaction action {};
  action.sa_handler = Wake;
  sigemptyset(&action.sa_mask);
  return sigaction(WakeSignal(), &action, nullptr) == 0;
}

// Polling, where no timer can be had: slower to get a lock others keep
// taking, but as bounded.
WaitEnd PollForLock(int fd, struct flock& range, std::chrono::milliseconds patience) {
  const auto give_up = std::chrono::steady_clock::now() + patience;
  auto pause = kFirstPause;
  const struct flock wanted = range;
  while (std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, kLongestPause);
    range = wanted;
    if (Control(fd, F_OFD_SETLK, &range) == 0) return WaitEnd::kLocked;
    if (errno != EAGAIN && errno != EACCES) return WaitEnd::kFailed;
  }
  return WaitEnd::kGaveUp;
}

// Waits in the kernel, which hands the lock over the moment it is free, and
// lets a timer end the wait once the patience has run out. The timer keeps
// firing after that, so a signal that came just before the wait began (or
// another signal that cut it short) only makes the wait begin again.
WaitEnd WaitForLock(int fd, struct flock& range, std::chrono::milliseconds patience) {
  static const bool installed = InstallWake();
  struct sigevent event {};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = WakeSignal();
  event._sigev_un._tid = static_cast<pid_t>(::syscall(SYS_gettid));
  timer_t timer {};
  if (!installed || timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) {
    return PollForLock(fd, range, patience);
  }
  const auto give_up = std::chrono::steady_clock::now() + patience;
  auto spec = [](std::chrono::nanoseconds length) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(length);
    return timespec{static_cast<time_t>(seconds.count()), static_cast<long>((length - seconds).count())};
  };
  const struct itimerspec when {spec(kWakeAgain), spec(patience)};
  WaitEnd end = WaitEnd::kFailed;
  const struct flock wanted = range;
  if (timer_settime(timer, 0, &when, nullptr) == 0) {
    for (;;) {
      range = wanted;
      if (fcntl(fd, F_OFD_SETLKW, &range) == 0) {
        end = WaitEnd::kLocked;
        break;
      }
      if (errno != EINTR) break;
      if (std::chrono::steady_clock::now() >= give_up) {
        end = WaitEnd::kGaveUp;
        break;
      }
    }
  }
  const int error = errno;
  timer_delete(timer);
  errno = error;
  return end;
}

// A plain file with one name: a second name of another file, a FIFO or a
// device left under a state file's name is no state file.
bool PlainFile(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1;
}

}  // namespace

std::chrono::milliseconds SetLockPatience(std::chrono::milliseconds patience) {
  return std::exchange(Patience(), patience);
}

std::string TakeStuckLock() { return std::exchange(StuckLock(), std::string()); }

bool StuckLockPending() { return !StuckLock().empty(); }

StateFile& StateFile::operator=(StateFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.Release();
    path_ = std::move(other.path_);
  }
  return *this;
}

StateFile::~StateFile() {
  if (fd_ >= 0) close(fd_);
}

int StateFile::Release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

StateFile StateFile::Open(const std::filesystem::path& path, bool create) {
  // The server's folders are writable by every user of the volume: a link
  // one of them leaves under a state file's name must not make another
  // station (or the administrator) write through it into a file it points at.
  // O_NONBLOCK: a FIFO left under the name must not hold the open up.
  constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  if (create) {
    int fd = open(path.c_str(), kFlags | O_CREAT | O_EXCL, kSharedMode);
    if (fd >= 0) {
      // The umask must not take the group's access away: every station of
      // the volume's group shares these files.
      (void)fchmod(fd, kSharedMode);
      return StateFile(fd, path);
    }
    if (errno != EEXIST) return StateFile();
  }
  int fd = open(path.c_str(), kFlags);
  if (fd < 0) return StateFile();
  if (!PlainFile(fd)) {
    close(fd);
    errno = ELOOP;
    return StateFile();
  }
  return StateFile(fd, path);
}

std::optional<std::string> StateFile::ReadAll() const {
  // Read straight into the result, sized from the file: a full message
  // queue is read on every send.
  struct stat status {};
  if (fstat(fd_, &status) != 0) return std::nullopt;
  std::string data(static_cast<size_t>(status.st_size) + 4096, '\0');
  size_t done = 0;
  for (;;) {
    if (done == data.size()) data.resize(data.size() * 2);
    ssize_t got = pread(fd_, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  data.resize(done);
  return data;
}

bool StateFile::WriteAll(std::string_view data) const {
  return ftruncate(fd_, 0) == 0 && dos::WriteAllAt(fd_, data, 0);
}

bool StateFile::Rewrite(std::string_view data, Filler filler) const {
  struct stat status {};
  if (fstat(fd_, &status) != 0) return false;
  const off_t old_size = status.st_size;
  const off_t new_size = static_cast<off_t>(data.size());
  if (new_size >= old_size) return dos::WriteAllAt(fd_, data, 0);
  std::string padded(data);
  padded += filler(static_cast<size_t>(old_size - new_size));
  if (!dos::WriteAllAt(fd_, padded, 0)) return false;
  // Tidying only: the readers already take the padded content for `data`.
  (void)ftruncate(fd_, new_size);
  return true;
}

bool StateFile::Append(std::string_view data) const {
  struct stat status {};
  if (fstat(fd_, &status) != 0) return false;
  if (dos::WriteAllAt(fd_, data, status.st_size)) return true;
  // Leave no part of a record behind for readers to stumble on.
  (void)ftruncate(fd_, status.st_size);
  return false;
}

bool StateFile::Lock(Kind kind, off_t start, off_t length) const {
  struct flock range = MakeRange(TypeOf(kind), start, length);
  if (Control(fd_, F_OFD_SETLK, &range) == 0) return true;
  if (errno != EAGAIN && errno != EACCES) return false;
  range = MakeRange(TypeOf(kind), start, length);
  const WaitEnd end = WaitForLock(fd_, range, Patience());
  if (end == WaitEnd::kLocked) return true;
  if (end == WaitEnd::kFailed) return false;
  StuckLock() = dos::StuckLockLine(path_.string(), fd_, Patience());
  errno = EAGAIN;
  return false;
}

bool StateFile::TryLock(Kind kind, off_t start, off_t length) const {
  struct flock range = MakeRange(TypeOf(kind), start, length);
  return Control(fd_, F_OFD_SETLK, &range) == 0;
}

void StateFile::Unlock(off_t start, off_t length) const {
  struct flock range = MakeRange(F_UNLCK, start, length);
  (void)Control(fd_, F_OFD_SETLK, &range);
}

bool StateFile::IsLockedElsewhere(off_t at) const {
  struct flock range = MakeRange(F_WRLCK, at, 1);
  if (Control(fd_, F_OFD_GETLK, &range) != 0) return false;
  return range.l_type != F_UNLCK;
}

int StateFile::CountLockedElsewhere(off_t start, off_t count) const {
  // F_OFD_GETLK reports one conflicting lock, not necessarily the lowest,
  // so each lock found splits its range in two parts still to search: one
  // call per lock held plus one per part found empty.
  int held = 0;
  std::vector<std::pair<off_t, off_t>> ranges = {{start, start + count}};  // [begin, end)
  while (!ranges.empty()) {
    auto [begin, end] = ranges.back();
    ranges.pop_back();
    if (begin >= end) continue;
    struct flock range = MakeRange(F_WRLCK, begin, end - begin);
    if (Control(fd_, F_OFD_GETLK, &range) != 0 || range.l_type == F_UNLCK) continue;
    const off_t lock_begin = std::max(begin, range.l_start);
    const off_t lock_end = range.l_len == 0 ? end : std::min(end, range.l_start + range.l_len);
    if (lock_end <= lock_begin) continue;
    held += static_cast<int>(lock_end - lock_begin);
    ranges.emplace_back(begin, lock_begin);
    ranges.emplace_back(lock_end, end);
  }
  return held;
}

std::optional<TableLock> TableLock::Acquire(const std::filesystem::path& path) {
  StateFile file = StateFile::Open(path, /*create=*/true);
  if (!file.is_open() || !file.Lock(StateFile::Kind::kExclusive, 0, 0)) return std::nullopt;
  return TableLock(std::move(file));
}

std::optional<TableLock> TableLock::AcquireOwn(const std::filesystem::path& path, std::string& error) {
  dos::OwnFile own = dos::OpenOwnFile(path, kOwnMode);
  if (own.fd < 0) {
    error = "cannot open " + path.string() + ": " +
            (own.foreign.empty() ? std::strerror(own.error) : "it is " + own.foreign + ", not ours");
    return std::nullopt;
  }
  StateFile file(own.fd, path);
  if (!file.Lock(StateFile::Kind::kExclusive, 0, 0)) {
    error = TakeStuckLock();
    if (error.empty()) error = "cannot lock " + path.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  return TableLock(std::move(file));
}

}  // namespace pelk::netware::emu
