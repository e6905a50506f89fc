// Exactly once across a stop of the agent: an agent killed once a message
// is in a mailbox but before its job is removed, and the records such a
// stop leaves in every state of the append, settled by the next run.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tools/deliver/agent.h"
#include "tools/deliver/delivery_journal.h"
#include "tools/deliver/test_volume.h"

namespace pelk::deliver {
namespace {

using testing::TestVolume;
namespace fs = std::filesystem;

constexpr char kEnvelope[] = "pelk.test\r\nme@pelk.test\r\njsmith@pelk.test\r\n";

std::string Text(int n) { return "Subject: s\r\n\r\nBody " + std::to_string(n) + "\r\n"; }

class AgentJournalTest : public ::testing::Test {
 protected:
  AgentOptions Options() {
    AgentOptions options;
    options.volume = VolumeAt(volume_.root());
    options.local_hosts = LocalHosts(options.volume);
    options.log = [this](const std::string& line) { log_.push_back(line.substr(20)); };
    options.lock_patience = std::chrono::milliseconds(200);
    return options;
  }
  fs::path Mailbox() const { return volume_.MailDir("JSMITH") / "JSMITH.MSG"; }
  // A record as an agent stopped in the middle of job 1 leaves it.
  void RecordAppend(const std::string& bytes, int64_t offset, bool appended) {
    DeliveryJournal journal;
    ASSERT_EQ(journal.Open(volume_.root() / "SYSTEM" / "DELIVER.JNL"), "");
    AppendIntent intent{volume_.MailDir("ME"), 1, mail::IdentityOf(volume_.MailDir("ME") / "1.TXT"),
                        volume_.MailDir("JSMITH"), "JSMITH", mail::IdentityOf(Mailbox()), offset, bytes,
                        appended};
    ASSERT_TRUE(journal.Begin(intent));
  }

  // Jobs 1 to 3 queued; an agent killed once job 1 is in the mailbox, before
  // the job is removed; then a whole run: each message stands there once.
  void KillAfterTheFirstAppendAndRunAgain() {
    for (int n = 1; n <= 3; ++n) volume_.PutJob("ME", n, kEnvelope, Text(n));
    pid_t agent = ::fork();
    if (agent == 0) {
      AgentOptions options = Options();
      options.after_append = [] { ::raise(SIGKILL); };
      Agent(options).RunOnce();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(agent, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "killed between the append and the removal";
    ASSERT_EQ(TestVolume::Count(volume_.Mailbox("JSMITH"), "\r\nBody "), 1);

    PassCounts counts = Agent(Options()).RunOnce();
    EXPECT_EQ(counts.delivered, 2);
    const std::string mailbox = volume_.Mailbox("JSMITH");
    for (int n = 1; n <= 3; ++n) {
      SCOPED_TRACE(n);
      EXPECT_EQ(TestVolume::Count(mailbox, "\r\nBody " + std::to_string(n) + "\r\n"), 1);
      EXPECT_FALSE(volume_.HasJob("ME", n));
    }
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.front(), "1A/1: was delivered to JSMITH before the agent stopped; job removed");
    EXPECT_EQ(TestVolume::Read(volume_.root() / "SYSTEM" / "DELIVER.JNL"), "");
  }

  TestVolume volume_;
  std::vector<std::string> log_;
};

TEST_F(AgentJournalTest, AnAgentKilledBeforeRemovingTheJobDeliversItOnce) {
  KillAfterTheFirstAppendAndRunAgain();
}

// On a shared volume the agent runs as root and works in each private mail
// directory with its owner's rights: the sender's job is out of the
// recipient's sight, and the record must still name it.
TEST_F(AgentJournalTest, AKilledAgentDeliversOnceBetweenTwoUsersPrivateDirectories) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the mail directories two owners";
  fs::permissions(volume_.root(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  constexpr uid_t kSender = 4241, kRecipient = 4242;
  for (const auto& [login, owner] : {std::pair{"ME", kSender}, std::pair{"JSMITH", kRecipient}}) {
    const fs::path directory = volume_.MailDir(login);
    ASSERT_EQ(::chown(directory.c_str(), owner, owner), 0);
    fs::permissions(directory, fs::perms::owner_all);
  }
  KillAfterTheFirstAppendAndRunAgain();
}

// Every state a stop can leave the append of job 1 in.
TEST_F(AgentJournalTest, TheNextRunSettlesWhatTheStopLeft) {
  const std::string old = "From a@x d\r\n\r\nold\r\n";
  const std::string bytes = "From me@pelk.test today\r\nSubject: s\r\n\r\nBody 1\r\n\r\n";
  struct Case {
    const char* what;
    std::string mailbox_before;  // the mailbox as the stop left it
    bool appended;
    std::string replaced_by;  // not empty: the mailer wrote it back meanwhile
    std::string expected;     // empty: delivered anew, exactly once
  };
  const Case cases[] = {
      {"written whole, not yet marked", old + bytes, false, "", old + bytes},
      {"marked written", old + bytes, true, "", old + bytes},
      {"stopped half-way", old + bytes.substr(0, 20), false, "", old + bytes},
      {"stopped half-way over a Ctrl-Z end", old + bytes.substr(0, 2) + "\x1A\x1A", false, "",
       old + bytes},
      {"stopped before the first byte", old, false, "", ""},
      {"written whole, then written back by the mailer", old + bytes, false,
       "From a@x d\r\nStatus: Read\r\n\r\nold\r\n" + bytes, "From a@x d\r\nStatus: Read\r\n\r\nold\r\n" + bytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    volume_.PutJob("ME", 1, kEnvelope, Text(1));
    TestVolume::Write(Mailbox(), c.mailbox_before);
    RecordAppend(bytes, static_cast<int64_t>(old.size()), c.appended);
    if (!c.replaced_by.empty()) {
      fs::remove(Mailbox());
      TestVolume::Write(Mailbox(), c.replaced_by);
    }
    Agent(Options()).RunOnce();
    const std::string mailbox = volume_.Mailbox("JSMITH");
    if (c.expected.empty()) {
      EXPECT_EQ(TestVolume::Count(mailbox, "\r\nBody 1\r\n"), 1) << mailbox;
    } else {
      EXPECT_EQ(mailbox, c.expected);
    }
    EXPECT_FALSE(volume_.HasJob("ME", 1));
    fs::remove(Mailbox());
  }
}

// A record whose job was removed, or whose number a later job has taken,
// leaves that job to be delivered as any other.
TEST_F(AgentJournalTest, ARecordOfAJobThatIsGoneIsDropped) {
  volume_.PutJob("ME", 1, kEnvelope, Text(1));
  TestVolume::Write(Mailbox(), "");
  RecordAppend("From x\r\n\r\nBody 1\r\n", 0, true);
  fs::remove(volume_.MailDir("ME") / "1.TXT");
  volume_.PutJob("ME", 1, kEnvelope, Text(2));  // a new job, number 1 again
  Agent(Options()).RunOnce();
  EXPECT_EQ(TestVolume::Count(volume_.Mailbox("JSMITH"), "\r\nBody 2\r\n"), 1);
  EXPECT_FALSE(volume_.HasJob("ME", 1));
}

TEST(DeliveryJournal, ARecordReadsBackAsWrittenAndACutOneIsNone) {
  AppendIntent intent{"/v/MAIL/1A", -32768, {1, 2, 3}, "/v/MAIL/2B", "JSMITH", {4, 5, 6}, 77,
                      std::string("From x\r\n\0\x1A\r\n", 12), true};
  std::optional<AppendIntent> back = ParseIntent(FormatIntent(intent));
  ASSERT_TRUE(back);
  EXPECT_EQ(FormatIntent(*back), FormatIntent(intent));
  const std::string text = FormatIntent(intent);
  EXPECT_FALSE(ParseIntent(text.substr(0, text.size() - 1)));
  EXPECT_FALSE(ParseIntent(""));
}

}  // namespace
}  // namespace pelk::deliver
