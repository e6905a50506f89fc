// Writing a block (or the whole buffer) to a file the user names. A new
// text never truncates the old one first: it goes to a temporary file of
// our own beside the target and takes the target's name when it is
// complete, so a full disk leaves the old file as it was. An append that
// fails is cut back to the length the file had.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

#include "editor/text/text_block.h"
#include "editor/text/text_model.h"
#include "platform/dos/files.h"

namespace pelk::editor {

namespace {

constexpr int kTempTries = 20;

// The file a name stands for: a symbolic link is followed, so the link
// keeps pointing at the written text.
std::string RealTarget(const std::string& name) {
  char resolved[PATH_MAX];
  struct stat st;
  if (lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && realpath(name.c_str(), resolved)) return resolved;
  return name;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A temporary file made by us alone: a random name, created exclusively,
// never through a link.
int CreateTemp(const std::string& folder, std::string* name) {
  std::random_device random;
  for (int i = 0; i < kTempTries; ++i) {
    char stem[16];
    std::snprintf(stem, sizeof stem, "%08x", static_cast<unsigned>(random()));
    *name = folder + "/dr" + stem + ".tmp";
    int fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The file's contents, written through `write` (false when it reported
// its own error).
using Writer = std::function<bool(int fd)>;

// False, with the message, when the data did not reach the disk.
bool Sync(int fd, bool ok, ModelHooks& hooks) {
  if (ok && fsync(fd) != 0) {
    hooks.Error(errno == ENOSPC || errno == EDQUOT ? msg::kDiskFull : msg::kErrorWriting);
    return false;
  }
  return ok;
}

bool Close(int fd, bool ok, ModelHooks& hooks) {
  if (close(fd) != 0 && ok) {
    hooks.Error(msg::kErrorWriting);
    return false;
  }
  return ok;
}

bool AppendTo(const std::string& target, const Writer& write, ModelHooks& hooks) {
  int fd = open(target.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) close(fd);
    hooks.Error(msg::kErrorOpening);
    return false;
  }
  bool ok = Sync(fd, write(fd), hooks);
  if (!ok && ftruncate(fd, st.st_size) != 0) hooks.Error(msg::kErrorWriting);
  return Close(fd, ok, hooks);
}

// A new name is taken only if nobody made it meanwhile; an existing file
// the user chose to overlay is replaced in one step.
bool TakeName(const std::string& temp, const std::string& target, bool exists) {
  if (exists) return rename(temp.c_str(), target.c_str()) == 0;
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (link(temp.c_str(), target.c_str()) != 0) return false;
  unlink(temp.c_str());
  return true;
}

bool Replace(const std::string& target, mode_t mode, bool exists, const Writer& write, ModelHooks& hooks) {
  std::string temp;
  int fd = CreateTemp(FolderOf(target), &temp);
  if (fd < 0) {
    hooks.Error(msg::kErrorOpening);
    return false;
  }
  [[maybe_unused]] int ignored = fchmod(fd, mode);
  bool ok = Close(fd, Sync(fd, write(fd), hooks), hooks);
  if (ok && !TakeName(temp, target, exists)) {
    hooks.Error(errno == EEXIST ? msg::kErrorOpening : msg::kErrorRenaming);
    ok = false;
  }
  if (!ok) unlink(temp.c_str());
  return ok;
}

}  // namespace

bool TextModel::WriteBlockFile(const std::string& path, bool append, bool block_only) {
  if (!cur_) return false;
  CommitLine();
  std::string target = RealTarget(path);
  struct stat st;
  bool exists = stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    hooks_.Error(msg::kErrorOpening);
    return false;
  }
  if (exists && cur_->partial && dos::SameHostFile(target, cur_->name)) {
    hooks_.Error(msg::kCantSavePartial);
    return false;
  }
  Writer write = [&](int fd) { return WriteBuffer(fd, block_only); };
  if (append && exists) return AppendTo(target, write, hooks_);
  return Replace(target, exists ? (st.st_mode & 07777) : NewFileMode(), exists, write, hooks_);
}

}  // namespace pelk::editor
