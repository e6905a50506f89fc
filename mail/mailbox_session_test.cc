// The mailer's mailbox operations against other programs: new mail found
// while waiting for a key, the busy semaphore, a lock file held or left
// behind, and the 200-entry index with the write-back that makes room.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "mail/test_mailer_fixture.h"

namespace pelk::mail {
namespace {

namespace k = toolkit;
using testing::MailerTest;
using testing::Message;
using testing::ReadFile;
using testing::WriteFile;

void Append(const std::filesystem::path& path, const std::string& text) {
  WriteFile(path, ReadFile(path) + text);
}

TEST_F(MailerTest, NewMailShowsUpWithinTheInterval) {
  WriteFile(mailbox(), Message("a"));
  Start();
  Append(mailbox(), Message("b"));
  IdleFor(3);
  EXPECT_EQ(Text(3, 3, 15), "1 message      ") << "not before INTERVAL seconds";
  IdleFor(3);
  EXPECT_EQ(Text(3, 3, 15), "2 messages     ");
  EXPECT_EQ(Text(12, 7, 4), "b@ex");
}

TEST_F(MailerTest, NewMailWaitsWhileALockFileExistsAndIgnoresAShrinkingFile) {
  WriteFile(mailbox(), Message("a") + Message("b"));
  Start();
  WriteFile(lock_file(), "busy\r\n");
  Append(mailbox(), Message("c"));
  IdleFor(6);
  EXPECT_EQ(Text(3, 3, 15), "2 messages     ");
  std::filesystem::remove(lock_file());
  IdleFor(5);
  EXPECT_EQ(Text(3, 3, 15), "3 messages     ");

  WriteFile(mailbox(), Message("a"));  // another program removed messages
  IdleFor(6);
  EXPECT_EQ(Text(3, 3, 15), "3 messages     ");
}

TEST_F(MailerTest, NoNewMailCheckWhileModalOrWithUpdateOff) {
  WriteFile(mailbox(), Message("a"));
  Start();
  Append(mailbox(), Message("b"));
  mailer_->set_modal(true);
  IdleFor(6);
  EXPECT_EQ(Text(3, 3, 15), "1 message      ");
  mailer_->set_modal(false);
  config_.update = "N";
  IdleFor(6);
  EXPECT_EQ(Text(3, 3, 15), "1 message      ");
}

TEST_F(MailerTest, ASecondMailerWaitsOnTheBusySemaphore) {
  WriteFile(mailbox(), Message("a"));
  Start();
  std::string shown;
  on_pause_ = [&] { shown = Row(25); };
  shell_.set_others(5);
  mailer_->ReadMailbox();
  EXPECT_NE(shown.find("  Mailbox Busy  "), std::string::npos);
  EXPECT_EQ(shown.substr(1, 3), "\xCD\xCD\xCD");
  EXPECT_GE(shell_.examinations(), 5);
  EXPECT_EQ(Text(3, 3, 15), "1 message      ");
}

// Another program that holds the mailbox and never lets go: "Mailbox Busy"
// stays as long as it does, but Esc leaves the wait, and the mailbox, the
// list and the pending marks stay as they were.
TEST_F(MailerTest, EscLeavesABusyMailboxAsItWas) {
  struct Case {
    const char* what;
    bool by_lock_file;
    bool alt_u;  // else a reading with marks pending
  };
  const Case cases[] = {
      {"the semaphore held, a reading", false, false},
      {"a lock file held, a reading", true, false},
      {"the semaphore held, Alt-U", false, true},
      {"a lock file held, Alt-U", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = Message("a") + Message("b");
    WriteFile(mailbox(), text);
    mailer_.reset();
    Start();
    Keys({k::kDel});
    int holder = -1;
    if (c.by_lock_file) {
      holder = ::open(lock_file().c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
      ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    } else {
      shell_.set_others(1 << 30);
    }
    int pauses = 0;
    std::string busy_row;
    on_pause_ = [&] {
      if (++pauses == 50) {
        busy_row = Row(25);
        backend_->Key(0x01, k::kEsc);
      }
      if (pauses == 500) {  // a second wait: let it end
        shell_.set_others(0);
        if (holder >= 0) ::close(holder);
        holder = -1;
      }
    };
    Append(mailbox(), Message("c"));
    if (c.alt_u) {
      Keys({k::AltLetter('U')});
    } else {
      mailer_->ReadMailbox();
    }
    EXPECT_EQ(pauses, 50) << "one wait, ended by Esc";
    EXPECT_NE(busy_row.find(c.by_lock_file ? "Mailbox busy, waiting ..." : "Mailbox Busy"),
              std::string::npos) << busy_row;
    EXPECT_NE(Row(25).find("  Mailbox Busy: left as it was  "), std::string::npos) << Row(25);
    EXPECT_TRUE(mailer_->changes_pending());
    EXPECT_TRUE(mailer_->index().Entry(2).delete_mark);
    EXPECT_EQ(Text(3, 3, 15), "2 messages     ");
    EXPECT_EQ(ReadFile(mailbox()), text + Message("c"));
    if (holder >= 0) {
      EXPECT_TRUE(std::filesystem::exists(lock_file())) << "the holder's file stays";
      ::unlink(lock_file().c_str());
      ::close(holder);
    }
    shell_.set_others(0);
    on_pause_ = nullptr;
    // Once the other program lets go, new mail is read in as ever, and the
    // marks that waited are written back with it.
    IdleFor(6);
    EXPECT_EQ(Text(12, 7, 4), "c@ex");
    EXPECT_EQ(ReadFile(mailbox()), Message("a") + Message("c"));
  }
}

// Esc at the very first reading: the list is empty until the other program
// lets go, then the mailbox is read as at start-up, the newest on top.
TEST_F(MailerTest, AFirstReadingLeftBusyComesOnceTheMailboxIsFree) {
  WriteFile(mailbox(), Message("a") + Message("b"));
  shell_.set_others(1 << 30);
  on_pause_ = [&] { backend_->Key(0x01, k::kEsc); };
  Start();
  EXPECT_EQ(Text(5, 7, 15), "No Mail for JO ");
  EXPECT_NE(Row(25).find("Mailbox Busy: left as it was"), std::string::npos);
  shell_.set_others(0);
  on_pause_ = nullptr;
  IdleFor(6);
  EXPECT_EQ(Text(3, 3, 15), "2 messages     ");
  EXPECT_EQ(mailer_->position().current, 2);
}

TEST_F(MailerTest, TwoMailersWaitingOnEachOtherForTheSemaphoreBothGetOn) {
  WriteFile(mailbox(), Message("a"));
  Start();
  // The other mailer is itself waiting for our open to go before it can
  // finish: waiting with ours kept open would never end.
  shell_.set_others(3, /*waits_for_us=*/true);
  int pauses = 0;
  on_pause_ = [&] {
    if (++pauses == 1000) shell_.set_others(0);  // ends the wait if it is stuck
  };
  mailer_->ReadMailbox();
  EXPECT_LT(pauses, 1000) << "the mailers waited on each other";
  EXPECT_EQ(Text(3, 3, 15), "1 message      ");
}

TEST_F(MailerTest, ALockFileLeftBehindIsTakenOverAfterTheCountDown) {
  WriteFile(mailbox(), Message("a"));
  Start();
  WriteFile(lock_file(), "left by a crash\r\n");
  std::vector<std::string> counts;
  on_pause_ = [&] {
    std::string row = Row(25);
    std::size_t at = row.find("waiting ... ");
    if (at != std::string::npos) {
      std::string count = row.substr(at + 12, row.find(' ', at + 12) - at - 12);
      if (counts.empty() || counts.back() != count) counts.push_back(count);
    }
  };
  mailer_->ReadMailbox();
  // At 0 the lock is taken over at once, with no pause left to look.
  EXPECT_EQ(counts, (std::vector<std::string>{"9", "8", "7", "6", "5", "4", "3", "2", "1"}));
  EXPECT_FALSE(std::filesystem::exists(lock_file())) << "taken over, then released";
}

TEST_F(MailerTest, ALiveHolderIsWaitedForAndItsLockNeverRemoved) {
  WriteFile(mailbox(), Message("a"));
  Start();
  int fd = ::open(lock_file().c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  int pauses = 0;
  bool held_at_zero = false;
  on_pause_ = [&] {
    // Thirty seconds of a slow delivery, then it lets go.
    if (++pauses == 300) {
      held_at_zero = Row(25).find("waiting ... 0 ") != std::string::npos;
      ::unlink(lock_file().c_str());
      ::close(fd);
    }
  };
  Append(mailbox(), Message("b"));
  mailer_->ReadMailbox();
  EXPECT_GE(pauses, 300);
  EXPECT_TRUE(held_at_zero);
  EXPECT_EQ(Text(3, 3, 15), "2 messages     ");

  // Unlocking when another program holds the lock leaves its file alone.
  int other = ::open(lock_file().c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(other, 0);
  mailer_->UnlockMailbox();
  EXPECT_TRUE(std::filesystem::exists(lock_file()));
  ::close(other);
}

TEST_F(MailerTest, TwoHundredFiftyMessagesThenDeleting60MakesRoomForAll) {
  std::string text;
  for (int i = 1; i <= 250; ++i) text += Message("m" + std::to_string(i), 1);
  WriteFile(mailbox(), text);
  Start();
  EXPECT_EQ(Text(3, 3, 15), "200 messages   ");
  EXPECT_EQ(Text(12, 7, 30), "** Max num of msgs exceeded **");
  EXPECT_EQ(Text(44, 7, 33), "** Delete messages to continue **");
  EXPECT_EQ(Text(7, 7, 3), "255") << "entry 200 covers messages 200 to 250";
  for (int n = 1; n <= 60; ++n) {
    mailer_->position().low = n;
    mailer_->position().current = n;
    Keys({k::kDel});
  }
  for (int n = 1; n <= 60; ++n) ASSERT_TRUE(mailer_->index().Entry(n).delete_mark) << n;
  Keys({k::AltLetter('U')});
  EXPECT_EQ(Text(3, 3, 15), "190 messages   ");
  EXPECT_EQ(Text(12, 7, 5), "m250@");
}

// A disk that fills while the mailbox is written back: the program ends
// with the write error the queue reports too, the mailbox stays as it was,
// and no lock file of ours is left to hold up the agent and the next start.
TEST_F(MailerTest, AFullDiskDuringTheWriteBackIsADiskWriteErrorAndLeavesNoLock) {
  std::string text;
  for (int i = 1; i <= 40; ++i) text += Message("m" + std::to_string(i), 20);
  WriteFile(mailbox(), text);
  Start();
  Keys({k::kDel});
  auto write_back_on_a_full_disk = [this] {
    // No file may grow past 4 KiB: the lock file's line fits, the new
    // mailbox does not, as on a disk that fills half-way.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    mailer_->RewriteMailbox();
  };
  EXPECT_EXIT(write_back_on_a_full_disk(), ::testing::ExitedWithCode(101),
              "Runtime error 101: Disk write error .*JO.MSG\n");
  EXPECT_EQ(ReadFile(mailbox()), text);
  EXPECT_FALSE(std::filesystem::exists(lock_file()));
}

std::string SubjectOf(const MessageIndex& index, int n) {
  const std::string& subject = index.Entry(n).subject_text;
  return subject.substr(0, subject.find_last_not_of(' ') + 1);
}

std::string ManyMessages(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += Message("m" + std::to_string(i), 1);
  return text;
}

TEST_F(MailerTest, DelOnTheOverflowEntryOnlyBeeps) {
  const std::string text = ManyMessages(250);
  WriteFile(mailbox(), text);
  Start();
  ASSERT_EQ(mailer_->position().current, 200) << "the bar starts on the newest entry";
  const int beeps = backend_->Beeps();
  Keys({k::kDel});
  EXPECT_EQ(backend_->Beeps(), beeps + 1);
  EXPECT_FALSE(mailer_->index().Entry(200).delete_mark);
  EXPECT_FALSE(mailer_->changes_pending());
  EXPECT_EQ(mailer_->position().current, 200);
  mailer_->ExitMailbox();
  EXPECT_EQ(ReadFile(mailbox()), text);
}

// New mail read in by the idle handler leaves the bar on the message it was
// on, also when marked entries below it go with the write-back.
TEST_F(MailerTest, NewMailKeepsTheBarOnItsMessage) {
  struct Case {
    const char* name;
    int messages;
    int bar_on;
    std::vector<int> deleted;
    int bar_after;
  };
  const Case cases[] = {
      {"a short list", 3, 1, {}, 1},
      {"a full list, marks below the bar", 250, 150, {10, 20}, 148},
      {"the bar on the overflow entry", 250, 200, {5}, 199},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(mailbox(), ManyMessages(c.messages));
    mailer_.reset();
    Start();
    mailer_->position().current = c.bar_on;
    mailer_->position().low = c.bar_on;
    for (int n : c.deleted) mailer_->index().Entry(n).delete_mark = true;
    if (!c.deleted.empty()) mailer_->set_changes_pending(true);
    Append(mailbox(), Message("late", 1));
    IdleFor(6);
    EXPECT_EQ(mailer_->position().current, c.bar_after);
    EXPECT_EQ(SubjectOf(mailer_->index(), c.bar_after), "about m" + std::to_string(c.bar_on));
    EXPECT_EQ(mailer_->index().mailbox_size, static_cast<int64_t>(std::filesystem::file_size(mailbox())))
        << "the new mail was read in";
  }
}

}  // namespace
}  // namespace pelk::mail
