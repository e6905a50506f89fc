#include "tools/deliver/identity.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelk::deliver {

ActingAsOwner::ActingAsOwner(const std::filesystem::path& directory) {
  if (::geteuid() != 0) return;
  struct stat info{};
  if (::stat(directory.c_str(), &info) != 0) {
    ok_ = false;
    return;
  }
  if (info.st_uid == 0) return;
  saved_gid_ = ::getegid();
  int count = ::getgroups(0, nullptr);
  saved_groups_.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  if (count < 0 || ::getgroups(count, saved_groups_.data()) != count) {
    ok_ = false;
    return;
  }
  // The groups first: once the user is no longer root, they cannot be
  // changed. Root's own groups must not lend their rights either.
  if (::setgroups(1, &info.st_gid) != 0 || ::setegid(info.st_gid) != 0 ||
      ::seteuid(info.st_uid) != 0) {
    Restore();
    ok_ = false;
    return;
  }
  switched_ = true;
}

ActingAsOwner::~ActingAsOwner() {
  if (switched_) Restore();
}

void ActingAsOwner::Restore() {
  (void)!::seteuid(0);
  (void)!::setegid(saved_gid_);
  (void)!::setgroups(saved_groups_.size(), saved_groups_.data());
}

}  // namespace pelk::deliver
