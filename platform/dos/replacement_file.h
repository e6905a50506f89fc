#pragma once
// A new file that takes the place of another in one rename once it is
// complete: how every shared file is written back (the bindery, MAILER.CFG,
// the address book, the mailbox).
//
// Folders on a shared volume are writable by others, so the new file is
// made under a random name beside the target, exclusively and never through
// a link (O_CREAT|O_EXCL|O_NOFOLLOW), private (0600) until it is given its
// final mode by descriptor. It stays open until the rename, so its inode
// cannot be freed and reused meanwhile, and the rename happens only while
// the temporary name still names that very file: a file somebody else made
// or swapped in under the name is never put in the target's place.

#include <sys/types.h>

#include <filesystem>

namespace pelk::dos {

class ReplacementFile {
 public:
  /// Creates the new, empty file beside `target` (a host path). Returns 0
  /// or an errno value.
  [[nodiscard]] int Create(const std::filesystem::path& target);

  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  /// Removes the new file unless it was committed.
  ~ReplacementFile();

  /// The new file, open for writing; -1 before Create.
  int fd() const { return fd_; }
  /// A descriptor of its own for a writer that closes it (dup); -1 and
  /// errno on failure.
  int Duplicate() const;
  const std::filesystem::path& temporary() const { return temporary_; }

  /// Gives the file `mode` (after any change of group the caller made
  /// through fd()), puts it on disk, renames it over the target and syncs
  /// the folder. Returns 0 or an errno value; EEXIST when the temporary
  /// name no longer names the file made.
  [[nodiscard]] int Commit(mode_t mode);
  /// Removes the new file now (it is never put in place).
  void Discard();

 private:
  bool StillOurs() const;

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int fd_ = -1;
};

}  // namespace pelk::dos
