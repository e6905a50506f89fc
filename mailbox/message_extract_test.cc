/*
 * Checks message extraction end to end: each test writes a mailbox into a temporary folder,
 * indexes it, extracts one numbered entry to U.TMP, and compares the bytes and the reply address.
 * The expected output has CR LF line ends. Routing header lines and trailing blanks are dropped
 * unless filtering is off. The envelope line is copied only when it lacks an @ or keep_envelope is
 * set, and a Reply-To in the header wins the reply over the envelope sender.
 */
#include "mailbox/message_extract.h"

#include <gtest/gtest.h>

#include "mailbox/test_mailbox_files.h"

namespace pelk::mail {
namespace {

using testing::Message;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

struct Extracted {
  std::string text;
  std::string reply;
};

// EXPECT rather than ASSERT, because gtest's ASSERT returns from the function and this one returns
// a value; entries count from 1.
Extracted Extract(const std::string& mailbox, int entry, ExtractOptions options = {}) {
  TempDir dir;
  WriteFile(dir / "U.MSG", mailbox);
  MessageIndex index;
  EXPECT_EQ(IndexMailbox(dir / "U.MSG", MailMode::kNormal, &index), 0);
  Extracted out;
  EXPECT_EQ(ExtractMessage(dir / "U.MSG", index, entry, dir / "U.TMP", options, &out.reply), 0);
  out.text = ReadFile(dir / "U.TMP");
  return out;
}

const std::string kRouted =
    "From ann@example.org Sat Dec 12 10:00:00 2026\n"
    "Received: from a.example\n"
    "\tby b.example\n"
    "\tfor c.example\n"
    "Message-ID: <1@a>\n"
    "Lines: 2\n"
    "Status: RO\n"
    "Resent-From: x@y\n"
    "Path: a!b\n"
    "Apparently-To: z@y\n"
    "From: Ann <ann@example.org>   \n"
    "Subject: hi\n"
    "\n"
    "Body   \n"
    "Lines: in the body go too\n";

TEST(MessageExtractTest, FilterDropsRoutingLinesAndTrailingBlanks) {
  // The envelope, Received with its "by" line, Message-ID, Lines, Status, Resent-From, Path and
  // Apparently-To are gone, as are the trailing blanks and the Lines: line in the body.
  EXPECT_EQ(Extract(kRouted, 1).text,
            "\tfor c.example\r\n"
            "From: Ann <ann@example.org>\r\n"
            "Subject: hi\r\n"
            "\r\n"
            "Body\r\n");
}

TEST(MessageExtractTest, WithoutFilterEveryLineIsCopiedUnchanged) {
  std::string expected;
  // Rebuilds kRouted with each LF turned into CR LF; every line in it ends in LF, so find never
  // gives npos inside the loop.
  for (std::size_t start = 0; start < kRouted.size();) {
    std::size_t nl = kRouted.find('\n', start);
    expected += kRouted.substr(start, nl - start) + "\r\n";
    start = nl + 1;
  }
  EXPECT_EQ(Extract(kRouted, 1, {.filter_on = false}).text, expected);
}

TEST(MessageExtractTest, EnvelopeLinesAndReplyAddresses) {
  struct Case {
    const char* name;
    std::string mailbox;
    ExtractOptions options;
    std::string text;
    std::string reply;
  };
  const Case cases[] = {
      {"envelope without @ is shown", "From ann date\nSubject: s\n\nb\n", {},
       "From ann date\r\nSubject: s\r\n\r\nb\r\n", "ann"},
      {"Save msg keeps the envelope", "From a@x date\n\nb\n", {.keep_envelope = true},
       "From a@x date\r\n\r\nb\r\n", "a@x"},
      {"Reply-To in the header wins", "From a@x d\nReply-To: list@x\nFrom: a@x\n\nb\n", {},
       "Reply-To: list@x\r\nFrom: a@x\r\n\r\nb\r\n", "list@x"},
      {"Reply-To in the body does not", "From a@x d\nFrom: a@x\n\nReply-To: z@x\n", {},
       "From: a@x\r\n\r\nReply-To: z@x\r\n", "a@x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Extracted got = Extract(c.mailbox, 1, c.options);
    EXPECT_EQ(got.text, c.text);
    EXPECT_EQ(got.reply, c.reply);
  }
}

TEST(MessageExtractTest, CopiesOnlyTheEntrysLinesAndLongLinesWhole) {
  // Entry 2 is the message between two generated ones, and its 1000-byte line must come through
  // whole.
  std::string long_line(1000, 'q');
  std::string mailbox = Message("ann") + "From bob@x d\nSubject: s\n\n" + long_line + "\n" +
                        Message("cy");
  EXPECT_EQ(Extract(mailbox, 2).text, "Subject: s\r\n\r\n" + long_line + "\r\n");
}

TEST(MessageExtractTest, CountsLinesWhenTheFileWasReplacedSinceIndexing) {
  TempDir dir;
  WriteFile(dir / "U.MSG", Message("ann") + Message("bob"));
  MessageIndex index;
  ASSERT_EQ(IndexMailbox(dir / "U.MSG", MailMode::kNormal, &index), 0);
  // Same lines, other offsets: the recorded offsets must not be used.
  std::filesystem::remove(dir / "U.MSG");
  WriteFile(dir / "U.MSG", "From a@x d\nFrom: aaaaaaaaaaaa\nSubject: s\n\nx\ny\n" + Message("bob"));
  std::string reply;
  ASSERT_EQ(ExtractMessage(dir / "U.MSG", index, 2, dir / "U.TMP", {}, &reply), 0);
  EXPECT_EQ(ReadFile(dir / "U.TMP"),
            "From: bob@example.org\r\nSubject: about bob\r\n\r\nbob line 1\r\nbob line 2\r\n");
}

TEST(MessageExtractTest, EmptyIndexWritesNothing) {
  TempDir dir;
  MessageIndex index;
  std::string reply;
  // No U.MSG exists and the index is empty, yet the call returns 0 and creates no output file.
  EXPECT_EQ(ExtractMessage(dir / "U.MSG", index, 1, dir / "U.TMP", {}, &reply), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "U.TMP"));
}

}  // namespace
}  // namespace pelk::mail
