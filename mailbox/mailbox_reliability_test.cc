// A writer process appends 1,000 messages under the lock-file protocol
// while this process indexes, marks, deletes and writes the mailbox back
// again and again. No appended message may be lost or doubled, and a kept
// message may change only in its status line.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <map>
#include <set>
#include <thread>

#include "mailbox/lock_file.h"
#include "mailbox/mailbox_rewrite.h"
#include "mailbox/test_mailbox_files.h"

namespace pelk::mail {
namespace {

using testing::ReadFile;
using testing::TempDir;

constexpr int kMessages = 1000;

std::string Numbered(int n) {
  return "From writer@x Sat Dec 12 10:00:00 2026\nSubject: msg " + std::to_string(n) +
         "\n\nbody " + std::to_string(n) + " line 1\nbody " + std::to_string(n) + " line 2\n";
}

constexpr const char* kBoxVariable = "PELK_RELIABILITY_BOX";

// A lock file nobody holds can only be the other side's after it died;
// taking it over then keeps the test from waiting for ever.
void Lock(LockFile& lock) {
  for (;;) {
    LockFile::Attempt attempt = lock.TryLock(false);
    if (attempt == LockFile::Attempt::kStale) attempt = lock.TryLock(true);
    if (attempt == LockFile::Attempt::kTaken) return;
    ASSERT_NE(attempt, LockFile::Attempt::kError) << lock.error();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// The writer process: this test binary started again with a filter that
// runs only this, and the mailbox's path in the environment.
TEST(MailboxReliabilityWriter, AppendsUnderTheLock) {
  const char* box_text = std::getenv(kBoxVariable);
  if (!box_text) GTEST_SKIP() << "runs only as the writer of the reliability test";
  const std::filesystem::path box = box_text;
  const std::filesystem::path lck = box.parent_path() / "JO.LCK";
  for (int n = 1; n <= kMessages; ++n) {
    LockFile lock(lck);
    Lock(lock);
    // Opened only under the lock: the reader replaces the file.
    int fd = ::open(box.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    std::string text = Numbered(n);
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
    lock.Unlock();
  }
}

pid_t StartWriter(const std::filesystem::path& box) {
  ::setenv(kBoxVariable, box.c_str(), 1);
  static char self[] = "/proc/self/exe";
  static char filter[] = "--gtest_filter=MailboxReliabilityWriter.*";
  char* argv[] = {self, filter, nullptr};
  pid_t pid = ::fork();
  if (pid == 0) {
    int quiet = ::open("/dev/null", O_WRONLY);  // its report is its exit code
    if (quiet >= 0) ::dup2(quiet, 1);
    ::execv(self, argv);
    _exit(127);
  }
  ::unsetenv(kBoxVariable);
  return pid;
}

// "msg N"; 0 for the overflow entry, which stands for the rest of the file.
int NumberOf(const MessageEntry& entry) {
  if (!entry.subject_text.starts_with("msg ")) return 0;
  return std::atoi(entry.subject_text.c_str() + 4);
}

std::string WithoutStatusLines(const std::string& text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t nl = text.find('\n', at);
    std::string line = text.substr(at, nl - at + 1);
    if (!line.starts_with("Status:")) out += line;
    at = nl + 1;
  }
  return out;
}

TEST(MailboxReliabilityTest, AppendsDuringRepeatedWriteBacksAreKeptExactlyOnce) {
  TempDir dir;
  const auto box = dir / "JO.MSG", lck = dir / "JO.LCK";
  pid_t writer = StartWriter(box);
  ASSERT_GT(writer, 0);

  std::set<int> deleted;
  int rounds = 0, status = 0;
  bool writer_done = false;
  while (!writer_done || rounds == 0) {
    writer_done = ::waitpid(writer, &status, WNOHANG) == writer;
    LockFile lock(lck);
    Lock(lock);
    MessageIndex index;
    ASSERT_EQ(IndexMailbox(box, MailMode::kNormal, &index), 0);
    for (MessageEntry& entry : index.entries) {
      int n = NumberOf(entry);
      if (n == 0) continue;
      if (n % 7 == 0) {
        entry.delete_mark = true;
        deleted.insert(n);
      }
      if (n % 3 == 0) entry.read_flag = 1;
    }
    RewriteResult result = RewriteMailbox(box, index, {"From JO@x today", {}});
    ASSERT_EQ(result.error, 0);
    lock.Unlock();
    ++rounds;
  }
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  std::string final_text = ReadFile(box);
  std::map<int, int> seen;
  for (std::size_t at = final_text.find("Subject: msg "); at != std::string::npos;
       at = final_text.find("Subject: msg ", at + 1)) {
    ++seen[std::atoi(final_text.c_str() + at + 13)];
  }
  for (int n = 1; n <= kMessages; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(seen[n], deleted.count(n) ? 0 : 1);
  }
  std::string expected;
  for (int n = 1; n <= kMessages; ++n) {
    if (!deleted.count(n)) expected += Numbered(n);
  }
  EXPECT_EQ(WithoutStatusLines(final_text), expected);
  EXPECT_GT(rounds, 1);
}

}  // namespace
}  // namespace pelk::mail
