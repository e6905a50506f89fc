#include "namedeck/safe_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos/replacement_file.h"

namespace pelk::namedeck {
namespace {

namespace fs = std::filesystem;

// The old file's mode when it is a plain file of ours to replace.
unsigned ModeFor(const fs::path& target, unsigned new_mode) {
  struct stat old;
  if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) return old.st_mode & 07777;
  return new_mode;
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

}  // namespace

dos::Status ReplaceFileContents(const fs::path& target, std::string_view bytes, unsigned new_mode) {
  // The new file under a random name, made exclusively and renamed over
  // the target only while it is still the file made (dos::ReplacementFile).
  dos::ReplacementFile file;
  if (int error = file.Create(target)) return dos::Fail(dos::DosErrorFromErrno(error));
  int error = WriteAll(file.fd(), bytes);
  if (error == 0) error = file.Commit(ModeFor(target, new_mode));
  if (error != 0) return dos::Fail(dos::DosErrorFromErrno(error, dos::ErrnoContext::kWriting));
  return dos::Status::Ok();
}

}  // namespace pelk::namedeck
