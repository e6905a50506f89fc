// Sending end to end, without screens: compose files are queued by the
// queue library, the pelk-deliver program (the real binary) delivers them,
// and the mailer's mailbox code reads and writes the mailboxes back.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <set>
#include <thread>

#include "mailbox/lock_file.h"
#include "mailbox/mailbox_index.h"
#include "mailbox/mailbox_rewrite.h"
#include "queue/compose_queue.h"
#include "queue/job_scan.h"
#include "queue/queue_job.h"
#include "tests/tmux_harness.h"
#include "tools/deliver/test_volume.h"

namespace pelk {
namespace {

using deliver::testing::TestVolume;
using pelk::testing::Spawn;
using pelk::testing::WaitForExit;
namespace fs = std::filesystem;

const dos::DateTime kNow{2026, 12, 12, 6, 13, 5, 7, 0};
// A generous bound on waiting for the agent, so a broken agent fails the
// test instead of hanging it; no speed is asserted.
constexpr auto kPatience = std::chrono::minutes(3);

std::string DeliverBinary() {
  const char* bin = std::getenv("PELK_BIN");
  return std::string(bin ? bin : ".") + "/pelk-deliver";
}

// Every test starts here: without the program the waits below would only
// run into their bounds.
class SendEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::access(DeliverBinary().c_str(), X_OK), 0)
        << DeliverBinary() << " is missing; set PELK_BIN to the folder of pelk-deliver";
  }
};

queue::SendSettings Sender(const TestVolume& volume) {
  queue::SendSettings s;
  s.mail_directory = volume.MailDir("ME").string();
  s.user = "ME";
  s.host = "pelk.test";
  return s;
}

int QueuedFiles(const fs::path& dir) {
  int n = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".wrk" || ext == ".TXT" || ext == ".lck") ++n;
  }
  return n;
}

TEST_F(SendEndToEnd, QueuedComposeFileReachesTwoMailboxesAndTheRelay) {
  TestVolume volume;
  TestVolume::Write(volume.MailDir("ME") / "ME.NEW",
                    "Date: Sat, 12 Dec 26 13:05:07 EST\r\n"
                    "From: \"Me Myself\" <ME@pelk.test>\r\n"
                    "To: \"John Smith\" <JSMITH@pelk.test>,\r\n"
                    "    ann,\r\n"
                    "    bob@far.org\r\n"
                    "Subject: Quarterly figures\r\n" +
                        std::string(78, '=') + "\r\n\r\n\r\nFrom the desk of me.\r\n");
  ASSERT_TRUE(queue::QueueComposeFile(Sender(volume), kNow).ok());

  const fs::path script = volume.root() / "sendmail.sh";
  TestVolume::Write(script, "#!/bin/sh\necho \"$@\" > " + (volume.root() / "args").string() +
                                "\ncat > " + (volume.root() / "stdin").string() + "\n");
  ::chmod(script.c_str(), 0755);
  pid_t agent = Spawn({DeliverBinary(), "--once", "--volume", volume.root().string(), "--log",
                       (volume.root() / "log").string(), "--sendmail", script.string()});
  ASSERT_EQ(WaitForExit(agent), 0) << TestVolume::Read(volume.root() / "log");

  for (const char* user : {"JSMITH", "ANN"}) {
    SCOPED_TRACE(user);
    mail::MessageIndex index;
    ASSERT_EQ(mail::IndexMailbox(volume.MailDir(user) / (std::string(user) + ".MSG"),
                                 mail::MailMode::kNormal, &index),
              0);
    ASSERT_EQ(index.MessageCount(), 1);
    EXPECT_EQ(index.Entry(1).from_text.substr(0, 30), "\"Me Myself\" <ME@pelk.test>    ");
    EXPECT_EQ(index.Entry(1).subject_text.substr(0, 18), "Quarterly figures ");
    EXPECT_NE(volume.Mailbox(user).find("\r\n>From the desk of me.\r\n"), std::string::npos);
  }
  EXPECT_EQ(TestVolume::Read(volume.root() / "args"), "-oi -f ME@pelk.test bob@far.org\n");
  EXPECT_NE(TestVolume::Read(volume.root() / "stdin").find("Message-ID: <3.ME@pelk.test>\n"),
            std::string::npos);
  EXPECT_EQ(QueuedFiles(volume.MailDir("ME")), 0);
}

// Queues `count` jobs for JSMITH from ME's mail directory, each with a body
// line "Body <tag>-<i>" that tells the messages apart.
void QueueJobs(const TestVolume& volume, const std::string& tag, int count) {
  for (int i = 0; i < count; ++i) {
    std::vector<std::string> compose{"From: ME@pelk.test", "To: jsmith", "Subject: s", "",
                                     "Body " + tag + "-" + std::to_string(i)};
    if (!queue::QueueJobFromLines(Sender(volume), "jsmith", compose).ok()) ::_exit(1);
  }
}

// The mailer at work on the same mailbox: under the lock it indexes the
// file, marks every message read and writes it back, again and again.
pid_t StartMailer(const TestVolume& volume) {
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  const fs::path dir = volume.MailDir("JSMITH");
  for (int round = 0; round < 100000; ++round) {
    if (fs::exists(dir / "STOP")) ::_exit(0);
    mail::LockFile lock(dir / "JSMITH.LCK");
    if (lock.TryLock(false) != mail::LockFile::Attempt::kTaken) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    mail::MessageIndex index;
    if (mail::IndexMailbox(dir / "JSMITH.MSG", mail::MailMode::kNormal, &index) != 0) ::_exit(2);
    for (auto& entry : index.entries) entry.read_flag = 1;
    if (index.MessageCount() > 0) {
      auto result = mail::RewriteMailbox(dir / "JSMITH.MSG", index, {});
      if (result.error != 0) ::_exit(3);
    }
    lock.Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::_exit(0);
}

bool WaitUntilQueueEmpty(const fs::path& dir) {
  const auto give_up = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < give_up) {
    if (QueuedFiles(dir) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Each message body exactly once, and every Message-ID number distinct.
void ExpectEachMessageOnce(const std::string& mailbox, const std::vector<std::string>& tags,
                           int each, bool at_least_once_only = false) {
  for (const std::string& tag : tags) {
    for (int i = 0; i < each; ++i) {
      const std::string body = "\r\nBody " + tag + "-" + std::to_string(i) + "\r\n";
      int seen = TestVolume::Count(mailbox, body);
      if (at_least_once_only) {
        ASSERT_GE(seen, 1) << body;
      } else {
        ASSERT_EQ(seen, 1) << body;
      }
    }
  }
  if (at_least_once_only) return;
  std::set<std::string> ids;
  std::regex id_line("Message-ID: <(-?[0-9]+)\\.ME@pelk\\.test>");
  for (std::sregex_iterator it(mailbox.begin(), mailbox.end(), id_line), end; it != end; ++it) {
    EXPECT_TRUE(ids.insert((*it)[1]).second) << "job number " << (*it)[1] << " used twice";
  }
  EXPECT_EQ(ids.size(), tags.size() * static_cast<std::size_t>(each));
}

TEST_F(SendEndToEnd, WritersAgentAndMailerTogetherLoseAndRepeatNothing) {
  TestVolume volume;
  const std::vector<std::string> tags{"a", "b", "c", "d"};
  constexpr int kEach = 250;
  pid_t agent = Spawn({DeliverBinary(), "--watch", "--interval", "0.05", "--volume",
                       volume.root().string(), "--log", (volume.root() / "log").string()});
  pid_t mailer = StartMailer(volume);
  std::vector<pid_t> writers;
  for (const std::string& tag : tags) {
    pid_t pid = ::fork();
    if (pid == 0) {
      QueueJobs(volume, tag, kEach);
      ::_exit(0);
    }
    writers.push_back(pid);
  }
  for (pid_t pid : writers) EXPECT_EQ(WaitForExit(pid), 0);
  EXPECT_TRUE(WaitUntilQueueEmpty(volume.MailDir("ME")));
  TestVolume::Write(volume.MailDir("JSMITH") / "STOP", "");
  EXPECT_EQ(WaitForExit(mailer), 0);
  ::kill(agent, SIGTERM);
  EXPECT_EQ(WaitForExit(agent), 0);

  ExpectEachMessageOnce(volume.Mailbox("JSMITH"), tags, kEach);
  EXPECT_EQ(QueuedFiles(volume.MailDir("ME")), 0);
  EXPECT_FALSE(fs::exists(volume.MailDir("JSMITH") / "JSMITH.LCK"));
}

TEST_F(SendEndToEnd, KilledAgentLosesNothingAfterARestart) {
  TestVolume volume;
  constexpr int kJobs = 300;
  QueueJobs(volume, "k", kJobs);
  const std::string log = (volume.root() / "log").string();
  pid_t agent = Spawn({DeliverBinary(), "--watch", "--volume", volume.root().string(), "--log",
                       log});
  // Kill it in the middle of its run: once some, not all, jobs are gone.
  const auto give_up = std::chrono::steady_clock::now() + kPatience;
  while (QueuedFiles(volume.MailDir("ME")) > kJobs && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(agent, SIGKILL);
  WaitForExit(agent);
  pid_t restart = Spawn({DeliverBinary(), "--once", "--volume", volume.root().string(), "--log",
                         log});
  EXPECT_EQ(WaitForExit(restart), 0);
  ExpectEachMessageOnce(volume.Mailbox("JSMITH"), {"k"}, kJobs, /*at_least_once_only=*/true);
  EXPECT_EQ(QueuedFiles(volume.MailDir("ME")), 0);
}

// A second agent on a volume another one works on delivers nothing: it
// says which process has the volume and ends with 75 (try again later),
// never with the 0 of a run that did its work.
TEST_F(SendEndToEnd, ASecondAgentSaysWhoHasTheVolumeAndExits75) {
  TestVolume volume;
  const std::string log = (volume.root() / "log").string();
  pid_t first = Spawn({DeliverBinary(), "--watch", "--volume", volume.root().string(), "--log", log});
  const auto give_up = std::chrono::steady_clock::now() + kPatience;
  while (TestVolume::Read(log).empty() && std::chrono::steady_clock::now() < give_up) {
    // The first agent has the volume once it has looked at the settings;
    // a job delivered and logged shows it is at work.
    QueueJobs(volume, "w", 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const std::string second_log = (volume.root() / "second.log").string();
  pid_t second = Spawn({DeliverBinary(), "--once", "--volume", volume.root().string(), "--log",
                        second_log});
  EXPECT_EQ(WaitFor(second), 75);
  EXPECT_NE(TestVolume::Read(second_log).find("another delivery agent is at work on this volume: process " +
                                              std::to_string(first) + " (pelk-deliver) holds "),
            std::string::npos)
      << TestVolume::Read(second_log);
  ::kill(first, SIGTERM);
  EXPECT_EQ(WaitFor(first), 0);
}

}  // namespace
}  // namespace pelk
