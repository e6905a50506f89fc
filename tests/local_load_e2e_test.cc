// Mail from the host's mail system under load: eight processes split
// mailbox files with formail, which hands each message to the real
// `pelk-deliver --local BOB`, while Bob's mailer marks, deletes and writes
// his mailbox back again and again. Every message must be in the mailbox
// or among those the mailer deleted, exactly once. Skipped when formail
// (Debian's procmail package) is missing.
//
// Each writer sends 100 messages, which keeps the run to tens of seconds
// on a machine of two cores; PELK_LOCAL_LOAD_EACH=250 sends the full load
// of 2,000 (minutes with sanitizers, where starting a program is slow).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "mailbox/lock_file.h"
#include "mailbox/mailbox_index.h"
#include "mailbox/mailbox_rewrite.h"
#include "tools/deliver/test_volume.h"

namespace pelk {
namespace {

using deliver::testing::TestVolume;
namespace fs = std::filesystem;

constexpr int kWriters = 8;

int Each() {
  const char* each = std::getenv("PELK_LOCAL_LOAD_EACH");
  return each && std::atoi(each) > 0 ? std::atoi(each) : 100;
}
constexpr const char* kFormail = "/usr/bin/formail";

std::string DeliverBinary() {
  const char* bin = std::getenv("PELK_BIN");
  return std::string(bin ? bin : ".") + "/pelk-deliver";
}

std::string Id(int writer, int n) { return std::to_string(writer) + "." + std::to_string(n); }

// An mbox file of `each` messages, each with a Message-ID of its own and
// a subject that names it.
std::string Mbox(int writer, int each) {
  std::string text;
  for (int n = 0; n < each; ++n) {
    text += "From load@far.org Sat Dec 12 10:00:00 2026\n"
            "Message-ID: <" + Id(writer, n) + "@load.test>\n"
            "From: Load <load@far.org>\n"
            "Subject: load " + Id(writer, n) + "\n\n"
            "Body of " + Id(writer, n) + "\n>From the mbox, quoted\n\n";
  }
  return text;
}

pid_t StartFormail(const fs::path& mbox, const fs::path& volume) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int in = ::open(mbox.c_str(), O_RDONLY);
    if (in < 0 || ::dup2(in, 0) < 0) ::_exit(126);
    const std::string deliver = DeliverBinary(), root = volume.string();
    ::execl(kFormail, "formail", "-s", deliver.c_str(), "--local", "BOB", "--volume", root.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// "<writer>.<n>" of a listed subject "load <writer>.<n>"; "" for another
// entry (the one standing for the rest of a mailbox of 200 and more).
std::string IdOf(const mail::MessageEntry& entry) {
  if (!entry.subject_text.starts_with("load ")) return {};
  const std::string rest = entry.subject_text.substr(5);
  return rest.substr(0, rest.find(' '));
}

// Bob's mailer, as it works between two looks at the screen: under the
// lock it indexes the mailbox, marks some messages read and some deleted,
// and writes it back. The deleted ones are listed in `deleted_list`.
pid_t StartMailer(const TestVolume& volume, const fs::path& deleted_list) {
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  const fs::path dir = volume.MailDir("BOB");
  while (!fs::exists(dir / "STOP")) {
    mail::LockFile lock(dir / "BOB.LCK");
    if (lock.TryLock(false) != mail::LockFile::Attempt::kTaken) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    mail::MessageIndex index;
    if (mail::IndexMailbox(dir / "BOB.MSG", mail::MailMode::kNormal, &index) != 0) ::_exit(2);
    std::string deleted;
    for (std::size_t i = 0; i < index.entries.size(); ++i) {
      const std::string id = IdOf(index.entries[i]);
      if (id.empty()) continue;
      index.entries[i].read_flag = i % 2;
      if (i % 5 == 0) {
        index.entries[i].delete_mark = true;
        deleted += id + "\n";
      }
    }
    auto result = mail::RewriteMailbox(dir / "BOB.MSG", index, {});
    if (result.error != 0) ::_exit(3);
    if (result.outcome == mail::RewriteOutcome::kReplaced ||
        result.outcome == mail::RewriteOutcome::kRemoved) {
      std::ofstream(deleted_list, std::ios::app) << deleted;
    }
    lock.Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::_exit(0);
}

int WaitFor(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(LocalDeliveryLoad, EveryMessageFromFormailArrivesExactlyOnceWhileTheMailerWritesBack) {
  if (::access(kFormail, X_OK) != 0) GTEST_SKIP() << "formail (Debian: procmail) is not installed";
  ASSERT_EQ(::access(DeliverBinary().c_str(), X_OK), 0) << DeliverBinary() << " is missing";
  TestVolume volume({{"BOB", 0x4D, "Bob Stone"}});
  const fs::path deleted_list = volume.root() / "deleted";
  pid_t mailer = StartMailer(volume, deleted_list);
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    const fs::path mbox = volume.root() / ("mbox" + std::to_string(w));
    TestVolume::Write(mbox, Mbox(w, Each()));
    writers.push_back(StartFormail(mbox, volume.root()));
  }
  for (pid_t pid : writers) EXPECT_EQ(WaitFor(pid), 0);
  TestVolume::Write(volume.MailDir("BOB") / "STOP", "");
  ASSERT_EQ(WaitFor(mailer), 0);

  std::map<std::string, int> kept, deleted;
  const std::string mailbox = volume.Mailbox("BOB");
  const std::regex id_line("\nMessage-ID: <([0-9]+\\.[0-9]+)@load\\.test>");
  for (std::sregex_iterator it(mailbox.begin(), mailbox.end(), id_line), end; it != end; ++it) {
    ++kept[(*it)[1]];
  }
  std::istringstream deleted_lines(TestVolume::Read(deleted_list));
  for (std::string id; std::getline(deleted_lines, id);) ++deleted[id];
  // Every message once, and nothing else: no id the writers did not send.
  EXPECT_EQ(kept.size() + deleted.size(), static_cast<std::size_t>(kWriters * Each()));
  for (int w = 0; w < kWriters; ++w) {
    for (int n = 0; n < Each(); ++n) {
      const std::string id = Id(w, n);
      const int in_mailbox = kept.count(id) ? kept[id] : 0;
      const int gone = deleted.count(id) ? deleted[id] : 0;
      ASSERT_EQ(in_mailbox + gone, 1) << id << ": kept " << in_mailbox << ", deleted " << gone;
    }
  }
  EXPECT_EQ(TestVolume::Count(mailbox, "\n>From the mbox, quoted\r\n"), static_cast<int>(kept.size()));
  EXPECT_FALSE(fs::exists(volume.MailDir("BOB") / "BOB.LCK"));
}

}  // namespace
}  // namespace pelk
