/*
 * Reads and writes macro files with plain POSIX calls. ReadMacroFile opens without blocking, turns
 * away anything but a regular file, and reads up to a limit in a loop that retries interrupted
 * reads. WriteMacroFile first asks TargetMode whether the name may be replaced and which mode to
 * give. It then writes into a temporary file in the target's directory, syncs it and renames it
 * over the target, unlinking the temporary file on any failure.
 */
#include "editor/macros/macro_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace pelk::editor {

namespace {

// "a/b.mac" gives "a", "/b.mac" gives "/" and "b.mac" gives ".", so the temporary file and the
// target share a directory for the rename.
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The umask can only be read by setting it, so it is set to 0 and put back at once; a mask of 022
// gives 0644.
mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// write may take fewer bytes than asked, so the span is advanced by what it took; a return of 0
// counts as failure so the loop cannot spin.
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(static_cast<size_t>(n));
  }
  return true;
}

// The mode the written file gets, or false when the target may not be
// replaced: only a regular file of this user is.
bool TargetMode(const std::string& path, mode_t* mode) {
  struct stat st;
  // lstat sees a symbolic link itself, which S_ISREG then refuses; of the stat errors only a
  // missing name is accepted.
  if (lstat(path.c_str(), &st) != 0) {
    *mode = NewFileMode();
    return errno == ENOENT;
  }
  *mode = st.st_mode & 07777;
  return S_ISREG(st.st_mode) && st.st_uid == geteuid();
}

}  // namespace

MacroFileResult ReadMacroFile(const std::string& path, size_t limit, std::vector<uint8_t>* out) {
  out->clear();
  // O_NONBLOCK keeps the open of a pipe with no writer from hanging before fstat turns it away.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? MacroFileResult::kNotFound : MacroFileResult::kOpenFailed;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return MacroFileResult::kOpenFailed;
  }
  // A longer file is cut at `limit` bytes and still gives kOk; the buffer is trimmed to the bytes
  // read afterwards.
  out->resize(limit);
  size_t got = 0;
  while (got < limit) {
    ssize_t n = read(fd, out->data() + got, limit - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      out->clear();
      return MacroFileResult::kReadFailed;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  out->resize(got);
  return MacroFileResult::kOk;
}

bool MacroFileExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

MacroFileResult WriteMacroFile(const std::string& path, std::span<const uint8_t> bytes) {
  mode_t mode = 0;
  if (!TargetMode(path, &mode)) return MacroFileResult::kOpenFailed;
  std::string temp = DirectoryOf(path) + "/.pelk-macros-XXXXXX";
  // mkostemp fills in the XXXXXX of `temp` in place, so `temp` then holds the real name for rename
  // and unlink.
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return MacroFileResult::kOpenFailed;
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
  // close runs even after a failure, so the descriptor is always released; a failing close also
  // counts as a write failure.
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return MacroFileResult::kWriteFailed;
  }
  return MacroFileResult::kOk;
}

}  // namespace pelk::editor
