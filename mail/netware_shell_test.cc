// The mailer's semaphore open on the emulated server when another program
// holds the whole of the semaphore's file: that is somebody at the mailbox.

#include "mail/netware_shell.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dos/test_temp_tree.h"
#include "platform/netware/emulated_shell.h"
#include "platform/netware/file_server.h"
#include "platform/netware/semaphores.h"

namespace pelk::mail {
namespace {

namespace fs = std::filesystem;
namespace emu = netware::emu;

// A child that write-locks all of `file` and waits to be killed; returns
// once the lock is taken.
pid_t HoldWholeFile(const fs::path& file) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(file.c_str(), O_RDWR);
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    const char ok = fd >= 0 && ::fcntl(fd, F_SETLK, &whole) == 0 ? 'y' : 'n';
    (void)::write(ready[1], &ok, 1);
    ::pause();
    ::_exit(0);
  }
  char ok = 'n';
  (void)::read(ready[0], &ok, 1);
  ::close(ready[0]);
  ::close(ready[1]);
  return ok == 'y' ? pid : (::kill(pid, SIGKILL), ::waitpid(pid, nullptr, 0), -1);
}

TEST(NetWareShellTest, ASemaphoreWhoseFileAnotherProgramHoldsWholeIsBusyNotFree) {
  dos::TempTree tree;
  const fs::path system = tree / "SYSTEM";
  std::string error;
  emu::FileServer server(system);
  ASSERT_TRUE(server.Create(error)) << error;
  ASSERT_TRUE(server.StoreBindery({{"JO", 0x1A, 1, "Jo Smith"}}, error)) << error;
  emu::StationSettings station;
  station.login_name = "JO";
  emu::EmulatedShell emulated(system, station);
  NetWareShell shell(emulated);

  const ShellServices::Opened first = shell.OpenSemaphore("JO mailbox", 1);
  ASSERT_EQ(first.open_count, 1) << "alone at first";
  shell.CloseSemaphore(first.handle);
  const fs::path file = system / "SEMAPHOR" / (emu::SemaphoreHashName("JO mailbox") + "-0");
  ASSERT_TRUE(fs::exists(file));

  const pid_t holder = HoldWholeFile(file);
  ASSERT_GT(holder, 0);
  const ShellServices::Opened held = shell.OpenSemaphore("JO mailbox", 1);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  EXPECT_GT(held.open_count, 1) << "a failed open here must not read as nobody else";
}

}  // namespace
}  // namespace pelk::mail
