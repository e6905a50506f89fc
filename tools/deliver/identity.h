#pragma once
// Working in a user's mail directory with that user's rights. An agent
// started by root can enter every mail directory, but what lies in one is
// its owner's to choose: a link planted as a job's text, a mailbox or a
// lock file would otherwise have root read, append to or truncate a file
// of the owner's choosing. So while the agent reads or writes there, its
// effective user and group are the directory's owner's, and the files it
// creates (a first mailbox, a lock file) belong to that user as the
// mailer's own would. An agent that is not root changes nothing.

#include <sys/types.h>

#include <filesystem>
#include <vector>

namespace pelk::deliver {

class ActingAsOwner {
 public:
  /// Takes on the owner of `directory` when the process runs as root and
  /// the directory belongs to somebody else.
  explicit ActingAsOwner(const std::filesystem::path& directory);
  ~ActingAsOwner();
  ActingAsOwner(const ActingAsOwner&) = delete;
  ActingAsOwner& operator=(const ActingAsOwner&) = delete;

  /// False when the owner's identity could not be taken on (or the
  /// directory could not be examined): nothing may then be done there.
  bool ok() const { return ok_; }

 private:
  void Restore();

  bool ok_ = true;
  bool switched_ = false;
  gid_t saved_gid_ = 0;
  std::vector<gid_t> saved_groups_;
};

}  // namespace pelk::deliver
