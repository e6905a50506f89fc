// The delivery agent's lock on a volume.

#include "tools/deliver/agent_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos/lock_holder.h"
#include "platform/dos/own_file.h"

namespace pelk::deliver {
namespace {

constexpr char kLockName[] = "DELIVER.LCK";
constexpr mode_t kAgentOnly = 0600;

}  // namespace

AgentLock::AgentLock(const std::filesystem::path& system_folder) : path_(system_folder / kLockName) {
  dos::OwnFile own = dos::OpenOwnFile(path_, kAgentOnly);
  if (own.fd < 0) {
    problem_ = own.foreign.empty() ? std::strerror(own.error)
                                   : "it is " + own.foreign + ", which the agent's user cannot remove";
    return;
  }
  fd_ = own.fd;
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (::fcntl(fd_, F_SETLK, &whole) == 0) {
    outcome_ = Outcome::kTaken;
  } else if (errno == EAGAIN || errno == EACCES) {
    outcome_ = Outcome::kBusy;
    holder_ = dos::LockHolderText(fd_);
  } else {
    problem_ = std::strerror(errno);
  }
}

// Closing the file drops the lock; the file itself stays for the next run.
AgentLock::~AgentLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace pelk::deliver
