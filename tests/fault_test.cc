// Faults under every writer of the mail: the mailer's write-back, the
// delivery agent, queueing, the editor's save, the address book's save and
// the MAILER.CFG rewrite.
//
// - Killed (SIGKILL) at random moments: each writer runs as a process of
//   its own (fault_writer, or the real pelk-deliver) that writes its file
//   again and again, so a kill lands in any phase of a write; afterwards
//   every file must be the old one or one of the writer's two contents,
//   whole, no message lost or doubled, and the next write must work.
//   Random moments instead of named points: nothing in the writers exists
//   for the test, so what is killed is the code that ships, and a phase
//   nobody thought to name is hit as often as the others.
// - On a full disk (a small tmpfs; needs root, skipped otherwise): the
//   write fails, says so, and leaves the old file whole and no work file.
// - Under umask 000 and 077: a replaced file keeps its mode, and no new
//   file is writable by everybody.
//
// Each test prints its figure. PELK_STRESS=long kills for a minute per
// writer instead of a dozen times.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <iostream>
#include <thread>

#include "mailbox/mailbox_index.h"
#include "namedeck/address_book_file.h"
#include "tests/fault_rig.h"
#include "tools/deliver/test_volume.h"

namespace pelk::fault {
namespace {

namespace fs = std::filesystem;
using deliver::testing::TestVolume;
using std::chrono::microseconds;

constexpr int kQuickKills = 12;
constexpr auto kPatience = std::chrono::seconds(60);

std::string OldMailbox() {
  std::string box;
  for (int n = 1; n <= 300; ++n) {
    box += "From user" + std::to_string(n) + "@example.org Sat Dec 12 10:00:00 2026\r\n";
    box += "From: User " + std::to_string(n) + " <u" + std::to_string(n) + "@example.org>\r\n";
    box += "Subject: message " + std::to_string(n) + "\r\n";
    box += n % 3 ? "Status: RO\r\n\r\n" : "\r\n";
    for (int line = 0; line < 20; ++line)
      box += "Text of the message, line " + std::to_string(line) + ".\r\n";
    box += "\r\n";
  }
  return box;
}

std::string OldText() {
  std::string text;
  for (int n = 1; n <= 10000; ++n)
    text += "line " + std::to_string(n) + " of a text being edited\n";
  return text;
}

std::string OldBook() {
  std::vector<namedeck::AddressEntry> entries(1000);
  for (std::size_t n = 0; n < entries.size(); ++n) {
    entries[n].nickname = "nick" + std::to_string(n);
    entries[n].real_name = "Person " + std::to_string(n);
    entries[n].mailbox = "p" + std::to_string(n) + "@example.org";
  }
  namedeck::AddressBook book;
  book.Replace(std::move(entries));
  return namedeck::BookFileBytes(book);
}

// A file writer of the table: its fault_writer command, its file, the bytes
// that stand there before, and the two contents its rounds write.
struct FileWriter {
  std::string name;
  std::string command;
  std::string file;
  std::string (*old_bytes)();
};

const std::vector<FileWriter>& FileWriters() {
  static const std::vector<FileWriter> writers{
      {"write-back", "writeback", "JO.MSG", OldMailbox},
      {"editor save", "save", "LETTER.TXT", OldText},
      {"address book save", "book", "namedeck.dat", OldBook},
      {"MAILER.CFG rewrite", "config", "MAILER.CFG",
       [] { return std::string("EDIT dr\r\nHOST pelk.test\r\nGW-USER jane\r\n"); }},
  };
  return writers;
}

class FaultTest : public ::testing::Test {
 protected:
  // A fresh folder `name` holding the writer's old file; its path.
  fs::path Fresh(const FileWriter& w, const std::string& name, const std::string& bytes) {
    const fs::path dir = base_ / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteFile(dir / w.file, bytes);
    return dir / w.file;
  }

  // What the file holds after `rounds` complete rounds from the old bytes.
  std::string AfterRounds(const FileWriter& w, const std::string& old, int rounds) {
    const fs::path file = Fresh(w, "rounds", old);
    EXPECT_EQ(RunToEnd(Writer(w.command, file, rounds)), 0) << w.name;
    return ReadFile(file);
  }

  // How long one round takes, from the writer's "ready" to its end.
  microseconds RoundTime(const FileWriter& w, const std::string& old) {
    constexpr int kRounds = 4;
    Process p = Start(Writer(w.command, Fresh(w, "timing", old), kRounds));
    EXPECT_EQ(p.ReadLine(kPatience), "ready");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(p.Wait(), 0);
    return std::chrono::duration_cast<microseconds>(std::chrono::steady_clock::now() - start) /
           kRounds;
  }

  ScratchDir scratch_;
  const fs::path& base_ = scratch_.path();
};

TEST_F(FaultTest, KilledFileWritersLeaveTheOldFileOrANewOneWhole) {
  for (const FileWriter& w : FileWriters()) {
    SCOPED_TRACE(w.name);
    const std::string old = w.old_bytes();
    const std::string first = AfterRounds(w, old, 1), second = AfterRounds(w, old, 2);
    ASSERT_NE(first, second);
    const microseconds span = RoundTime(w, old) * 3;
    Tally found;
    int left_files = 0, kills = 0;
    for (KillBudget budget(kQuickKills); budget.More(kills); ++kills) {
      const fs::path file = Fresh(w, "killed", old);
      Process p = Start(Writer(w.command, file, 1000000));
      ASSERT_EQ(p.ReadLine(kPatience), "ready");
      std::this_thread::sleep_for(RandomDelay(span));
      p.Kill();
      ASSERT_TRUE(fs::exists(file)) << "no file after kill " << kills + 1;
      const std::string bytes = ReadFile(file);
      const bool whole = bytes == old || bytes == first || bytes == second;
      ASSERT_TRUE(whole) << "kill " << kills + 1 << " left " << bytes.size()
                         << " bytes that are neither the old file nor a new one";
      found.Add(bytes == old ? "old" : bytes == first ? "first content" : "second content");
      const std::vector<std::string> names = Names(file.parent_path());
      left_files += names.size() > 1 && !(names.size() == 2 && names[1].ends_with(".bak")) ? 1 : 0;
      ASSERT_EQ(RunToEnd(Writer(w.command, file, 1)), 0) << "the write after kill " << kills + 1;
      ASSERT_EQ(ReadFile(file), first) << "the write after kill " << kills + 1;
    }
    std::cout << w.name << ": " << kills << " kills, found " << found.Text()
              << "; a work file left " << left_files
              << " times; every file whole, the next write worked after every kill\n";
  }
}

// The bodies "Body <n>" in `mailbox` that appear other than exactly once
// among 1 to `jobs`, as "lost 3" or "doubled 7"; empty when none.
std::string LostOrDoubled(const std::string& mailbox, int jobs) {
  std::string wrong;
  for (int n = 1; n <= jobs; ++n) {
    const int seen = TestVolume::Count(mailbox, "\r\nBody " + std::to_string(n) + "\r\n");
    if (seen != 1) wrong += (seen == 0 ? " lost " : " doubled ") + std::to_string(n);
  }
  return wrong;
}

int IndexedMessages(const fs::path& mailbox) {
  mail::MessageIndex index;
  EXPECT_EQ(mail::IndexMailbox(mailbox, mail::MailMode::kNormal, &index), 0);
  return index.MessageCount();
}

std::vector<std::string> Deliver(const TestVolume& volume) {
  return {
      (fs::path(std::getenv("PELK_BIN") ? std::getenv("PELK_BIN") : ".") / "pelk-deliver").string(),
      "--once",
      "--volume",
      volume.root().string(),
      "--log",
      (volume.root() / "log").string()};
}

TEST_F(FaultTest, KilledDeliveryLosesAndDoublesNothing) {
  constexpr int kJobs = 40;
  Tally found;
  int kills = 0;
  microseconds span{0};
  for (KillBudget budget(kQuickKills); budget.More(kills); ++kills) {
    TestVolume volume;
    ASSERT_EQ(RunToEnd(Writer("queue", volume.MailDir("ME"), kJobs)), 0);
    auto start = std::chrono::steady_clock::now();
    Process agent = Start(Deliver(volume));
    if (span.count() == 0) {  // the first run, whole, tells how long a run takes
      ASSERT_EQ(agent.Wait(), 0);
      span = std::chrono::duration_cast<microseconds>(std::chrono::steady_clock::now() - start);
      continue;
    }
    std::this_thread::sleep_for(RandomDelay(span));
    agent.Kill();
    const std::string before_rerun = volume.Mailbox("JSMITH");
    found.Add(std::to_string(TestVolume::Count(before_rerun, "\r\nBody ") * 10 / kJobs * 10) + "%");
    ASSERT_EQ(RunToEnd(Deliver(volume)), 0);
    const std::string mailbox = volume.Mailbox("JSMITH");
    ASSERT_EQ(LostOrDoubled(mailbox, kJobs), "") << "after kill " << kills;
    ASSERT_EQ(IndexedMessages(volume.MailDir("JSMITH") / "JSMITH.MSG"), kJobs)
        << "after kill " << kills;
  }
  std::cout << "delivery of " << kJobs << " jobs: " << kills - 1
            << " kills, delivered before the kill " << found.Text()
            << "; after the next run every message once, none lost, none doubled\n";
}

TEST_F(FaultTest, KilledQueueingLeavesOnlyWholeJobs) {
  Tally found;
  int kills = 0;
  for (KillBudget budget(kQuickKills); budget.More(kills); ++kills) {
    TestVolume volume;
    Process p = Start(Writer("queue", volume.MailDir("ME"), 1000000));
    ASSERT_EQ(p.ReadLine(kPatience), "ready");
    std::this_thread::sleep_for(RandomDelay(microseconds(200000)));
    p.Kill();
    int done = 0;
    while (auto line = p.ReadLine(std::chrono::milliseconds(0))) ++done;
    bool half_written = false;
    for (const std::string& name : Names(volume.MailDir("ME")))
      half_written |= name.ends_with(".lck");
    ASSERT_EQ(RunToEnd(Deliver(volume)), 0);
    const std::string mailbox = volume.Mailbox("JSMITH");
    const int delivered = TestVolume::Count(mailbox, "\r\nBody ");
    // Every job queued in full arrives once; the one being written when
    // the kill came arrives once or not at all.
    ASSERT_EQ(LostOrDoubled(mailbox, done), "") << "after kill " << kills + 1;
    ASSERT_LE(delivered, done + 1);
    found.Add(delivered > done ? "the job in hand whole"
              : half_written   ? "the job in hand half written"
                               : "no job in hand");
    // The sequence file still gives numbers: the next message goes out.
    ASSERT_EQ(RunToEnd(Writer("queue", volume.MailDir("ME"), 1)), 0);
    ASSERT_EQ(RunToEnd(Deliver(volume)), 0);
    ASSERT_EQ(TestVolume::Count(volume.Mailbox("JSMITH"), "\r\nBody "), delivered + 1);
  }
  std::cout << "queueing: " << kills << " kills, " << found.Text()
            << "; every whole job delivered once, the next message sent after every kill\n";
}

constexpr std::size_t kRoomLeft = 8192;

std::string NeedsRoot() { return "a full disk needs root to mount a small tmpfs"; }

TEST_F(FaultTest, FileWritersOnAFullDiskFailAndKeepTheOldFile) {
  std::string figure;
  for (const FileWriter& w : FileWriters()) {
    SCOPED_TRACE(w.name);
    const std::string old = w.old_bytes();
    const std::string first = AfterRounds(w, old, 1);
    SmallDisk disk(base_ / "disk", 2 * old.size() + 65536);
    if (!disk.ok()) GTEST_SKIP() << NeedsRoot();
    const fs::path file = base_ / "disk" / w.file;
    WriteFile(file, old);
    // Some room, less than the new file needs: the write begins, then fails.
    disk.Fill(base_ / "disk" / "filler", std::min(kRoomLeft, first.size() / 2));
    const std::vector<std::string> before = Names(base_ / "disk");
    std::string output;
    EXPECT_NE(RunToEnd(Writer(w.command, file, 1), &output), 0)
        << "a full disk reported as success";
    EXPECT_EQ(ReadFile(file), old);
    EXPECT_EQ(Names(base_ / "disk"), before) << "a work file was left on the full disk";
    fs::remove(base_ / "disk" / "filler");
    EXPECT_EQ(RunToEnd(Writer(w.command, file, 1)), 0) << "with room again";
    EXPECT_EQ(ReadFile(file), first) << "with room again";
    figure += (figure.empty() ? "" : ", ") + w.name;
  }
  std::cout << "full disk: " << figure << " failed, said so and kept the old file whole; "
            << "each wrote the new file once there was room\n";
}

TEST_F(FaultTest, QueueingOnAFullDiskLeavesNoHalfJob) {
  TestVolume volume;
  SmallDisk disk(volume.MailDir("ME"), 65536);
  if (!disk.ok()) GTEST_SKIP() << NeedsRoot();
  ASSERT_EQ(RunToEnd(Writer("queue", volume.MailDir("ME"), 1)), 0);
  disk.Fill(volume.MailDir("ME") / "filler", 0);
  const std::vector<std::string> before = Names(volume.MailDir("ME"));
  EXPECT_NE(RunToEnd(Writer("queue", volume.MailDir("ME"), 1)), 0)
      << "a full disk reported as success";
  EXPECT_EQ(Names(volume.MailDir("ME")), before) << "a half job was left";
  // The number may be taken (it only ever grows), never left half written.
  const std::string sequence = ReadFile(volume.MailDir("ME") / "SEQUENCE.SEQ");
  EXPECT_TRUE(sequence == "1\r\n" || sequence == "2\r\n") << sequence;
  fs::remove(volume.MailDir("ME") / "filler");
  ASSERT_EQ(RunToEnd(Writer("queue", volume.MailDir("ME"), 1)), 0);
  ASSERT_EQ(RunToEnd(Deliver(volume)), 0);
  EXPECT_EQ(TestVolume::Count(volume.Mailbox("JSMITH"), "\r\nBody 1\r\n"), 2);
  std::cout << "queueing on a full disk: refused, no half job, the sequence file whole; "
            << "sent once there was room\n";
}

TEST_F(FaultTest, DeliveryToAFullDiskKeepsTheJobsAndTheMailboxWhole) {
  constexpr int kJobs = 5;
  TestVolume volume;
  SmallDisk disk(volume.MailDir("JSMITH"), 65536);
  if (!disk.ok()) GTEST_SKIP() << NeedsRoot();
  ASSERT_EQ(RunToEnd(Writer("queue", volume.MailDir("ME"), kJobs)), 0);
  disk.Fill(volume.MailDir("JSMITH") / "filler", 0);
  RunToEnd(Deliver(volume));
  const int delivered = TestVolume::Count(volume.Mailbox("JSMITH"), "\r\nBody ");
  EXPECT_EQ(delivered, 0) << "a message delivered onto a full disk";
  fs::remove(volume.MailDir("JSMITH") / "filler");
  ASSERT_EQ(RunToEnd(Deliver(volume)), 0);
  EXPECT_EQ(LostOrDoubled(volume.Mailbox("JSMITH"), kJobs), "");
  EXPECT_EQ(IndexedMessages(volume.MailDir("JSMITH") / "JSMITH.MSG"), kJobs);
  std::cout << "delivery to a full disk: " << kJobs << " jobs kept, no half message; "
            << "each delivered once there was room\n";
}

std::string ModeText(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "missing";
  char text[8];
  std::snprintf(text, sizeof text, "%04o", st.st_mode & 07777);
  return text;
}

TEST_F(FaultTest, WritersUnderUmask000And077) {
  constexpr mode_t kOldMode = 0640;
  for (mode_t mask : {mode_t{0}, mode_t{077}}) {
    char mask_text[8];
    std::snprintf(mask_text, sizeof mask_text, "%03o", mask);
    SCOPED_TRACE(std::string("umask ") + mask_text);
    std::string figure;
    for (const FileWriter& w : FileWriters()) {
      SCOPED_TRACE(w.name);
      const std::string old = w.old_bytes();
      const std::string first = AfterRounds(w, old, 1);
      const fs::path file = Fresh(w, "umask", old);
      ::chmod(file.c_str(), kOldMode);
      ASSERT_EQ(RunToEnd(Writer(w.command, file, 1), nullptr, mask), 0);
      EXPECT_EQ(ReadFile(file), first);
      EXPECT_EQ(ModeText(file), "0640") << "the replaced file lost its mode";
      figure += w.name + " kept 0640, ";
      if (w.command == "book" || w.command == "config") {
        const fs::path made = Fresh(w, "new", "").parent_path() / ("NEW-" + w.file);
        ASSERT_EQ(RunToEnd(Writer(w.command, made, 1), nullptr, mask), 0);
        if (mask == 077) {
          EXPECT_EQ(ModeText(made).substr(2), "00") << "a new file open to others under umask 077";
        }
        figure += "a new " + w.file + " " + ModeText(made) + ", ";
      }
    }
    TestVolume volume;
    ASSERT_EQ(RunToEnd(Writer("queue", volume.MailDir("ME"), 1), nullptr, mask), 0);
    ASSERT_EQ(RunToEnd(Deliver(volume), nullptr, mask), 0);
    for (const fs::path& made :
         {volume.MailDir("ME") / "SEQUENCE.SEQ", volume.MailDir("JSMITH") / "JSMITH.MSG"}) {
      if (mask == 077) {
        EXPECT_EQ(ModeText(made).substr(2), "00") << made << ": open to others under umask 077";
      }
      figure += "a new " + made.filename().string() + " " + ModeText(made) + ", ";
    }
    EXPECT_EQ(LostOrDoubled(volume.Mailbox("JSMITH"), 1), "");
    std::cout << "umask " << mask_text << ": " << figure << "and the message sent and delivered\n";
  }
}

}  // namespace
}  // namespace pelk::fault
