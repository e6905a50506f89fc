/*
 * Checks LockFile against the protocol in its header. A lock it creates holds until Unlock removes
 * it, and a second LockFile or a hand-made flock holder sees kHeld. A leftover file nobody holds
 * is reported stale and is taken over only on request. Links and missing folders end in kError
 * with the errno that error() gives. Each test uses its own TempDir, so lock paths never collide.
 */
#include "mailbox/lock_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "mailbox/test_mailbox_files.h"

namespace pelk::mail {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;
using Attempt = LockFile::Attempt;

TEST(LockFileTest, CreatesHoldsAndRemovesItsOwnLock) {
  TempDir dir;
  LockFile mine(dir / "USER.LCK");
  ASSERT_EQ(mine.TryLock(false), Attempt::kTaken);
  EXPECT_EQ(ReadFile(dir / "USER.LCK"), kLockFileLine);

  LockFile other(dir / "USER.LCK");  // a second opener: another program
  // The exclusive create fails with EEXIST and the plain open succeeds, but TakeOver's
  // non-blocking flock fails while mine keeps its descriptor locked, so passing true changes
  // nothing.
  EXPECT_EQ(other.TryLock(true), Attempt::kHeld) << "a live lock is never taken over";
  // other holds nothing (fd_ is -1), so its Unlock returns at once.
  other.Unlock();
  EXPECT_TRUE(mine.Exists()) << "unlocking without holding removes nothing";

  mine.Unlock();
  EXPECT_FALSE(mine.Exists());
  // Once mine has unlinked the file, other's exclusive create succeeds.
  EXPECT_EQ(other.TryLock(false), Attempt::kTaken);
}

TEST(LockFileTest, AFileNobodyHoldsIsStaleAndTakenOverOnlyWhenAsked) {
  TempDir dir;
  WriteFile(dir / "USER.LCK", "left behind\r\n");
  LockFile lock(dir / "USER.LCK");
  // The leftover has no flock on it, so TakeOver gets the lock and finds the path still names the
  // file; with false it closes the file, dropping the lock, and leaves the bytes alone.
  EXPECT_EQ(lock.TryLock(false), Attempt::kStale);
  EXPECT_EQ(ReadFile(dir / "USER.LCK"), "left behind\r\n");
  EXPECT_FALSE(lock.Held());
  EXPECT_EQ(lock.TryLock(true), Attempt::kTaken);
  EXPECT_EQ(ReadFile(dir / "USER.LCK"), kLockFileLine);
  lock.Unlock();
  EXPECT_FALSE(lock.Exists());
}

TEST(LockFileTest, AWriterHoldingTheFileWithFlockIsWaitedFor) {
  TempDir dir;
  // The delivery agent's side of the protocol, done by hand.
  int fd = ::open((dir / "USER.LCK").c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  LockFile lock(dir / "USER.LCK");
  // In both modes the agent's flock makes TakeOver's LOCK_NB attempt fail.
  EXPECT_EQ(lock.TryLock(true), Attempt::kHeld);
  EXPECT_EQ(lock.TryLock(false), Attempt::kHeld);
  ::unlink((dir / "USER.LCK").c_str());
  ::close(fd);
  // The agent unlinks before it closes, as the protocol orders, so the path is free and the
  // exclusive create succeeds.
  EXPECT_EQ(lock.TryLock(false), Attempt::kTaken);
}

TEST(LockFileTest, ALinkPlantedAsTheLockFileIsRefusedAndItsTargetLeftAlone) {
  struct Case {
    const char* what;
    void (*plant)(const std::filesystem::path& target, const std::filesystem::path& lock);
  };
  const Case cases[] = {
      {"symbolic link", [](const auto& target, const auto& lock) {
         std::filesystem::create_symlink(target, lock);
       }},
      {"hard link", [](const auto& target, const auto& lock) {
         std::filesystem::create_hard_link(target, lock);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir / "precious", "somebody else's data\n");
    c.plant(dir / "precious", dir / "USER.LCK");
    LockFile lock(dir / "USER.LCK");
    for (bool take_over : {false, true}) {
      // For the symbolic link, the exclusive create fails with EEXIST without following it, and
      // the O_NOFOLLOW reopen fails with ELOOP. For the hard link, the reopen succeeds, but
      // st_nlink is 2, so PlainFile fails and ELOOP is set by hand.
      EXPECT_EQ(lock.TryLock(take_over), Attempt::kError);
      EXPECT_EQ(lock.error(), ELOOP);
      EXPECT_FALSE(lock.Held());
    }
    lock.Unlock();
    EXPECT_EQ(ReadFile(dir / "precious"), "somebody else's data\n");
    // The lock was never held, so Unlock leaves the planted link in place.
    EXPECT_TRUE(lock.Exists()) << "a lock that is not ours is not removed";
  }
}

TEST(LockFileTest, ADanglingSymbolicLinkCreatesNothingAtItsTarget) {
  TempDir dir;
  std::filesystem::create_symlink(dir / "made", dir / "USER.LCK");
  LockFile lock(dir / "USER.LCK");
  // O_CREAT with O_EXCL does not follow the link, so no file appears at its target.
  EXPECT_EQ(lock.TryLock(true), Attempt::kError);
  EXPECT_FALSE(std::filesystem::exists(dir / "made"));
}

TEST(LockFileTest, AMissingFolderIsAnError) {
  TempDir dir;
  LockFile lock(dir / "nowhere" / "USER.LCK");
  EXPECT_EQ(lock.TryLock(true), Attempt::kError);
  // The exclusive create fails with ENOENT rather than EEXIST, so TryLock returns at once with
  // that errno.
  EXPECT_EQ(lock.error(), ENOENT);
}

}  // namespace
}  // namespace pelk::mail
