/*
 * Carries out DOS file operations on host files. Each path-taking entry point resolves the DOS
 * path with ResolvePath, works through POSIX calls and turns errno into a DOS code with
 * DosErrorFromErrno. File owns one descriptor: moving it hands the descriptor on, and the
 * destructor or Close releases it; after that, each member reports kFileNotOpen. Files this code
 * creates as new are made exclusively with mode 0600, then given the mode the umask allows. Copy
 * and append stream through a 1 MiB buffer and refuse to copy a file onto itself; pread and pwrite
 * helpers work at explicit offsets.
 */
#include "platform/dos/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/dos/paths.h"

namespace pelk::dos {
namespace fs = std::filesystem;
namespace {

// Mode requested on creation before the umask, as for creat.
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPrivateMode = 0600;
// Remove-and-create attempts in CreateFreshFile before giving up.
constexpr int kFreshRounds = 5;
// 1 MiB copy buffer.
constexpr std::size_t kCopyBlock = 1 << 20;

// Maps a DOS open mode to open() flags. kCreateNew is handled before this in OpenHostFile, and
// falls through to O_RDONLY if it ever gets here.
int OpenFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return O_RDONLY;
    case OpenMode::kReadWrite:
      return O_RDWR;
    case OpenMode::kCreate:
      return O_WRONLY | O_CREAT | O_TRUNC;
    // No O_CREAT here, so appending to a missing file fails.
    case OpenMode::kAppend:
      return O_WRONLY | O_APPEND;
    case OpenMode::kAppendOrCreate:
      return O_WRONLY | O_APPEND | O_CREAT;
    case OpenMode::kCreateNew:
      break;  // OpenNewFile
  }
  return O_RDONLY;
}

// The text after the last backslash, slash or colon: "C:\MAIL\Ann.New" gives "Ann.New" and "A:x"
// gives "x".
std::string_view LastComponent(std::string_view dos_path) {
  std::size_t cut = dos_path.find_last_of("\\/:");
  return cut == std::string_view::npos ? dos_path : dos_path.substr(cut + 1);
}

// A new file of ours: created exclusively, never through a link, private
// until it has its final mode. The descriptor, or -errno.
int OpenNewFile(const fs::path& host) {
  // O_EXCL fails if the name exists, and O_NOFOLLOW refuses a symbolic link in the last component;
  // 0600 keeps the file private until fchmod below.
  int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateMode);
  if (fd < 0) return -errno;
  (void)::fchmod(fd, DefaultFileMode());
  return fd;
}

// Same device and inode means one file, whatever names reach it (hard links, other spellings).
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool StatHost(const fs::path& host, struct stat* info) { return ::stat(host.c_str(), info) == 0; }

// Opens the source first, so a missing source is reported before any problem with the target.
Status CopyInto(std::string_view from, std::string_view to, OpenMode mode) {
  Result<File> source = OpenFile(from, OpenMode::kRead);
  if (!source.ok()) return source.status();
  Result<fs::path> target_host = ResolvePath(to);
  if (!target_host.ok()) return target_host.status();
  struct stat source_info {};
  struct stat target_info {};
  // Copying a file onto itself would empty it before the first read.
  if (::fstat(source->fd(), &source_info) == 0 && StatHost(*target_host, &target_info) &&
      SameFile(source_info, target_info)) {
    // Checked before the target is opened, because kCreate truncates it.
    return Fail(kAccessDenied);
  }
  Result<File> target = OpenHostFile(*target_host, mode);
  if (!target.ok()) return target.status();
  // Reads until a read returns 0 at end of file; each full read is written before the next.
  std::vector<char> block(kCopyBlock);
  for (;;) {
    Result<std::size_t> got = source->Read(block.data(), block.size());
    if (!got.ok()) return got.status();
    if (*got == 0) break;
    if (Status wrote = target->Write(std::string_view(block.data(), *got)); !wrote.ok()) return wrote;
  }
  // The target's Close is returned so that delayed write errors reach the caller; the source
  // closes in its destructor.
  return target->Close();
}

}  // namespace

// The source's descriptor becomes -1, so its destructor does not close the moved descriptor.
File::File(File&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }

// The self-move check keeps the descriptor from being closed and then kept.
File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

// A single read(): it may return fewer bytes than asked, and 0 at end of file. Only EINTR is
// retried.
Result<std::size_t> File::Read(char* buffer, std::size_t size) {
  if (fd_ < 0) return Fail(kFileNotOpen);
  for (;;) {
    ssize_t got = ::read(fd_, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return Fail(DosErrorFromErrno(errno, ErrnoContext::kReading));
  }
}

// Loops because write() may take only part of the data; EINTR is retried.
Status File::Write(std::string_view data) {
  if (fd_ < 0) return Fail(kFileNotOpen);
  while (!data.empty()) {
    ssize_t put = ::write(fd_, data.data(), data.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return Fail(DosErrorFromErrno(errno, ErrnoContext::kWriting));
    }
    data.remove_prefix(static_cast<std::size_t>(put));
  }
  return Status::Ok();
}

// Absolute position only (SEEK_SET).
Status File::Seek(std::uint64_t offset) {
  if (fd_ < 0) return Fail(kFileNotOpen);
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return Fail(DosErrorFromErrno(errno, ErrnoContext::kReading));
  return Status::Ok();
}

Result<std::uint64_t> File::Size() const {
  if (fd_ < 0) return Fail(kFileNotOpen);
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return Fail(DosErrorFromErrno(errno, ErrnoContext::kReading));
  return static_cast<std::uint64_t>(info.st_size);
}

Status File::Truncate(std::uint64_t size) {
  if (fd_ < 0) return Fail(kFileNotOpen);
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return Fail(DosErrorFromErrno(errno, ErrnoContext::kWriting));
  return Status::Ok();
}

Status File::Sync() {
  if (fd_ < 0) return Fail(kFileNotOpen);
  // EINVAL means the descriptor does not support syncing (a pipe, a device), which is taken as
  // success.
  if (::fsync(fd_) != 0 && errno != EINVAL) return Fail(DosErrorFromErrno(errno, ErrnoContext::kWriting));
  return Status::Ok();
}

Status File::Close() {
  if (fd_ < 0) return Fail(kFileNotOpen);
  int fd = fd_;
  // Cleared before close(), so a failed close is never retried on a descriptor number that may
  // already be reused.
  fd_ = -1;
  // Delayed write errors (NFS, a full disk) surface at close.
  if (::close(fd) != 0 && errno != EINTR) return Fail(DosErrorFromErrno(errno, ErrnoContext::kWriting));
  return Status::Ok();
}

Result<File> OpenHostFile(const fs::path& host_path, OpenMode mode) {
  struct stat info {};
  // open() for reading would succeed on a directory, so directories are refused first.
  if (StatHost(host_path, &info) && S_ISDIR(info.st_mode)) return Fail(kAccessDenied);
  if (mode == OpenMode::kCreateNew) {
    int fd = OpenNewFile(host_path);
    // An ELOOP from the no-follow creation is reported as kAccessDenied.
    if (fd < 0) return Fail(-fd == ELOOP ? kAccessDenied : DosErrorFromErrno(-fd));
    return File(fd, host_path);
  }
  // The mode matters only for the modes with O_CREAT.
  int fd = ::open(host_path.c_str(), OpenFlags(mode) | O_CLOEXEC, kNewFileMode);
  if (fd < 0) return Fail(DosErrorFromErrno(errno));
  return File(fd, host_path);
}

Result<File> CreateFreshFile(std::string_view dos_path) {
  Result<fs::path> host = ResolvePath(dos_path);
  if (!host.ok()) return host.status();
  // Another program may make the name again between the removal and the
  // creation; a few rounds settle that, a name that keeps coming back fails.
  for (int round = 0; round < kFreshRounds; ++round) {
    struct stat info {};
    // lstat, so a symbolic link is removed itself, not the file it points to.
    if (::lstat(host->c_str(), &info) == 0) {
      if (S_ISDIR(info.st_mode)) return Fail(kAccessDenied);
      // ENOENT means someone else removed the name after the lstat, which is fine.
      if (::unlink(host->c_str()) != 0 && errno != ENOENT) return Fail(DosErrorFromErrno(errno));
    }
    int fd = OpenNewFile(*host);
    if (fd >= 0) return File(fd, *host);
    // EEXIST means the name came back; any other error ends the attempts.
    if (-fd != EEXIST) return Fail(DosErrorFromErrno(-fd));
  }
  // Five rounds in a row lost to another creator.
  return Fail(kAccessDenied);
}

// pwrite does not move the file offset. On false, errno tells why; a write of 0 bytes becomes EIO
// so the loop cannot spin forever.
bool WriteAllAt(int fd, std::string_view data, std::uint64_t at) {
  while (!data.empty()) {
    ssize_t put = ::pwrite(fd, data.data(), data.size(), static_cast<off_t>(at));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = EIO;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(put));
    at += static_cast<std::uint64_t>(put);
  }
  return true;
}

// Fewer bytes come back at end of file: 10 bytes at offset 95 of a 100-byte file give 5. nullopt
// means a read error.
std::optional<std::string> ReadAt(int fd, std::uint64_t at, std::size_t length) {
  std::string bytes(length, '\0');
  std::size_t done = 0;
  while (done < length) {
    ssize_t got = ::pread(fd, bytes.data() + done, length - done, static_cast<off_t>(at + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

// Mode for new files: 0666 less the umask, so umask 022 gives 0644.
unsigned DefaultFileMode() {
  // Read from /proc where the kernel shows it: setting the umask to read it
  // would change it for a moment for every thread.
  std::FILE* status = std::fopen("/proc/self/status", "re");
  if (status) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(status);
    // The "Umask:" line of /proc/self/status, read in octal.
    if (found) return kNewFileMode & ~mask;
  }
  // Fallback: umask() can only be read by setting it, so it is set to 022 and put straight back.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return kNewFileMode & ~mask;
}

Result<File> OpenFile(std::string_view dos_path, OpenMode mode) {
  Result<fs::path> host = ResolvePath(dos_path);
  if (!host.ok()) return host.status();
  return OpenHostFile(*host, mode);
}

// False both when the path cannot be resolved and when nothing is there; stat follows links.
bool Exists(std::string_view dos_path) {
  Result<fs::path> host = ResolvePath(dos_path);
  struct stat info {};
  return host.ok() && StatHost(*host, &info);
}

bool IsDirectory(std::string_view dos_path) {
  Result<fs::path> host = ResolvePath(dos_path);
  struct stat info {};
  return host.ok() && StatHost(*host, &info) && S_ISDIR(info.st_mode);
}

Status Remove(std::string_view dos_path) {
  Result<fs::path> host = ResolvePath(dos_path);
  if (!host.ok()) return host.status();
  struct stat info {};
  // lstat, so a link is removed and its target kept.
  if (::lstat(host->c_str(), &info) != 0) return Fail(DosErrorFromErrno(errno));
  // Directories need RemoveDirectory.
  if (S_ISDIR(info.st_mode)) return Fail(kAccessDenied);
  if (::unlink(host->c_str()) != 0) return Fail(DosErrorFromErrno(errno));
  return Status::Ok();
}

// A DOS rename: it never replaces a different existing file.
Status Rename(std::string_view from, std::string_view to) {
  Result<fs::path> source = ResolvePath(from);
  if (!source.ok()) return source.status();
  Result<fs::path> target = ResolvePath(to);
  if (!target.ok()) return target.status();
  struct stat source_info {};
  struct stat target_info {};
  if (::lstat(source->c_str(), &source_info) != 0) return Fail(DosErrorFromErrno(errno));
  if (::lstat(target->c_str(), &target_info) == 0) {
    // An existing target that is a different file is refused.
    if (!SameFile(source_info, target_info)) return Fail(kAccessDenied);
    // A change of case only: the target name matched the file itself.
    target = target->parent_path() / std::string(LastComponent(to));
  }
  // When the names matched the same file, the target was rebuilt from the last part of `to` as
  // written, so the rename writes the new spelling.
  if (::rename(source->c_str(), target->c_str()) != 0) return Fail(DosErrorFromErrno(errno));
  return Status::Ok();
}

// Unlike Rename, rename() here replaces an existing target.
Status Replace(std::string_view from, std::string_view to) {
  Result<fs::path> source = ResolvePath(from);
  if (!source.ok()) return source.status();
  Result<fs::path> target = ResolvePath(to);
  if (!target.ok()) return target.status();
  if (::rename(source->c_str(), target->c_str()) != 0) return Fail(DosErrorFromErrno(errno));
  return Status::Ok();
}

// 0777 is narrowed by the umask.
Status MakeDirectory(std::string_view dos_path) {
  Result<fs::path> host = ResolvePath(dos_path);
  if (!host.ok()) return host.status();
  if (::mkdir(host->c_str(), 0777) != 0) return Fail(DosErrorFromErrno(errno));
  return Status::Ok();
}

Status RemoveDirectory(std::string_view dos_path) {
  Result<fs::path> host = ResolvePath(dos_path);
  if (!host.ok()) return host.status();
  if (::rmdir(host->c_str()) != 0) {
    int code = DosErrorFromErrno(errno);
    // A missing directory is reported as kPathNotFound, not kFileNotFound.
    return Fail(code == kFileNotFound ? kPathNotFound : code);
  }
  return Status::Ok();
}

// stat follows links, so a link reports the size of its target.
Result<std::uint64_t> FileSize(std::string_view dos_path) {
  Result<fs::path> host = ResolvePath(dos_path);
  if (!host.ok()) return host.status();
  struct stat info {};
  if (!StatHost(*host, &info)) return Fail(DosErrorFromErrno(errno));
  return static_cast<std::uint64_t>(info.st_size);
}

// kCreate truncates an existing target; AppendFile creates the target if it is missing.
Status CopyFile(std::string_view from, std::string_view to) { return CopyInto(from, to, OpenMode::kCreate); }

Status AppendFile(std::string_view from, std::string_view to) {
  return CopyInto(from, to, OpenMode::kAppendOrCreate);
}

// False if either path is missing; stat follows links on both.
bool SameHostFile(const fs::path& a, const fs::path& b) {
  struct stat a_info {};
  struct stat b_info {};
  return StatHost(a, &a_info) && StatHost(b, &b_info) && SameFile(a_info, b_info);
}

// True only while the path still names the open file; lstat means a link pointing at the file does
// not count.
bool NamesOpenFile(const fs::path& path, int fd) {
  struct stat mine {};
  struct stat there {};
  return fd >= 0 && ::fstat(fd, &mine) == 0 && ::lstat(path.c_str(), &there) == 0 &&
         SameFile(mine, there);
}

}  // namespace pelk::dos
