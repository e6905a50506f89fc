/*
 * Tests building a mailbox entry and appending it to a user's mailbox on a temporary volume. Each
 * test makes its own TestVolume, so mail directories and lock files start empty. The lock test
 * holds a mail::LockFile itself to play the mailer at work. The write-failure test lowers the
 * process's file size limit around a single append.
 */
#include "tools/deliver/mailbox.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "mailbox/lock_file.h"
#include "tools/deliver/test_volume.h"

namespace pelk::deliver {
namespace {

using testing::TestVolume;
namespace fs = std::filesystem;

// A fixed time keeps the envelope line's time text the same on every run.
const dos::DateTime kNow{2026, 12, 12, 6, 13, 5, 7, 0};

TEST(MailboxEntry, QuotesFromLinesAndEndsWithAnEmptyLine) {
  // Only a body line starting with "From " is quoted with '>'; "From:" and lower-case "from" are
  // left as they are, every line ends in CR LF, and an empty line closes the entry.
  EXPECT_EQ(MailboxEntry("me@pelk.test", {"Subject: x", "", "From here on", "From: y", "from z"},
                         kNow),
            "From me@pelk.test Saturday December 12, 2026  1:05:07 p.m.\r\n"
            "Subject: x\r\n\r\n>From here on\r\nFrom: y\r\nfrom z\r\n\r\n");
  // The sender stops at its first blank ("a b" gives "From a " and then the time text), and an
  // empty sender is written as unknown.
  EXPECT_EQ(EnvelopeLine("a b", kNow).substr(0, 8), "From a S");
  EXPECT_EQ(EnvelopeLine("", kNow).substr(0, 13), "From unknown ");
}

TEST(AppendToMailbox, AppendsUnderTheLockAndMendsTheEnd) {
  struct Case {
    const char* what;
    const char* existing_name;  // nullptr: no mailbox yet
    std::string existing;
    std::string want_before_entry;
  } cases[] = {
      {"new mailbox", nullptr, "", ""},
      {"existing mailbox in another case", "jsmith.msg", "old\r\n", "old\r\n"},
      {"a Ctrl-Z at the end is dropped", "JSMITH.MSG", "old\r\n\x1a", "old\r\n"},
      {"a last line without its end gets one", "JSMITH.MSG", "old", "old\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestVolume volume;
    const fs::path dir = volume.MailDir("JSMITH");
    // With no name no mailbox file exists and the append must create JSMITH.MSG; an existing
    // mailbox named in another case must be appended to under its own name, not joined by a second
    // file.
    if (c.existing_name) TestVolume::Write(dir / c.existing_name, c.existing);
    ASSERT_TRUE(AppendToMailbox(dir, "JSMITH", "entry\r\n").ok());
    const fs::path mailbox = dir / (c.existing_name ? c.existing_name : "JSMITH.MSG");
    EXPECT_EQ(TestVolume::Read(mailbox), c.want_before_entry + "entry\r\n");
    // The lock file must be gone after every append.
    EXPECT_FALSE(fs::exists(dir / "JSMITH.LCK"));
  }
}

TEST(AppendToMailbox, WaitsForALiveHolderAndTakesOverAStaleLock) {
  TestVolume volume;
  const fs::path dir = volume.MailDir("JSMITH");
  {
    mail::LockFile mailer(dir / "JSMITH.LCK");
    // While this lock is held live, the append gives up after its 100 ms with kLockViolation,
    // creating no mailbox and leaving the lock file in place.
    ASSERT_EQ(mailer.TryLock(false), mail::LockFile::Attempt::kTaken);
    auto status = AppendToMailbox(dir, "JSMITH", "entry\r\n", std::chrono::milliseconds(100));
    EXPECT_EQ(status.error(), dos::kLockViolation);
    EXPECT_FALSE(fs::exists(dir / "JSMITH.MSG"));
    EXPECT_TRUE(fs::exists(dir / "JSMITH.LCK"));
  }
  // Outside the block the mailer no longer holds the lock, so this file has no live holder; the
  // append must take it over and remove it.
  TestVolume::Write(dir / "JSMITH.LCK", "left by a crashed program\r\n");
  ASSERT_TRUE(AppendToMailbox(dir, "JSMITH", "entry\r\n").ok());
  EXPECT_EQ(TestVolume::Read(dir / "JSMITH.MSG"), "entry\r\n");
  EXPECT_FALSE(fs::exists(dir / "JSMITH.LCK"));
}


// A write that fails half-way (here: the file size limit, as a full disk
// would) leaves the mailbox exactly as it was, its Ctrl-Z end included.
TEST(AppendToMailbox, AFailedWriteLeavesTheMailboxAsItWas) {
  TestVolume volume;
  const fs::path dir = volume.MailDir("JSMITH");
  // These 19 bytes fit under the 40-byte limit below, but the 202-byte entry cannot, so the write
  // fails part way.
  const std::string before = "From a@b x\r\nold\r\n\x1a\x1a";
  TestVolume::Write(dir / "JSMITH.MSG", before);
  struct rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // SIGXFSZ is ignored so that going past the limit makes the write fail with an error instead of
  // ending the test process; the limit and the handler are both put back right after the append,
  // before anything is checked.
  struct sigaction ignore{}, old_action{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &old_action);
  struct rlimit limit = saved;
  limit.rlim_cur = 40;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  auto status = AppendToMailbox(dir, "JSMITH", std::string(200, 'x') + "\r\n");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &old_action, nullptr);
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(TestVolume::Read(dir / "JSMITH.MSG"), before);
  EXPECT_FALSE(fs::exists(dir / "JSMITH.LCK"));
}

}  // namespace
}  // namespace pelk::deliver
