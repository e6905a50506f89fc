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

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pelk::netware::emu {

/// An owned, close-on-exec file descriptor. Move-only.
class StateFile {
 public:
  StateFile() = default;
  explicit StateFile(int fd) : fd_(fd) {}
  StateFile(StateFile&& other) noexcept : fd_(other.Release()) {}
  StateFile& operator=(StateFile&& other) noexcept;
  StateFile(const StateFile&) = delete;
  StateFile& operator=(const StateFile&) = delete;
  ~StateFile();

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  int Release();

  /// Opens a state file for reading and writing. With `create`, a missing
  /// file is made with mode 0660 (the server folder's group shares it).
  /// A symbolic link is never followed (ELOOP). Not open on failure; errno
  /// tells why.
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
  /// waiting for it. False on an error other than a conflict.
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
};

/// An exclusive lock on a whole lock file for as long as it lives: the
/// server-wide mutex of one table (connections, semaphores, bindery).
class TableLock {
 public:
  /// Waits for the lock. nullopt when the file cannot be opened or locked.
  [[nodiscard]] static std::optional<TableLock> Acquire(const std::filesystem::path& path);

 private:
  explicit TableLock(StateFile file) : file_(std::move(file)) {}
  StateFile file_;
};

}  // namespace pelk::netware::emu
