// The agent's lock on a volume against a second agent and against another
// user of the volume's group, who must not be able to stop delivery.

#include "tools/deliver/agent_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "platform/dos/test_other_user.h"
#include "tools/deliver/test_volume.h"

namespace pelk::deliver {
namespace {

using testing::TestVolume;

// A child that runs `hold` and then waits to be killed; the parent learns
// whether `hold` worked.
class Holder {
 public:
  explicit Holder(bool (*hold)(const std::filesystem::path&), const std::filesystem::path& system) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      const char answer = hold(system) ? 'y' : 'n';
      (void)!::write(ready[1], &answer, 1);
      for (;;) ::pause();
    }
    char answer = 0;
    ok_ = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
    ::close(ready[1]);
  }
  ~Holder() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  bool ok() const { return ok_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool ok_ = false;
};

std::string Command() {
  std::ifstream in("/proc/self/comm");
  std::string command;
  std::getline(in, command);
  return command;
}

TEST(AgentLock, ASecondAgentIsToldWhoHoldsTheVolume) {
  TestVolume volume;
  Holder first([](const std::filesystem::path& system) {
    static AgentLock* lock = new AgentLock(system);  // held until the child dies
    return lock->outcome() == AgentLock::Outcome::kTaken;
  }, volume.root() / "SYSTEM");
  ASSERT_TRUE(first.ok());
  AgentLock second(volume.root() / "SYSTEM");
  EXPECT_EQ(second.outcome(), AgentLock::Outcome::kBusy);
  EXPECT_EQ(second.holder(), "process " + std::to_string(first.pid()) + " (" + Command() + ")");
  struct stat info {};
  ASSERT_EQ(::stat(second.path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "the agent's user's alone";
}

// Another user of the group who made DELIVER.LCK first and keeps it locked
// (as could anybody while it was group-writable) stops nothing: the file
// is replaced by the agent's own, which that user cannot even open.
TEST(AgentLock, AnotherUsersLockFileCannotStopDelivery) {
  PELK_SKIP_UNLESS_ROOT();
  TestVolume volume;
  const std::filesystem::path system = volume.root() / "SYSTEM";
  dos::testing::ShareWithOtherUsersGroup(system);
  Holder squatter([](const std::filesystem::path& folder) {
    if (!dos::testing::BecomeOtherUser()) return false;
    int fd = ::open((folder / "DELIVER.LCK").c_str(), O_RDWR | O_CREAT, 0660);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    return fd >= 0 && ::fcntl(fd, F_SETLK, &whole) == 0;
  }, system);
  ASSERT_TRUE(squatter.ok());
  AgentLock lock(system);
  EXPECT_EQ(lock.outcome(), AgentLock::Outcome::kTaken) << lock.problem();
  pid_t child = ::fork();
  if (child == 0) {
    if (!dos::testing::BecomeOtherUser()) ::_exit(1);
    ::_exit(::open((system / "DELIVER.LCK").c_str(), O_RDWR) < 0 && errno == EACCES ? 0 : 2);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the group cannot open it";
}

}  // namespace
}  // namespace pelk::deliver
