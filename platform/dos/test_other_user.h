#pragma once
// Test-only: a second Unix user on a shared volume, for the tests of what
// another member of the volume's group can do to files we write and locks
// we wait for. A test running as root (as CI does) forks a child that
// becomes nobody, an existing unprivileged user; other tests skip with a
// visible message (PELK_SKIP_UNLESS_ROOT).

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace pelk::dos::testing {

/// Skips the test with a message unless it runs as root, which it needs to
/// act as a second user.
#define PELK_SKIP_UNLESS_ROOT()                                                           \
  do {                                                                                    \
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user (nobody)"; \
  } while (0)

struct OtherUser {
  uid_t uid;
  gid_t gid;
};

/// nobody and its group (65534 where the system has no such entry).
inline OtherUser TheOtherUser() {
  const struct passwd* entry = ::getpwnam("nobody");
  return entry ? OtherUser{entry->pw_uid, entry->pw_gid} : OtherUser{65534, 65534};
}

/// In a child process: becomes the other user, with its group as the only
/// one. False when that failed (the child should then end).
inline bool BecomeOtherUser() {
  const OtherUser other = TheOtherUser();
  return ::setgroups(0, nullptr) == 0 && ::setgid(other.gid) == 0 && ::setuid(other.uid) == 0;
}

/// Shares `folder` and everything in it with the other user's group, as
/// `pelkadm init --group` shares SYSTEM: group-owned, folders mode 3770
/// (group-writable, setgid, sticky); every folder above it made passable.
inline void ShareWithOtherUsersGroup(const std::filesystem::path& folder) {
  const gid_t group = TheOtherUser().gid;
  std::error_code ignored;
  for (std::filesystem::path up = folder.parent_path(); up.has_relative_path(); up = up.parent_path()) {
    struct stat info {};
    if (::stat(up.c_str(), &info) == 0) (void)::chmod(up.c_str(), (info.st_mode & 07777) | 0011);
  }
  (void)::lchown(folder.c_str(), static_cast<uid_t>(-1), group);
  (void)::chmod(folder.c_str(), 03770);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored)) {
    (void)::lchown(entry.path().c_str(), static_cast<uid_t>(-1), group);
    if (entry.is_directory() && !entry.is_symlink()) (void)::chmod(entry.path().c_str(), 03770);
  }
}

}  // namespace pelk::dos::testing
