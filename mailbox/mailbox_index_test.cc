/*
 * Checks IndexMailbox's splitting rules over real files. Each case writes the content to a
 * temporary file, indexes it, and compares one summary string per entry. The expected strings show
 * each entry's line range, read mark, sender, subject and date. Further tests cover a missing
 * file, padding and offsets, and the overflow entry of a full index.
 */
#include "mailbox/mailbox_index.h"

#include <gtest/gtest.h>

#include "mailbox/test_mailbox_files.h"

namespace pelk::mail {
namespace {

using testing::Message;
using testing::Summary;
using testing::TempDir;
using testing::WriteFile;

struct Case {
  const char* name;
  MailMode mode;
  std::string content;
  std::vector<std::string> expected;
};

// Every case also checks that mailbox_size equals the content's byte count.
std::vector<std::string> IndexText(const std::string& content, MailMode mode) {
  TempDir dir;
  WriteFile(dir / "USER.MSG", content);
  MessageIndex index;
  EXPECT_EQ(IndexMailbox(dir / "USER.MSG", mode, &index), 0);
  EXPECT_EQ(index.mailbox_size, static_cast<int64_t>(content.size()));
  return Summary(index);
}

TEST(MailboxIndexTest, NormalModeSplitsAtEnvelopeLines) {
  // "Subject: " plus 250 x makes 259 characters, so " tail" lies past the 255-character reader
  // view; the subject is then cut to 80 x.
  const std::string long_subject = "Subject: " + std::string(250, 'x') + " tail";
  // In these cases Message("ann") comes out as six lines and Message("bob", 3) as seven. A Ctrl-Z
  // inside a message hides nothing, while the Ctrl-Z run that ends the file adds no line.
  const Case cases[] = {
      {"two messages", MailMode::kNormal, Message("ann") + Message("bob", 3),
       {"1-6 -|ann@example.org|about ann|", "7-13 -|bob@example.org|about bob|"}},
      {"an empty file is one empty entry of one line", MailMode::kNormal, "", {"1-1 -|||"}},
      {"first line not an envelope", MailMode::kNormal,
       "junk\nmore\n" + Message("ann"),
       {"1-2 -|||", "3-8 -|ann@example.org|about ann|"}},
      {"body line beginning From starts a message", MailMode::kNormal,
       "From a@x d\nSubject: s\n\nFrom here on\ntext\n",
       {"1-3 -|a@x|s|", "4-5 -|here||"}},
      {"a status line in the body marks read, a body date fills in", MailMode::kNormal,
       "From a@x d\nSubject: s\n\nStatus: RO\nDate: Mon, 1 Jan 2026\n",
       {"1-5 R|a@x|s|Mon, 1 Jan 2026"}},
      {"the first date wins", MailMode::kNormal,
       "From a@x d\nDate: one\nDate: two\n\n", {"1-4 -|a@x||one"}},
      {"From: after the blank line keeps the sender", MailMode::kNormal,
       "From a@x d\nFrom: Ann <a@x>\n\nFrom: Eve <e@x>\n", {"1-4 -|Ann <a@x>||"}},
      {"a tab separates words on From: lines only", MailMode::kNormal,
       "From a@x d\nFrom:\tAnn\nSubject:\tHello world\n\n", {"1-4 -|Ann|world|"}},
      {"the first subject wins", MailMode::kNormal,
       "From a@x d\nSubject: one\nSubject: two\n\n", {"1-4 -|a@x|one|"}},
      {"status without R leaves it unread; lower case counts", MailMode::kNormal,
       "From a@x d\nStatus: O\n\nFrom b@x d\nstatus: ro\n\n", {"1-3 -|a@x||", "4-6 R|b@x||"}},
      {"an envelope right after an envelope opens no entry", MailMode::kNormal,
       "From a@x d\nx\n\nFrom b@x d\nFrom c@x d\nSubject: s\n",
       {"1-4 -|a@x||", "5-6 -|c@x|s|"}},
      {"readers see 255 characters of a line", MailMode::kNormal,
       "From a@x d\n" + long_subject + "\n\n",
       {"1-3 -|a@x|" + std::string(80, 'x') + "|"}},
      {"digest parts start after a blank line", MailMode::kDigest,
       "From list@x d\nFrom: list@x\nSubject: Digest 4\n\nintro\n\n"
       "Date: one\nFrom: ann@x\nSubject: first\n\ntext\n\n"
       "Date: two\nReply-To: bob@x\nSubject: second\n\ntext\n",
       {"1-6 -|list@x|Digest 4|", "7-12 -|ann@x|first|one", "13-17 -|bob@x|second|two"}},
      {"digest: a From: within 8 lines stays in the part", MailMode::kDigest,
       "From: a@x\nSubject: s\nFrom: b@x\n", {"1-3 -|b@x|s|"}},
      {"digest: only Status: R marks read", MailMode::kDigest,
       "Subject: a\nStatus: OR\n\nSubject: b\nStatus: RO\n", {"1-3 -||a|", "4-5 R||b|"}},
      {"digest: envelope lines mean nothing", MailMode::kDigest,
       "From a@x d\nSubject: s\nx\nFrom b@x d\n", {"1-4 -||s|"}},
      {"a Ctrl-Z in a message hides none after it", MailMode::kNormal,
       "From a@x d\n\nbin\x1Ary\n\x1A\nFrom b@x d\nSubject: b\n",
       {"1-4 -|a@x||", "5-6 -|b@x|b|"}},
      {"the Ctrl-Z run that ends the file ends the last message", MailMode::kNormal,
       "From a@x d\n\nx\nFrom b@x d\n\x1A\x1A", {"1-3 -|a@x||", "4-4 -|b@x||"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IndexText(c.content, c.mode), c.expected);
  }
}

TEST(MailboxIndexTest, MissingFileGivesAnEmptyIndex) {
  TempDir dir;
  MessageIndex index;
  // The three stale entries show that the index is cleared even when the file cannot be opened.
  index.entries.resize(3);
  EXPECT_EQ(IndexMailbox(dir / "NONE.MSG", MailMode::kNormal, &index), 0);
  EXPECT_EQ(index.MessageCount(), 0);
  EXPECT_EQ(index.mailbox_size, 0);
}

TEST(MailboxIndexTest, TextsArePaddedAndOffsetsPointAtMessageStarts) {
  TempDir dir;
  std::string content = Message("ann") + Message("bob");
  WriteFile(dir / "M", content);
  MessageIndex index;
  ASSERT_EQ(IndexMailbox(dir / "M", MailMode::kNormal, &index), 0);
  ASSERT_EQ(index.MessageCount(), 2);
  EXPECT_EQ(index.Entry(1).from_text.size(), kFromWidth);
  EXPECT_EQ(index.Entry(2).subject_text.size(), kSubjectWidth);
  // Entry 2 starts exactly where the bytes of the first message end.
  EXPECT_EQ(index.Entry(2).first_offset, static_cast<int64_t>(Message("ann").size()));
  // The identity comes from the open descriptor of the file just read.
  EXPECT_TRUE(index.identity.Known());
}

TEST(MailboxIndexTest, The200thEntryStandsForTheRestOfTheFile) {
  for (int messages : {200, 250}) {
    SCOPED_TRACE(messages);
    TempDir dir;
    std::string content;
    for (int i = 1; i <= messages; ++i) content += Message("m" + std::to_string(i), 1);
    WriteFile(dir / "M", content);
    MessageIndex index;
    ASSERT_EQ(IndexMailbox(dir / "M", MailMode::kNormal, &index), 0);
    ASSERT_EQ(index.MessageCount(), kMaxEntries);
    const MessageEntry& last = index.Entry(kMaxEntries);
    EXPECT_EQ(last.first_line, 199 * 5 + 1);
    EXPECT_EQ(last.last_line, messages * 5);
    EXPECT_EQ(last.from_text.substr(0, kOverflowFrom.size()), kOverflowFrom);
    EXPECT_EQ(last.subject_text.substr(0, kOverflowSubject.size()), kOverflowSubject);
    EXPECT_EQ(index.Entry(199).subject_text.substr(0, 10), "about m199");
  }
}

}  // namespace
}  // namespace pelk::mail
