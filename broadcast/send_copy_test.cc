// The queue jobs of a broadcast byte for byte: one per list line, numbered
// on from SEQUENCE.SEQ, the message's parts as far as they exist, and no
// half job after a failure.

#include "broadcast/send_copy.h"

#include <gtest/gtest.h>

#include "broadcast/user_list.h"
#include "platform/dos/test_temp_tree.h"

namespace pelk::broadcast {
namespace {

namespace fs = std::filesystem;

// Tuesday 1 September 2026, 9:05:07.
const dos::DateTime kNow{2026, 9, 1, 2, 9, 5, 7, 0};
// At 323 characters this line is past 255, yet the expected job texts carry it whole, so message
// lines are copied uncut.
const std::string kLongLine = "A paragraph " + std::string(300, '.') + " ends here.";

// Realname and comment stay as a default Letter has them; the expectations show this gives a From
// line with only the bracketed address and no Comments line.
Letter Alice() {
  Letter letter;
  letter.user = "ALICE";
  letter.host = "pelk.test";
  letter.timezone = "EST";
  letter.subject = "Fire drill";
  letter.description = "Staff of the third floor";
  return letter;
}

class SendCopyTest : public ::testing::Test {
 protected:
  // Each test gets a mail directory MAIL/1A with no SEQUENCE.SEQ, and a two-line CRLF message file
  // whose second line is kLongLine.
  SendCopyTest() {
    tree_.Mkdir("MAIL/1A");
    files_.mail_directory = (tree_ / "MAIL/1A").string();
    files_.message_file = tree_.Write("memo.txt", "Hello all,\r\n" + kLongLine + "\r\n").string();
  }
  std::string Job(const std::string& name) const { return tree_.Read("MAIL/1A/" + name); }
  std::vector<std::string> MailFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(tree_ / "MAIL/1A")) {
      names.push_back(entry.path().filename().string());
    }
    // Sorted because directory_iterator yields entries in no fixed order.
    std::sort(names.begin(), names.end());
    return names;
  }

  dos::TempTree tree_;
  CopyFiles files_;
};

// One job per addressee of the list, in its order, numbered on from the
// sequence file; each job's two files byte for byte.
TEST_F(SendCopyTest, OneExactJobPerListLine) {
  // 41 in the sequence file makes the first job 42; after three jobs the file reads 44.
  tree_.Write("MAIL/1A/SEQUENCE.SEQ", "41\r\n");
  // After the description line, the empty and blank-only lines drop out and "  carol" is trimmed,
  // leaving three addressees.
  const auto list_path = tree_.Write(
      "STAFF.LST", "Staff of the third floor\r\nbob\r\n\r\n   \r\n  carol\r\nann@relay@far.org\r\n");
  dos::Result<UserList> list = ReadUserList(list_path.string());
  ASSERT_TRUE(list.ok());
  std::vector<int> jobs;
  for (const std::string& addressee : list->addressees) {
    const CopyOutcome sent = SendBroadcastCopy(Alice(), files_, addressee, kNow);
    ASSERT_TRUE(sent.status) << sent.status.error() << " " << sent.failed_path;
    jobs.push_back(sent.job);
  }
  EXPECT_EQ(jobs, (std::vector<int>{42, 43, 44}));
  EXPECT_EQ(Job("SEQUENCE.SEQ"), "44\r\n");
  // No .LCK file remains: each job's lock is gone once that job is written.
  EXPECT_EQ(MailFiles(), (std::vector<std::string>{"42.TXT", "42.WRK", "43.TXT", "43.WRK",
                                                   "44.TXT", "44.WRK", "SEQUENCE.SEQ"}));

  // This is kNow printed with the letter's timezone; with no realname set, From holds only the
  // address in angle brackets.
  const std::string head = "Date: Tue, 1 Sep 26 09:05:07 EST\r\nFrom: <ALICE@pelk.test>\r\n";
  const std::string body = "Subject: Fire drill\r\n\r\nStaff of the third floor\r\n\r\n"
                           "Hello all,\r\n" + kLongLine + "\r\n";
  EXPECT_EQ(Job("42.TXT"), head + "To: bob@pelk.test\r\n" + body);
  EXPECT_EQ(Job("42.WRK"), "pelk.test\r\nALICE@pelk.test\r\nbob@pelk.test\r\n");
  EXPECT_EQ(Job("43.TXT"), head + "To: carol@pelk.test\r\n" + body);
  EXPECT_EQ(Job("43.WRK"), "pelk.test\r\nALICE@pelk.test\r\ncarol@pelk.test\r\n");
  EXPECT_EQ(Job("44.TXT"), head + "To: ann@relay@far.org\r\n" + body);
  EXPECT_EQ(Job("44.WRK"), "relay@far.org\r\nALICE@pelk.test\r\nann@relay@far.org\r\n");
}

TEST_F(SendCopyTest, HeaderAndPartsFollowWhatIsThere) {
  const std::string signature = tree_.Write("sig.txt", "-- \r\nAlice Able\r\n").string();
  const std::string empty = tree_.Write("empty.txt", "").string();
  const std::string missing = (tree_ / "missing.txt").string();
  // Each case varies the header fields and the two part files. A missing signature leaves nothing
  // after the message, and a missing message drops its lines but keeps the blank line before the
  // signature.
  struct Case {
    const char* name;
    std::string realname, comment, subject, message, signature;
    std::string want;
  } cases[] = {
      {"name and comment", "Alice Able", "Sent by broadcast", "Fire drill", files_.message_file, "",
       "Date: Tue, 1 Sep 26 09:05:07 EST\r\nFrom: \"Alice Able\" <ALICE@pelk.test>\r\n"
       "To: bob@pelk.test\r\nSubject: Fire drill\r\nComments: Sent by broadcast\r\n\r\n"
       "Staff of the third floor\r\n\r\nHello all,\r\n" + kLongLine + "\r\n"},
      {"three header lines, signature", "", "", "", files_.message_file, signature,
       "Date: Tue, 1 Sep 26 09:05:07 EST\r\nFrom: <ALICE@pelk.test>\r\nTo: bob@pelk.test\r\n\r\n"
       "Staff of the third floor\r\n\r\nHello all,\r\n" + kLongLine + "\r\n\r\n-- \r\nAlice Able\r\n"},
      {"no message file", "", "", "", missing, signature,
       "Date: Tue, 1 Sep 26 09:05:07 EST\r\nFrom: <ALICE@pelk.test>\r\nTo: bob@pelk.test\r\n\r\n"
       "Staff of the third floor\r\n\r\n\r\n-- \r\nAlice Able\r\n"},
      {"an empty message file gives one empty line", "", "", "", empty, missing,
       "Date: Tue, 1 Sep 26 09:05:07 EST\r\nFrom: <ALICE@pelk.test>\r\nTo: bob@pelk.test\r\n\r\n"
       "Staff of the third floor\r\n\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Letter letter = Alice();
    letter.realname = c.realname;
    letter.comment = c.comment;
    letter.subject = c.subject;
    // A copy of the fixture's files, so each case changes only its own message and signature
    // paths.
    CopyFiles files = files_;
    files.message_file = c.message;
    files.signature = c.signature;
    const CopyOutcome sent = SendBroadcastCopy(letter, files, "bob", kNow);
    ASSERT_TRUE(sent.status) << sent.status.error();
    // The job number is taken from the outcome because the numbers depend on the cases run before.
    EXPECT_EQ(Job(std::to_string(sent.job) + ".TXT"), c.want);
  }
}

// MAIL/2B is never created, so the job cannot be written and the error names that directory.
TEST_F(SendCopyTest, AFailureLeavesNoJobBehind) {
  CopyFiles files = files_;
  files.mail_directory = (tree_ / "MAIL/2B").string();
  const CopyOutcome sent = SendBroadcastCopy(Alice(), files, "bob", kNow);
  EXPECT_EQ(sent.status.error(), dos::kPathNotFound);
  EXPECT_EQ(sent.failed_path, files.mail_directory);

  // A message file that is there but cannot be read is no missing one.
  files = files_;
  // locked.txt exists but cannot be read, and CopiedLines must report that as an error instead of
  // treating the file as absent.
  files.message_file = tree_.Write("locked.txt", "secret\r\n", 0).string();
  // The skip comes after the first check, so that part still runs as root, who can read the file
  // anyway.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const CopyOutcome unread = SendBroadcastCopy(Alice(), files, "bob", kNow);
  EXPECT_EQ(unread.status.error(), dos::kAccessDenied);
  EXPECT_EQ(unread.failed_path, files.message_file);
  // Neither failure wrote anything to MAIL/1A, not even a SEQUENCE.SEQ.
  EXPECT_TRUE(MailFiles().empty());
}

}  // namespace
}  // namespace pelk::broadcast
