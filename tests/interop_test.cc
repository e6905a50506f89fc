// Mailboxes across programs. What Pelk writes (the delivery agent, the
// mailer's write-back, Save msg) is read by Python's mailbox module: the same
// messages, in the same order, with the same bodies and read marks. What
// Python's mailbox module and formail write is read by the mailer: the
// right count, senders and subjects, as its list shows them on the screen.
// The messages and the other side's reading and writing are in
// mbox_interop.py; each test prints its figure.

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>

#include "mail/test_mailer_fixture.h"
#include "mailbox/mailbox_index.h"
#include "mailbox/mailbox_rewrite.h"
#include "platform/toolkit/key_codes.h"
#include "queue/queue_job.h"
#include "tools/deliver/test_volume.h"

namespace pelk {
namespace {

namespace fs = std::filesystem;
namespace k = toolkit;
using deliver::testing::TestVolume;

constexpr int kMessages = 1000;

std::string FromEnv(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return std::string(value ? value : fallback);
}

std::string Quoted(const std::string& word) { return "'" + word + "'"; }

std::string DeliverBinary() { return Quoted(FromEnv("PELK_BIN", ".") + "/pelk-deliver"); }

struct Outcome {
  int code = -1;
  std::string output;
};

// Runs a shell command, standard error with its output.
Outcome RunShell(const std::string& command) {
  Outcome outcome;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return outcome;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) {
    outcome.output.append(buffer, n);
  }
  int status = ::pclose(pipe);
  outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

bool Installed(const std::string& program) {
  return RunShell("command -v " + program + " >/dev/null").code == 0;
}

// mbox_interop.py with `args`; its figure goes to the test's output.
Outcome Python(const std::string& args) {
  const std::string script = FromEnv("PELK_SOURCE", ".") + "/tests/mbox_interop.py";
  Outcome outcome = RunShell("python3 " + Quoted(script) + " " + args);
  std::cout << outcome.output;
  return outcome;
}

// 1000 as "1,000", as the other side prints its figures.
std::string Thousands(std::size_t n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits;
}

std::string Numbers(const std::vector<int>& numbers) {
  std::string out;
  for (int n : numbers) out += (out.empty() ? "" : ",") + std::to_string(n);
  return out.empty() ? "0" : out;
}

// The messages as compose files' lines, in order.
std::vector<std::vector<std::string>> ComposeFiles(const fs::path& file) {
  std::vector<std::vector<std::string>> messages(1);
  std::ifstream in(file, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (line == std::string(1, '\0')) {
      messages.emplace_back();
    } else {
      messages.back().push_back(line);
    }
  }
  messages.pop_back();
  return messages;
}

// Marks on entries 1 to 199 (one message each): every fourth read, every
// sixth deleted. The overflow entry is left as it is.
void Mark(mail::MessageIndex& index, std::vector<int>* read, std::vector<int>* deleted) {
  for (int n = 1; n < mail::kMaxEntries && n <= index.MessageCount(); ++n) {
    index.Entry(n).read_flag = n % 4 == 1 ? 1 : 0;
    index.Entry(n).delete_mark = n % 6 == 0;
    if (n % 6 == 0) {
      deleted->push_back(n);
    } else if (n % 4 == 1) {
      read->push_back(n);
    }
  }
}

// Indexes `mailbox`, marks it and writes it back as the mailer does; then
// Python reads it back.
void WriteBackAndReadInPython(const fs::path& mailbox, const std::string& trimmed) {
  mail::MessageIndex index;
  ASSERT_EQ(mail::IndexMailbox(mailbox, mail::MailMode::kNormal, &index), 0);
  ASSERT_EQ(index.MessageCount(), mail::kMaxEntries);
  std::vector<int> read, deleted;
  Mark(index, &read, &deleted);
  mail::RewriteOptions options;
  options.envelope_line = "From JSMITH@pelk.test Saturday December 12, 2026 10:00:00 a.m.";
  auto result = mail::RewriteMailbox(mailbox, index, options);
  ASSERT_EQ(result.error, 0);
  ASSERT_EQ(result.outcome, mail::RewriteOutcome::kReplaced);
  Outcome check =
      Python("check " + Quoted(mailbox.string()) + " " + std::to_string(kMessages) + " --deleted " +
             Numbers(deleted) + " --read " + Numbers(read) + " --trimmed " + trimmed);
  EXPECT_EQ(check.code, 0) << check.output;
}

// What the list shows of one line of `shown` (sender TAB subject).
std::string Expected(const std::string& line) {
  std::size_t tab = line.find('\t');
  std::string from = line.substr(0, tab), subject = line.substr(tab + 1);
  from.resize(30, ' ');
  subject.resize(35, ' ');
  return from + "|" + subject;
}

class InteropTest : public mail::testing::MailerTest {
 protected:
  void SetUp() override {
    if (!Installed("python3")) GTEST_SKIP() << "python3 is not installed";
  }

  // The list as the mailer shows it, entry by entry (1 is the oldest):
  // the sender's and the subject's columns, the bar moved down from the
  // newest (PgDn may pass over entries near the end of the list).
  std::map<int, std::string> ShownList(int count) {
    constexpr int kFirstRow = 7, kNumberCol = 3, kFromCol = 12, kSubjectCol = 44;
    const int page = 25 - (config_.line_mode == 2 ? 14 : 10);
    std::map<int, std::string> shown;
    for (int turn = 0; turn <= count && static_cast<int>(shown.size()) < count; ++turn) {
      for (int row = kFirstRow; row < kFirstRow + page; ++row) {
        const int number = std::atoi(Text(kNumberCol, row, 3).c_str());
        if (number < 1 || number > count) continue;
        shown[count - number + 1] = Text(kFromCol, row, 30) + "|" + Text(kSubjectCol, row, 35);
      }
      Keys({k::kDown});
    }
    return shown;
  }

  // Reads the mailbox through the mailer: 199 messages a reading, as its
  // index holds; the messages read are then deleted and written back
  // (Alt-U), so the next reading shows the next ones.
  void ReadThroughTheMailer(const std::string& writer) {
    const fs::path shown_file = mail_dir() / "shown";
    const std::string written = std::to_string(kMessages);
    ASSERT_EQ(Python("shown " + written + " " + Quoted(shown_file.string())).code, 0);
    std::vector<std::string> expected;
    std::ifstream in(shown_file, std::ios::binary);
    for (std::string line; std::getline(in, line);) expected.push_back(Expected(line));
    Start();
    int read = 0, readings = 0;
    Keys({k::kHome});
    for (;;) {
      ++readings;
      mail::MessageIndex& index = mailer_->index();
      const int count = index.MessageCount();
      ASSERT_GT(count, 0);
      const bool full = count == mail::kMaxEntries;
      std::map<int, std::string> shown = ShownList(count);
      ASSERT_EQ(static_cast<int>(shown.size()), count) << "reading " << readings;
      const int messages = full ? count - 1 : count;
      for (int entry = 1; entry <= messages; ++entry, ++read) {
        ASSERT_LT(read, static_cast<int>(expected.size())) << "more messages than written";
        ASSERT_EQ(shown[entry], expected[static_cast<std::size_t>(read)])
            << "message " << read + 1 << ", reading " << readings;
      }
      if (!full) break;
      EXPECT_EQ(shown[count].substr(0, 30), "** Max num of msgs exceeded **");
      for (int entry = 1; entry <= messages; ++entry) index.Entry(entry).delete_mark = true;
      Keys({k::AltLetter('U'), k::kHome});
    }
    std::cout << "written " << Thousands(expected.size()) << " (" << writer << "), read back "
              << Thousands(static_cast<std::size_t>(read)) << " through the mailer's list in "
              << readings << " readings\n";
    EXPECT_EQ(read, static_cast<int>(expected.size()));
  }
};

TEST_F(InteropTest, DeliveredMailAndItsWriteBackReadInPython) {
  TestVolume volume;
  const fs::path list = volume.root() / "messages";
  ASSERT_EQ(Python("messages " + std::to_string(kMessages) + " " + Quoted(list.string())).code, 0);
  queue::SendSettings sender;
  sender.mail_directory = volume.MailDir("ME").string();
  sender.user = "ME";
  sender.host = "pelk.test";
  // Sent and delivered a hundred at a time, as mail comes: a queue of a
  // thousand jobs would make every new job number a long search.
  const auto messages = ComposeFiles(list);
  for (std::size_t sent = 0; sent < messages.size();) {
    for (std::size_t end = std::min(sent + 100, messages.size()); sent < end; ++sent) {
      ASSERT_TRUE(queue::QueueJobFromLines(sender, "jsmith", messages[sent]).ok());
    }
    Outcome agent = RunShell(DeliverBinary() + " --once --log /dev/null --volume " +
                             Quoted(volume.root().string()));
    ASSERT_EQ(agent.code, 0) << agent.output;
  }
  const fs::path mailbox = volume.MailDir("JSMITH") / "JSMITH.MSG";
  {
    SCOPED_TRACE("delivered");
    Outcome check = Python("check " + Quoted(mailbox.string()) + " " + std::to_string(kMessages) +
                           " --trimmed yes");
    ASSERT_EQ(check.code, 0) << check.output;
  }
  SCOPED_TRACE("written back (CR LF)");
  WriteBackAndReadInPython(mailbox, "yes");
}

// Mail from the host's mail system: formail hands each message of a stream
// to pelk-deliver --local.
TEST_F(InteropTest, MailFromOutsideReadsInPython) {
  if (!Installed("formail")) GTEST_SKIP() << "formail is not installed (Debian: procmail)";
  constexpr int kFromOutside = 100;
  TestVolume volume;
  Outcome formail =
      Python("formail " + std::to_string(kFromOutside) + " --ascii -- " + DeliverBinary() +
             " --local JSMITH --volume " + Quoted(volume.root().string()));
  ASSERT_EQ(formail.code, 0) << formail.output;
  const fs::path mailbox = volume.MailDir("JSMITH") / "JSMITH.MSG";
  Outcome check = Python("check " + Quoted(mailbox.string()) + " " + std::to_string(kFromOutside));
  EXPECT_EQ(check.code, 0) << check.output;
}

TEST_F(InteropTest, PythonWrittenMailboxWrittenBackReadsInPython) {
  ASSERT_EQ(
      Python("write " + Quoted(mailbox().string()) + " " + std::to_string(kMessages) + " --ascii")
          .code,
      0);
  SCOPED_TRACE("written back (LF)");
  WriteBackAndReadInPython(mailbox(), "no");
}

// Save msg, message after message from the oldest, into a folder file
// that Python's mailbox module then reads.
TEST_F(InteropTest, MessagesSavedByTheMailerReadInPython) {
  constexpr int kSaved = 150;  // one reading's worth: each message its own entry
  ASSERT_EQ(Python("write " + Quoted(mailbox().string()) + " " + std::to_string(kSaved) +
                   " --ascii").code, 0);
  Start();
  Keys({k::kEnd});
  for (int n = 1; n <= kSaved; ++n) {
    backend_->Type("NOTES");
    backend_->Wait(std::chrono::milliseconds(10)).Key(0x1C, 13);
    Keys({k::AltLetter('S'), k::kUp});
  }
  // Save msg writes through the header filter, which takes trailing blanks off.
  Outcome check = Python("check " + Quoted((mail_dir() / "NOTES.MSG").string()) + " " +
                         std::to_string(kSaved) + " --trimmed yes");
  EXPECT_EQ(check.code, 0) << check.output;
}

TEST_F(InteropTest, MailboxWrittenByPythonReadsInTheMailer) {
  const std::string count = std::to_string(kMessages);
  ASSERT_EQ(Python("write " + Quoted(mailbox().string()) + " " + count).code, 0);
  ReadThroughTheMailer("Python's mailbox module");
}

TEST_F(InteropTest, MailboxWrittenByFormailReadsInTheMailer) {
  if (!Installed("formail")) GTEST_SKIP() << "formail is not installed (Debian: procmail)";
  const std::string count = std::to_string(kMessages);
  ASSERT_EQ(Python("formail " + count + " " + Quoted(mailbox().string())).code, 0);
  ReadThroughTheMailer("formail -ds");
}

}  // namespace
}  // namespace pelk
