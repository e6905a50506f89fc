#pragma once
// The server's state files and the locks that make them safe to share.
//
// Every lock is an open-file-description lock (F_OFD_SETLK): it belongs to
// one open of the file, not to the process, so closing another descriptor
// of the same file never drops it, two opens within one process conflict
// like two processes do, and the kernel (or the NFS server) drops it when
// the holder dies. That last property is what lets a killed station stop
// counting as a semaphore opener or a connection holder with no clean-up.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pelk::netware::emu {

/// How long a wait for a lock on a state file lasts before it gives up:
/// every user of the volume's group can take these locks, and one who never
/// lets go must not hang everybody else. Returns the previous value (tests
/// shorten it).
std::chrono::milliseconds SetLockPatience(std::chrono::milliseconds patience);

/// The line a wait that gave up left for its caller ("<path> is locked by
/// process 4711 (mail); gave up after 5 seconds"), cleared by taking it;
/// empty when no wait gave up since the last call.
std::string TakeStuckLock();
/// Whether a wait gave up since TakeStuckLock was last called.
bool StuckLockPending();

/// An owned, close-on-exec file descriptor. Move-only.
class StateFile {
 public:
  StateFile() = default;
  explicit StateFile(int fd, std::filesystem::path path = {}) : fd_(fd), path_(std::move(path)) {}
  StateFile(StateFile&& other) noexcept : fd_(other.Release()), path_(std::move(other.path_)) {}
  StateFile& operator=(StateFile&& other) noexcept;
  StateFile(const StateFile&) = delete;
  StateFile& operator=(const StateFile&) = delete;
  ~StateFile();

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  int Release();

  /// Opens a state file for reading and writing. With `create`, a missing
  /// file is made with mode 0660 (the server folder's group shares it).
  /// A symbolic link is never followed, nor is anything but a plain file
  /// with one name opened (ELOOP). Not open on failure; errno tells why.
  [[nodiscard]] static StateFile Open(const std::filesystem::path& path, bool create);

  /// The whole content; nullopt on a read error.
  [[nodiscard]] std::optional<std::string> ReadAll() const;
  /// Replaces the whole content, cutting the file first: only for a file
  /// no other process reads yet, or one being emptied. False on a write
  /// error.
  [[nodiscard]] bool WriteAll(std::string_view data) const;

  /// Bytes that stand after a file's content and that its readers pass
  /// over: at least `n` of them (n >= 1).
  using Filler = std::string (*)(size_t n);
  /// Replaces the whole content of a file live stations read, so that a
  /// writer killed half-way never leaves it empty or cut short (a cut
  /// record would read as other values). `data` is written over the old
  /// content first, followed, where the old content was n bytes longer, by
  /// `filler(n)`; only then is the file cut to the length of `data`. A
  /// writer killed in between leaves `data` and the filler, which readers
  /// take for `data`. The file is never replaced, so locks other opens
  /// hold on it stay valid. Written in one write call, so a kill cannot
  /// split it within a page (4 KiB). True once `data` is written, even
  /// when the cut failed; false on a write error.
  [[nodiscard]] bool Rewrite(std::string_view data, Filler filler) const;
  /// Adds `data` at the end. False on a write error.
  [[nodiscard]] bool Append(std::string_view data) const;

  enum class Kind { kShared, kExclusive };
  /// Locks [start, start + length) (length 0: to the end of all offsets),
  /// waiting for it at most the lock patience. False on an error, or when
  /// the wait gave up (TakeStuckLock then names the file and its holder).
  /// The wait is the kernel's, so the lock is had the moment it is free; a
  /// timer ends it, with signal SIGRTMIN + 4 sent to the waiting thread
  /// alone (a handler that does nothing is installed for it on first use).
  [[nodiscard]] bool Lock(Kind kind, off_t start, off_t length) const;
  /// As Lock, without waiting: false when someone else holds a conflicting
  /// lock.
  [[nodiscard]] bool TryLock(Kind kind, off_t start, off_t length) const;
  void Unlock(off_t start, off_t length) const;
  /// Whether an open other than this one holds any lock on byte `at`.
  bool IsLockedElsewhere(off_t at) const;
  /// How many bytes of [start, start + count) other opens hold locks on.
  int CountLockedElsewhere(off_t start, off_t count) const;

 private:
  int fd_ = -1;
  std::filesystem::path path_;  // for the line a wait that gave up leaves
};

/// An exclusive lock on a whole lock file for as long as it lives: the
/// server-wide mutex of one table (connections, semaphores, bindery).
class TableLock {
 public:
  /// Waits for the lock (at most the lock patience). nullopt when the file
  /// cannot be opened or locked.
  [[nodiscard]] static std::optional<TableLock> Acquire(const std::filesystem::path& path);
  /// The same for a table only this user's programs change (the bindery):
  /// the lock file is this user's alone (dos::OpenOwnFile, mode 0600), so
  /// nobody else can open it, let alone hold it. nullopt with `error` set.
  [[nodiscard]] static std::optional<TableLock> AcquireOwn(const std::filesystem::path& path,
                                                           std::string& error);

 private:
  explicit TableLock(StateFile file) : file_(std::move(file)) {}
  StateFile file_;
};

}  // namespace pelk::netware::emu
