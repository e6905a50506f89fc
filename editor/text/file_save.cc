// The save protocol. The new text goes to a temporary file beside the
// original, is flushed to disk, and then takes the original's name in one
// atomic rename: at every moment a file of the original name exists and
// holds either the old or the new text. The backup is a hard link (or a
// copy) of the old file, made before the rename.

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "editor/text/text_model.h"
#include "platform/dos/files.h"

namespace pelk::editor {

namespace {

// How many names SaveFile tries for its temporary file before it gives up.
constexpr int kTempTries = 100;

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file name with its extension replaced by `ext` (added when none).
std::string BackupName(const std::string& path, const std::string& ext) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  size_t base = slash == std::string::npos ? 0 : slash + 1;
  if (dot == std::string::npos || dot < base || dot == base) return path + ext;
  return path.substr(0, dot) + ext;
}

// The configured temporary name first ("145933.qqq"); when something
// stands there, names with a random part nobody can make beforehand
// ("145933~3fa9c1.qqq"), so files planted under the names that would come
// next in a count cannot keep the text from being saved.
std::string NthTempName(const std::string& name, int n) {
  if (n == 0) return name;
  size_t dot = name.find('.');
  std::string stem = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot);
  unsigned char random[3] = {};
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    random[0] = static_cast<unsigned char>(n);
    random[1] = static_cast<unsigned char>(getpid());
    random[2] = static_cast<unsigned char>(time(nullptr));
  }
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02x%02x%02x", random[0], random[1], random[2]);
  return stem + "~" + hex + ext;
}

// The file a save must replace: a symbolic link is followed, so the link
// keeps pointing at the saved text.
std::string SaveTarget(const std::string& name) {
  struct stat st;
  if (lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(name.c_str(), resolved)) return resolved;
  }
  return name;
}

mode_t DefaultMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool CopyFile(const std::string& from, const std::string& to, mode_t mode) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  // The backup's name was just freed; whatever appeared there since is
  // somebody else's and is not written through.
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  bool ok = out >= 0;
  char buffer[65536];
  while (ok) {
    ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = write(out, buffer, static_cast<size_t>(n)) == n;
  }
  close(in);
  if (out >= 0) ok = close(out) == 0 && ok;
  return ok;
}

// Makes `backup` a second name (or a copy) of `original`; 0, or the
// error that stopped it.
int MakeBackup(const std::string& original, const std::string& backup, mode_t mode) {
  if (unlink(backup.c_str()) != 0 && errno != ENOENT) return errno;
  if (link(original.c_str(), backup.c_str()) == 0) return 0;
  errno = 0;
  if (CopyFile(original, backup, mode)) return 0;
  return errno != 0 ? errno : EIO;
}

void SyncDirectory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

bool TextModel::SaveFile() {
  if (!cur_) return false;
  if (cur_->partial) {
    hooks_.Error(msg::kCantSavePartial);
    return false;
  }
  if (cur_->read_only) {
    hooks_.Error(msg::kCantSaveReadOnly);
    return false;
  }
  CommitLine();
  // Saving writes every split piece as a line of its own: a change to data
  // the user may never have looked at.
  if (cur_->long_lines_split && !hooks_.Confirm(msg::kSaveSplitLines)) return false;
  std::string target = SaveTarget(cur_->name);
  std::string dir = DirectoryOf(target);
  struct stat original;
  bool exists = stat(target.c_str(), &original) == 0;
  mode_t mode = exists ? (original.st_mode & 07777) : DefaultMode();

  std::string temp;
  int fd = -1;
  for (int i = 0; i < kTempTries && fd < 0; ++i) {
    temp = dir + "/" + NthTempName(temp_name_, i);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    hooks_.Error(msg::kErrorOpening);
    return false;
  }
  hooks_.Message("Writing: " + cur_->name);
  if (fchmod(fd, mode) == 0 && exists) {
    // Keep the owner when we may; a user saving someone else's file in a
    // shared folder becomes its owner, as with any other editor.
    [[maybe_unused]] int ignored = fchown(fd, original.st_uid, original.st_gid);
  }
  bool ok = WriteBuffer(fd, false);
  if (ok && fsync(fd) != 0) {
    hooks_.Error(errno == ENOSPC || errno == EDQUOT ? msg::kDiskFull : msg::kErrorWriting);
    ok = false;
  }
  if (!ok) {
    if (dos::NamesOpenFile(temp, fd)) unlink(temp.c_str());
    close(fd);
    return false;
  }
  int backup_error = 0;
  std::string backup = BackupName(target, config_.BackupExtension);
  if (config_.Backups && exists && backup != target) {
    backup_error = MakeBackup(target, backup, mode);
  }
  // Still open, so its inode cannot be freed and given to a file swapped in
  // under the temporary name meanwhile.
  const bool ours = dos::NamesOpenFile(temp, fd);
  if (!ours || rename(temp.c_str(), target.c_str()) != 0) {
    hooks_.Error(backup_error != 0 ? msg::kCantRename : msg::kErrorRenaming);
    close(fd);
    return false;
  }
  close(fd);  // its data is on disk already (fsync above)
  SyncDirectory(dir);
  cur_->modified = false;
  cur_->new_file = false;
  cur_->long_lines_split = false;
  // The text is safe either way; the user should know the old one is not.
  if (backup_error != 0) hooks_.Message(std::string(msg::kBackupNotMade) + std::strerror(backup_error));
  return true;
}

}  // namespace pelk::editor
