/*
 * Tests NextSequenceNumber against real files. It checks how the counter advances and wraps, which
 * numbers it passes over and which lock file it creates. It also checks that numbers stay distinct
 * across concurrent processes and that a file another user leaves under the counter's name is
 * replaced. The concurrency and ownership tests fork children and judge them by exit status.
 */
#include "queue/sequence_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "platform/dos/files.h"
#include "platform/dos/test_other_user.h"
#include "queue/queue_test_util.h"

namespace pelk::queue {
namespace {

using testing::ReadBytes;
using testing::TempMailDirectory;
using testing::WriteBytes;
namespace fs = std::filesystem;

TEST(NextSequenceNumber, AdvancesTheCounterAndLocksTheJob) {
  struct Case {
    const char* what;
    // An empty optional means no sequence file is created at all.
    std::optional<std::string> sequence;  // nullopt: no file
    int16_t want;
    const char* lock_name;
  } cases[] = {
      {"first message ever", std::nullopt, 1, "1.lck"},
      {"counter 41", "41\r\n", 42, "42.lck"},
      {"wraps after 32767", "32767\r\n", -32768, "-32768.lck"},
      {"negative numbers count upwards", "-2\r\n", -1, "-1.lck"},
      {"text counts as 0", "hello\r\n", 1, "1.lck"},
      {"empty file counts as 0", "", 1, "1.lck"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempMailDirectory dir;
    if (c.sequence) WriteBytes(dir / "SEQUENCE.SEQ", *c.sequence);
    auto n = NextSequenceNumber(dir.dir());
    ASSERT_TRUE(n.ok()) << n.error();
    EXPECT_EQ(*n, c.want);
    EXPECT_TRUE(fs::exists(dir / c.lock_name));
    // The counter file is rewritten to exactly the new number and CRLF, with any old bytes cut
    // away.
    EXPECT_EQ(ReadBytes(dir / "SEQUENCE.SEQ"), std::to_string(c.want) + "\r\n");
  }
}

TEST(NextSequenceNumber, PassesOverNumbersStillInUse) {
  TempMailDirectory dir;
  WriteBytes(dir / "sequence.seq", "0\r\n");  // another case of the same name
  WriteBytes(dir / "1.wrk", "");
  WriteBytes(dir / "2.txt", "");
  WriteBytes(dir / "3.LCK", "");
  // Numbers 1 to 3 each have one job file in some case, so 4 is the first free one; the broadcast
  // spelling names its lock 4.LCK.
  auto n = NextSequenceNumber(dir.dir(), kBroadcastSpelling);
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(*n, 4);
  EXPECT_TRUE(fs::exists(dir / "4.LCK"));
  EXPECT_EQ(ReadBytes(dir / "sequence.seq"), "4\r\n");
  // The existing lower-case counter is used, and no second file in another case is made.
  EXPECT_FALSE(fs::exists(dir / "SEQUENCE.SEQ"));
}

TEST(NextSequenceNumber, MissingDirectoryIsAnError) {
  TempMailDirectory dir;
  auto n = NextSequenceNumber((dir / "nowhere").string());
  EXPECT_FALSE(n.ok());
  EXPECT_EQ(n.error(), dos::kPathNotFound);
}

// Processes that send at the same moment never share a number.
TEST(NextSequenceNumber, ConcurrentWritersGetDistinctNumbers) {
  TempMailDirectory dir;
  // Four writers of fifty numbers each in a fresh directory give 200 distinct numbers, and the
  // counter ends at 200.
  constexpr int kWriters = 4;
  constexpr int kEach = 50;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = ::fork();
    if (pid == 0) {
      std::ofstream log(dir / ("taken" + std::to_string(w)));
      for (int i = 0; i < kEach; ++i) {
        auto n = NextSequenceNumber(dir.dir());
        // _exit ends the child without running exit handling copied from the parent; a failure
        // shows up as status 1.
        if (!n.ok()) ::_exit(1);
        log << *n << "\n";
      }
      log.close();
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<int> taken;
  for (int w = 0; w < kWriters; ++w) {
    std::ifstream log(dir / ("taken" + std::to_string(w)));
    // insert returns false for a number already seen, which means two writers got the same number.
    for (int n; log >> n;) EXPECT_TRUE(taken.insert(n).second) << "number " << n << " twice";
  }
  EXPECT_EQ(taken.size(), static_cast<size_t>(kWriters * kEach));
  EXPECT_EQ(ReadBytes(dir / "SEQUENCE.SEQ"), std::to_string(kWriters * kEach) + "\r\n");
}

// What another user leaves under the sequence file's name is replaced by a
// file of ours, never written through nor waited for; the count goes on.
TEST(NextSequenceNumber, ALinkUnderTheNameIsNeverWrittenThrough) {
  TempMailDirectory dir;
  // The linked file holds a counter value and more, and it must come through unchanged.
  WriteBytes(dir / "victim", "41\r\nprecious\r\n");
  std::filesystem::create_symlink(dir / "victim", dir / "SEQUENCE.SEQ");
  auto n = NextSequenceNumber(dir.dir());
  ASSERT_TRUE(n.ok()) << n.error();
  // The link is not read, so the count starts over at 1 rather than 42.
  EXPECT_EQ(*n, 1) << "a link is no counter, not even to read";
  EXPECT_EQ(ReadBytes(dir / "victim"), "41\r\nprecious\r\n");
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "SEQUENCE.SEQ"));
  EXPECT_EQ(ReadBytes(dir / "SEQUENCE.SEQ"), "1\r\n");
}

TEST(NextSequenceNumber, AnotherUsersFileHeldLockedIsReplacedNotWaitedFor) {
  PELK_SKIP_UNLESS_ROOT();
  // Root is needed to act as a second user, and the directory is made sticky and world-writable so
  // that user can create a file in it.
  TempMailDirectory dir;
  ::chmod(dir.path().c_str(), 01777);  // a mail folder others may write in
  // The pipe makes the parent wait until the other user's file exists and is locked.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t holder = ::fork();
  if (holder == 0) {
    // The other user plants the counter, keeps it locked and never ends.
    if (!dos::testing::BecomeOtherUser()) ::_exit(1);
    int fd = ::open((dir / "SEQUENCE.SEQ").c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    if (fd < 0 || ::write(fd, "41\r\n", 4) != 4 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
    (void)!::write(ready[1], "y", 1);
    // Keeps the lock held until the parent kills this child.
    for (;;) ::pause();
  }
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  // Bounded in a child of its own: a sender that waits for the other
  // user's lock would never come back.
  pid_t sender = ::fork();
  // If the sender waited on the lock for good, the alarm would end it by signal and the exit check
  // below would fail.
  if (sender == 0) {
    ::alarm(20);
    // 42 shows that the number left in the other user's file is carried over into the replacement.
    auto n = NextSequenceNumber(dir.dir());
    ::_exit(n.ok() && *n == 42 ? 0 : 1);
  }
  // The sender is reaped before the holder is killed, so the lock stayed held throughout the
  // sender's run.
  int status = 0;
  ::waitpid(sender, &status, 0);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  struct stat info {};
  ASSERT_EQ(::stat((dir / "SEQUENCE.SEQ").c_str(), &info), 0);
  // The replaced counter belongs to the test's effective user and has the default mode.
  EXPECT_EQ(info.st_uid, ::geteuid()) << "the counter is ours again";
  EXPECT_EQ(info.st_mode & 0777, dos::DefaultFileMode());
}

}  // namespace
}  // namespace pelk::queue
