#pragma once
// The mailbox lock file `<USER>.LCK`, held rather than merely present: its
// creator keeps it open with an exclusive flock until it removes it. So a
// lock file nobody holds is a crashed program's and may be taken over,
// while a live holder (a long delivery, say) is never robbed.
//
// Protocol, shared with the delivery agent:
//   - create the file with O_CREAT|O_EXCL, flock(LOCK_EX) it, and check it
//     is still the file at the path (else start again);
//   - or, when a file exists that no process holds, open it, flock it,
//     check the path still names it, and truncate it: that is a takeover;
//   - work; then unlink the file while still holding it, and close it.

#include <filesystem>
#include <string_view>

namespace pelk::mail {

inline constexpr std::string_view kLockFileLine = "This file is locked by PELK.\r\n";

class LockFile {
 public:
  enum class Attempt {
    kTaken,  ///< this object now holds the lock
    kHeld,   ///< a live process holds it
    kStale,  ///< a lock file exists that nobody holds (not taken over)
    kError,  ///< the file could not be created or opened, or is not a plain
             ///< file of its own (a link: ELOOP); see error()
  };

  explicit LockFile(std::filesystem::path path) : path_(std::move(path)) {}
  ~LockFile() { Unlock(); }
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  /// One attempt, never waiting. A stale lock file is taken over only when
  /// `take_over_stale` is set.
  Attempt TryLock(bool take_over_stale);
  /// Removes the lock file when, and only when, this object holds it.
  void Unlock();

  bool Held() const { return fd_ >= 0; }
  /// True when a lock file exists at the path (held or not).
  bool Exists() const;
  int error() const { return error_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  Attempt TakeOver(int fd, bool take_over_stale);
  bool StillAtPath(int fd) const;
  static bool PlainFile(int fd);

  std::filesystem::path path_;
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace pelk::mail
