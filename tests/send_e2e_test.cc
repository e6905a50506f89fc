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
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include "mail/mailer.h"
#include "mail/shell_services.h"
#include "mailbox/lock_file.h"
#include "mailbox/mailbox_index.h"
#include "mailbox/mailbox_rewrite.h"
#include "queue/compose_queue.h"
#include "queue/job_scan.h"
#include "platform/console/headless.h"
#include "platform/toolkit/key_codes.h"
#include "platform/toolkit/toolkit.h"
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

// Queues `count` jobs for JSMITH from ME's mail directory, each with a
// subject "<tag>-<i>" (what a mailer shows) and a body line "Body <tag>-<i>"
// that tell the messages apart.
void QueueJobs(const TestVolume& volume, const std::string& tag, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string name = tag + "-" + std::to_string(i);
    std::vector<std::string> compose{"From: ME@pelk.test", "To: jsmith", "Subject: " + name, "",
                                     "Body " + name};
    if (!queue::QueueJobFromLines(Sender(volume), "jsmith", compose).ok()) ::_exit(1);
  }
}

// One writer process per tag, all at once, each queueing `each` jobs;
// returns when all have ended.
void QueueFromWriters(const TestVolume& volume, const std::vector<std::string>& tags, int each) {
  std::vector<pid_t> writers;
  for (const std::string& tag : tags) {
    pid_t pid = ::fork();
    if (pid == 0) {
      QueueJobs(volume, tag, each);
      ::_exit(0);
    }
    writers.push_back(pid);
  }
  for (pid_t pid : writers) EXPECT_EQ(WaitForExit(pid), 0);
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
                           int each) {
  for (const std::string& tag : tags) {
    for (int i = 0; i < each; ++i) {
      const std::string body = "\r\nBody " + tag + "-" + std::to_string(i) + "\r\n";
      ASSERT_EQ(TestVolume::Count(mailbox, body), 1) << body;
    }
  }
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
  QueueFromWriters(volume, tags, kEach);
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
  ExpectEachMessageOnce(volume.Mailbox("JSMITH"), {"k"}, kJobs);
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
  EXPECT_EQ(WaitForExit(second), 75);
  EXPECT_NE(TestVolume::Read(second_log).find("another delivery agent is at work on this volume: process " +
                                              std::to_string(first) + " (pelk-deliver) holds "),
            std::string::npos)
      << TestVolume::Read(second_log);
  ::kill(first, SIGTERM);
  EXPECT_EQ(WaitForExit(first), 0);
}

// ---- Acceptance: the storm and the kills ------------------------------------

// PELK_STRESS=long makes the two runs below longer than CI's.
bool LongStress() {
  const char* stress = std::getenv("PELK_STRESS");
  return stress && std::string(stress) == "long";
}

// The user's mailer at work, with Update on (the site default): a
// headless mailer process whose idle handler reads new mail in and writes
// marks back, while the "user" moves the bar, presses Del and Alt-U. Each
// message it marks (or unmarks) goes to `deleted`, one subject a line with
// "+" or "-" in front ("!full" once the index is full). Ends with a last
// write-back once STOP appears.
pid_t StartUpdatingMailer(const TestVolume& volume, const fs::path& deleted) {
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  auto backend = std::make_unique<console::HeadlessBackend>(console::Size{80, 25});
  console::Console console(std::move(backend), 80, 25);
  toolkit::Toolkit tk(console);
  long seconds = 0;  // the mailer's clock: one second per step
  tk.SetClock([&seconds] {
    return toolkit::LocalTime{{2026, 12, 12}, {10 + int(seconds / 3600 % 12), int(seconds / 60 % 60), int(seconds % 60)}};
  });
  config::Configuration config;
  config::Environment env;
  env.pelkroot = volume.root().string();
  if (config::SetConfigurationDefaults(config, env, {"JSMITH", "2B", "John Smith"}, {})) ::_exit(2);
  if (config::LoadConfiguration(config, env, {})) ::_exit(3);
  config.lock_name = config.user.str();
  config.interval = 3;
  mail::LoneShell shell;
  mail::Mailer mailer(tk, config, env, shell);
  mailer.set_semaphore_name("SERVER/JSMITH");
  mailer.DrawFrame();
  mailer.ReadMailbox();
  std::ofstream log(deleted);
  std::mt19937 random(7);
  const fs::path stop = volume.MailDir("JSMITH") / "STOP";
  bool full = false;
  while (!fs::exists(stop)) {
    ++seconds;
    mailer.IdleHandler();
    const int roll = static_cast<int>(random() % 10);
    mail::MessageIndex& index = mailer.index();
    if (!full && index.MessageCount() == mail::kMaxEntries) {
      full = true;
      log << "!full" << std::endl;  // the overflow entry is in play
    }
    const int current = mailer.position().current;
    if (roll < 3 && index.MessageCount() > 0 && current >= 1 && current <= index.MessageCount()) {
      const mail::MessageEntry& entry = index.Entry(current);
      const std::string subject = entry.subject_text.substr(0, entry.subject_text.find(' '));
      const bool was = entry.delete_mark;
      mailer.RunKey(toolkit::kDel);
      if (index.Entry(current).delete_mark != was) log << (was ? "-" : "+") << subject << std::endl;
    } else if (roll < 7) {
      mailer.RunKey(roll < 5 ? toolkit::kDown : toolkit::kUp);
    } else if (roll == 7) {
      mailer.RunKey(toolkit::AltLetter('U'));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  mailer.ExitMailbox();
  ::_exit(0);
}

// Subjects marked for deletion and left marked, from the mailer's log.
std::set<std::string> DeletedSubjects(const fs::path& deleted) {
  std::set<std::string> subjects;
  std::ifstream in(deleted);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    if (line[0] == '+') subjects.insert(line.substr(1));
    if (line[0] == '-') subjects.erase(line.substr(1));
  }
  return subjects;
}

TEST_F(SendEndToEnd, StormWithUpdateOnLosesAndRepeatsNothingTheUserDidNotDelete) {
  TestVolume volume;
  const std::vector<std::string> tags{"a", "b", "c", "d"};
  const int each = LongStress() ? 2000 : 500;
  const fs::path deleted = volume.root() / "deleted";
  pid_t agent = Spawn({DeliverBinary(), "--watch", "--interval", "0.05", "--volume",
                       volume.root().string(), "--log", (volume.root() / "log").string()});
  pid_t mailer = StartUpdatingMailer(volume, deleted);
  QueueFromWriters(volume, tags, each);
  EXPECT_TRUE(WaitUntilQueueEmpty(volume.MailDir("ME")));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a last re-read or two
  TestVolume::Write(volume.MailDir("JSMITH") / "STOP", "");
  EXPECT_EQ(WaitForExit(mailer), 0);
  ::kill(agent, SIGTERM);
  EXPECT_EQ(WaitForExit(agent), 0);

  const std::set<std::string> gone = DeletedSubjects(deleted);
  const std::string mailbox = volume.Mailbox("JSMITH");
  int lost = 0, repeated = 0, removed = 0;
  for (const std::string& tag : tags) {
    for (int i = 0; i < each; ++i) {
      const std::string name = tag + "-" + std::to_string(i);
      const int seen = TestVolume::Count(mailbox, "\r\nBody " + name + "\r\n");
      if (gone.count(name)) {
        removed += seen == 0;
        EXPECT_EQ(seen, 0) << name << " was deleted";
      } else {
        lost += seen == 0;
        repeated += seen > 1;
      }
    }
  }
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(repeated, 0);
  EXPECT_GT(static_cast<int>(gone.size()), 0) << "the user deleted nothing";
  EXPECT_EQ(removed, static_cast<int>(gone.size()));
  EXPECT_NE(TestVolume::Read(deleted).find("!full"), std::string::npos)
      << "the overflow entry was never in play";
}

// The agent killed (SIGKILL) again and again while it delivers: every
// restart settles what the kill interrupted, and no message is lost or
// delivered twice.
TEST_F(SendEndToEnd, KilledAgentRoundsLoseAndRepeatNothing) {
  // On disk: the kills must be able to land while a mailbox is flushed.
  TestVolume volume(TestVolume::DefaultUsers(), TestVolume::Storage::kDisk);
  const int rounds = LongStress() ? 100 : 20;
  const int jobs = rounds * 6;
  QueueJobs(volume, "k", jobs);
  const std::string log = (volume.root() / "log").string();
  std::mt19937 random(11);
  for (int round = 0; round < rounds; ++round) {
    const int before = QueuedFiles(volume.MailDir("ME"));
    pid_t agent = Spawn({DeliverBinary(), "--watch", "--volume", volume.root().string(), "--log", log});
    // Once it is at work (a job gone), a moment more, then the kill.
    const auto give_up = std::chrono::steady_clock::now() + kPatience;
    while (QueuedFiles(volume.MailDir("ME")) >= before && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    ::kill(agent, SIGKILL);
    EXPECT_EQ(WaitForExit(agent), 128 + SIGKILL);
  }
  pid_t last = Spawn({DeliverBinary(), "--once", "--volume", volume.root().string(), "--log", log});
  EXPECT_EQ(WaitForExit(last), 0);
  ExpectEachMessageOnce(volume.Mailbox("JSMITH"), {"k"}, jobs);
  EXPECT_EQ(QueuedFiles(volume.MailDir("ME")), 0);
}

}  // namespace
}  // namespace pelk
