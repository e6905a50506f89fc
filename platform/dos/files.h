#pragma once
// Files by DOS path: opening, creating, naming and sizes, with DOS error
// codes. Every name goes through ResolvePath, so a file created under a name
// that exists in another case reuses the existing entry.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/result.h"

namespace pelk::dos {

enum class OpenMode {
  kRead,            // existing file, read only
  kReadWrite,       // existing file, read and write, at its start
  kCreate,          // created or truncated, write only (Rewrite)
  kAppend,          // existing file, writes go to its end (Append)
  kAppendOrCreate,  // as kAppend, created when missing
  // A new file, write only: an error (kAccessDenied) when the name exists,
  // and a link there is never followed. Made 0600 and given 0666 less the
  // umask by descriptor, so nobody else can open it while it is new.
  kCreateNew,
};

/// An open host file. Move-only; the descriptor is close-on-exec, so child
/// programs never inherit it. The destructor closes without reporting.
class File {
 public:
  File() = default;
  File(int fd, std::filesystem::path host_path) : fd_(fd), path_(std::move(host_path)) {}
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::filesystem::path& host_path() const { return path_; }

  /// Up to `size` bytes; 0 at the end. kDiskRead on failure, kFileNotOpen
  /// when closed.
  Result<std::size_t> Read(char* buffer, std::size_t size);
  /// All of `data`. kDiskWrite on failure or a full disk.
  Status Write(std::string_view data);
  /// Moves to an absolute byte offset.
  Status Seek(std::uint64_t offset);
  Result<std::uint64_t> Size() const;
  /// Cuts or extends the file to `size` bytes.
  Status Truncate(std::uint64_t size);
  /// Forces the data to the disk (fsync).
  Status Sync();
  /// Closes; kFileNotOpen when not open.
  Status Close();

 private:
  int fd_ = -1;
  std::filesystem::path path_;
};

/// Opens or creates a file by DOS path. New files get mode 0666 less the
/// umask. Errors: kFileNotFound, kPathNotFound, kAccessDenied (also for a
/// directory), kTooManyOpenFiles, kInvalidDrive.
Result<File> OpenFile(std::string_view dos_path, OpenMode mode);
/// Opens an already resolved host path.
Result<File> OpenHostFile(const std::filesystem::path& host_path, OpenMode mode);

/// A work file made anew: whatever stands at the name (a file left from an
/// earlier run, or a link or file another user planted in a shared folder)
/// is removed, never written through, and a new file is created as
/// kCreateNew does. kAccessDenied for a directory or a name that cannot be
/// freed.
Result<File> CreateFreshFile(std::string_view dos_path);

/// Permission bits a new file gets by default: 0666 less the umask.
unsigned DefaultFileMode();

/// Writes all of `data` at offset `at` of the open file `fd` (pwrite, again
/// after an interruption). False, errno set, on failure.
bool WriteAllAt(int fd, std::string_view data, std::uint64_t at);
/// Up to `length` bytes from offset `at` of the open file `fd` (fewer at
/// its end); nullopt, errno set, on a read error.
std::optional<std::string> ReadAt(int fd, std::uint64_t at, std::size_t length);

/// True when the path names an existing file or directory.
bool Exists(std::string_view dos_path);
/// True when the path names an existing directory.
bool IsDirectory(std::string_view dos_path);
/// Deletes a file. kFileNotFound when missing, kAccessDenied for a
/// directory or a file that cannot be removed.
Status Remove(std::string_view dos_path);
/// Renames or moves a file within a drive. As on DOS an existing target is
/// an error (kAccessDenied), except the file itself (a change of case).
/// kNotSameDevice across file systems.
Status Rename(std::string_view from, std::string_view to);
/// Renames `from` over `to` in one step, replacing an existing `to`: the
/// safe way to write a file back (write a new one, then replace).
Status Replace(std::string_view from, std::string_view to);
/// kAccessDenied when the name exists.
Status MakeDirectory(std::string_view dos_path);
/// kAccessDenied when the directory is not empty.
Status RemoveDirectory(std::string_view dos_path);
/// True when the two host paths name one file, by any name, hard or
/// symbolic link; false when either cannot be looked at.
bool SameHostFile(const std::filesystem::path& a, const std::filesystem::path& b);
/// True when `path` itself (never a link's target) names the file open as
/// `fd`: the check before a file we made is renamed over another or a lock
/// is trusted, since anyone who may write the folder can swap the name.
bool NamesOpenFile(const std::filesystem::path& path, int fd);
/// Size in bytes. kFileNotFound when missing.
Result<std::uint64_t> FileSize(std::string_view dos_path);
/// Copies a file byte for byte, creating or truncating `to`.
Status CopyFile(std::string_view from, std::string_view to);
/// Appends a file byte for byte to `to`, created when missing.
Status AppendFile(std::string_view from, std::string_view to);

}  // namespace pelk::dos
