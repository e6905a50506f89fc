/*
 * Tests of RewriteMailbox on small mailboxes written into a temporary directory. Each test builds
 * a Fixture, which writes the mailbox and indexes it, then sets read or delete marks on index
 * entries, calls Rewrite, and compares the resulting file's bytes, its outcome and the directory's
 * contents. The cases cover header status lines, line ends, digest envelopes, Ctrl-Z, removal of
 * an emptied mailbox, mail appended after indexing, stale files and permissions. One test plants a
 * link at a work-file name and also runs ExtractMessage against it.
 */
#include "mailbox/mailbox_rewrite.h"
#include "mailbox/message_extract.h"

#include <sys/stat.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "mailbox/test_mailbox_files.h"

namespace pelk::mail {
namespace {

using testing::Message;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The envelope is written only when the first kept line does not begin "From ". The digest case
// expects exactly this text, followed by the file's own line end.
const RewriteOptions kOptions{"From JO@pelk.invalid Saturday December 12, 2026 10:00:00 a.m.", {}};

// The names are sorted so the comparison does not depend on directory order. The tests use it to
// check that no work file is left beside JO.MSG.
std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Members initialize in declaration order, so dir exists before box is built from it, and box is
// set before the constructor writes and indexes it. Tests then change the marks in index before
// calling Rewrite.
struct Fixture {
  TempDir dir;
  MessageIndex index;
  std::filesystem::path box = dir / "JO.MSG";

  explicit Fixture(const std::string& content, MailMode mode = MailMode::kNormal) {
    WriteFile(box, content);
    EXPECT_EQ(IndexMailbox(box, mode, &index), 0);
  }
  RewriteResult Rewrite() { return RewriteMailbox(box, index, kOptions); }
};

TEST(MailboxRewriteTest, MarksAndDeletions) {
  struct Case {
    const char* name;
    std::string content;
    MailMode mode;
    std::vector<int> read;
    std::vector<int> deleted;
    std::string expected;
  };
  const std::string a = "From a@x d\nSubject: a\n\nbody a\n";
  const std::string b = "From b@x d\nSubject: b\nStatus: RO\n\nbody b\nSTATUS: in body\n";
  // b is indexed as read, so its header's status line gives way to the
  // mailer's own; the body is the sender's text and stays as it is.
  const std::string b_rewritten =
      "From b@x d\nSubject: b\nStatus: Read\n\nbody b\nSTATUS: in body\n";
  // In "a read message without a blank line gets no mark", "Status: Read" goes in only when the
  // header's empty line is met. With no empty line the whole entry is header, so its old Status
  // line is dropped and nothing replaces it.
  const Case cases[] = {
      {"read mark goes before the blank line", a + b, MailMode::kNormal, {1}, {},
       "From a@x d\nSubject: a\nStatus: Read\n\nbody a\n" + b_rewritten},
      {"old status lines of a kept message's header are dropped, not its body's", a + b,
       MailMode::kNormal, {}, {}, a + b_rewritten},
      {"body lines beginning Status: survive a read mark",
       "From a@x d\n\nStatus: quo\nstatus: R\n", MailMode::kNormal, {1}, {},
       "From a@x d\nStatus: Read\n\nStatus: quo\nstatus: R\n"},
      {"a deleted message goes", a + b, MailMode::kNormal, {}, {2}, a},
      {"crlf lines keep their ends, inserted lines too", "From a@x d\r\nSubject: a\r\n\r\nx\r\n",
       MailMode::kNormal, {1}, {}, "From a@x d\r\nSubject: a\r\nStatus: Read\r\n\r\nx\r\n"},
      {"a read message without a blank line gets no mark", "From a@x d\nStatus: R\nx\n",
       MailMode::kNormal, {1}, {}, "From a@x d\nx\n"},
      {"deleting a digest's first part puts an envelope in front",
       "Subject: digest\n\nDate: one\nSubject: p\n\nt\n", MailMode::kDigest, {}, {1},
       std::string(kOptions.envelope_line) + "\nDate: one\nSubject: p\n\nt\n"},
      {"long lines are carried whole", "From a@x d\n\n" + std::string(5000, 'z') + "\n",
       MailMode::kNormal, {}, {}, "From a@x d\n\n" + std::string(5000, 'z') + "\n"},
      {"what follows a Ctrl-Z is kept", a + "\x1A" + "From late@x d\n", MailMode::kNormal, {}, {},
       a + "\x1A" + "From late@x d\n"},
      {"a last line without its end", a + "last", MailMode::kNormal, {1}, {},
       "From a@x d\nSubject: a\nStatus: Read\n\nbody a\nlast"},
      {"a last line cut by the Ctrl-Z that ends the file", a + "last\x1A", MailMode::kNormal, {},
       {}, a + "last\x1A"},
  };
  // A fresh Fixture and directory for each case keeps a failed case from leaving files that the
  // next case would find.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(c.content, c.mode);
    for (int n : c.read) f.index.Entry(n).read_flag = 1;
    for (int n : c.deleted) f.index.Entry(n).delete_mark = true;
    RewriteResult result = f.Rewrite();
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(result.outcome, RewriteOutcome::kReplaced);
    EXPECT_EQ(ReadFile(f.box), c.expected);
    EXPECT_EQ(FilesIn(f.dir.path()), std::vector<std::string>{"JO.MSG"}) << "no work file left";
  }
}

// Deleting both messages leaves less than 3 bytes of output, so the mailbox is unlinked. The check
// on the directory also shows that the discarded work file is gone.
TEST(MailboxRewriteTest, DeletingEveryMessageLeavesNoMailbox) {
  Fixture f(Message("a") + Message("b"));
  f.index.Entry(1).delete_mark = true;
  f.index.Entry(2).delete_mark = true;
  EXPECT_EQ(f.Rewrite().outcome, RewriteOutcome::kRemoved);
  EXPECT_FALSE(std::filesystem::exists(f.box));
  EXPECT_EQ(FilesIn(f.dir.path()), std::vector<std::string>{});
}

// The work file of a write-back and the extract of a shown message share a
// name in a folder others of a shared volume may write in: something planted
// there must be replaced, never written through.
TEST(MailboxRewriteTest, AFilePlantedAtTheWorkFileNameIsReplacedNotWrittenThrough) {
  // The cases hold captureless lambdas, which convert to this plain function pointer.
  struct Case {
    const char* what;
    bool symbolic;
    int (*write)(Fixture& f);
  };
  const Case cases[] = {
      {"write-back, symbolic link", true, [](Fixture& f) { return f.Rewrite().error; }},
      {"extract, symbolic link", true, [](Fixture& f) {
         std::string reply;
         return ExtractMessage(f.box, f.index, 1, f.dir / "JO.TMP", {}, &reply);
       }},
      {"extract, file with another name too", false, [](Fixture& f) {
         std::string reply;
         return ExtractMessage(f.box, f.index, 1, f.dir / "JO.TMP", {}, &reply);
       }},
  };
  // Entry 1 is marked deleted, so the write-back has a real change to make. The call must succeed
  // while leaving precious's bytes untouched. With a hard link, writing through either name would
  // change them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f(Message("a") + Message("b"));
    f.index.Entry(1).delete_mark = true;
    WriteFile(f.dir / "precious", "not mail\n");
    if (c.symbolic) {
      std::filesystem::create_symlink(f.dir / "precious", f.dir / "JO.TMP");
    } else {
      std::filesystem::create_hard_link(f.dir / "precious", f.dir / "JO.TMP");
    }
    EXPECT_EQ(c.write(f), 0);
    EXPECT_EQ(ReadFile(f.dir / "precious"), "not mail\n");
  }
}

// Nothing from an empty file reaches the output, not even the envelope line. The result stays
// under 3 bytes and no mailbox file is left.
TEST(MailboxRewriteTest, AnEmptyFileIsRemovedNotFilledWithAnEnvelope) {
  Fixture f("");
  EXPECT_EQ(f.Rewrite().outcome, RewriteOutcome::kRemoved);
  EXPECT_FALSE(std::filesystem::exists(f.box));
}

// WriteFile rewrites the indexed file longer, so the size and identity check still passes. The
// late message lies past the indexed entries and is copied as raw rest-of-file, which is why its
// "Status: RO" survives and is not replaced. Entry 1 is deleted, so the result is b followed by
// late.
TEST(MailboxRewriteTest, MailAppendedAfterIndexingIsCarriedOverUnchanged) {
  Fixture f(Message("a") + Message("b"));
  f.index.Entry(1).delete_mark = true;
  std::string late = "From late@x d\nStatus: RO\nSubject: late\n\nhello\n";
  WriteFile(f.box, Message("a") + Message("b") + late);  // same file, appended
  EXPECT_EQ(f.Rewrite().outcome, RewriteOutcome::kReplaced);
  EXPECT_EQ(ReadFile(f.box), Message("b") + late);
}

// 250 minus the 60 deleted leaves 190. Indexing the result again checks that the kept messages
// still parse as separate messages.
TEST(MailboxRewriteTest, 250MessagesWith60DeletedKeepAll190Others) {
  std::string content, expected;
  for (int i = 1; i <= 250; ++i) {
    content += Message("m" + std::to_string(i), 1);
    if (i > 60) expected += Message("m" + std::to_string(i), 1);
  }
  Fixture f(content);
  for (int n = 1; n <= 60; ++n) f.index.Entry(n).delete_mark = true;
  EXPECT_EQ(f.Rewrite().outcome, RewriteOutcome::kReplaced);
  EXPECT_EQ(ReadFile(f.box), expected);
  MessageIndex again;
  ASSERT_EQ(IndexMailbox(f.box, MailMode::kNormal, &again), 0);
  EXPECT_EQ(again.MessageCount(), 190);
}

// Bodies are copied in large pieces: large ones that cross the reader's
// and the writer's buffers, CR LF and LF, body lines that look like
// headers, the last entry kept or deleted, an index with room or full.
TEST(MailboxRewriteTest, LargeBodiesAreCarriedOverByteForByte) {
  // With 230 messages the index fills up, and its last entry stands for every remaining message. A
  // kept overflow entry therefore adds messages n through c.messages to the expected text.
  struct Case {
    const char* name;
    int messages;
    std::string_view end;
    bool delete_last;
  };
  const Case cases[] = {{"LF, last kept", 40, "\n", false},
                        {"CR LF, last deleted", 40, "\r\n", true},
                        {"full index, the rest kept", 230, "\n", false},
                        {"full index, the rest deleted", 230, "\r\n", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> messages;
    for (int i = 1; i <= c.messages; ++i) {
      std::string body = ">From quoted" + std::string(c.end) + "Status: RO in the body" +
                         std::string(c.end);
      // Every seventh body is 300000 bytes, crossing the read and write buffers. The others grow
      // by 37 bytes per message, for example 111 for i = 3. When i % 5 is 0 the trailing x line is
      // empty, a blank line inside the body.
      const std::size_t size = i % 7 == 0 ? 300000 : static_cast<std::size_t>(i * 37);
      body += std::string(size, 'b') + std::string(c.end) + std::string(i % 5, 'x') +
              std::string(c.end);
      std::string message = "From m" + std::to_string(i) + "@x d" + std::string(c.end) +
                            "Subject: s" + std::string(c.end) + std::string(c.end) + body;
      messages.push_back(message);
    }
    std::string content;
    for (const std::string& m : messages) content += m;
    Fixture f(content);
    std::string expected;
    const int entries = f.index.MessageCount();
    for (int n = 1; n <= entries; ++n) {
      // With 40 messages, entries 3, 6 and so on up to 39 are deleted, plus entry 40 when
      // delete_last is set.
      const bool deleted = n % 3 == 0 || (n == entries && c.delete_last);
      f.index.Entry(n).delete_mark = deleted;
      f.index.Entry(n).read_flag = 0;  // no mark to put in: the body's Status line set it
      if (deleted) continue;
      const bool overflow = f.index.IsOverflowEntry(n);
      for (int m = n; m <= (overflow ? c.messages : n); ++m) expected += messages[m - 1];
    }
    EXPECT_EQ(f.Rewrite().outcome, RewriteOutcome::kReplaced);
    // The files are compared with == so that a mismatch prints the short message instead of
    // megabytes of text.
    EXPECT_TRUE(ReadFile(f.box) == expected) << "the mailbox differs from the kept messages";
  }
}

// The first half replaces the file with a new one; RewriteMailbox compares the file's identity
// with the one recorded in the index. The second half keeps the same file but makes it shorter
// than the indexed size. The second fixture sets no marks, because the stale check comes before
// any copying.
TEST(MailboxRewriteTest, AFileThatIsNoLongerTheOneIndexedIsLeftAlone) {
  Fixture f(Message("a") + Message("b"));
  f.index.Entry(1).delete_mark = true;
  std::filesystem::remove(f.box);
  WriteFile(f.box, Message("c") + Message("d"));  // replaced by another program
  EXPECT_EQ(f.Rewrite().outcome, RewriteOutcome::kStale);
  EXPECT_EQ(ReadFile(f.box), Message("c") + Message("d"));

  Fixture shrunk(Message("a") + Message("b"));
  WriteFile(shrunk.box, Message("a"));  // same file, cut shorter
  EXPECT_EQ(shrunk.Rewrite().outcome, RewriteOutcome::kStale);
}

// A failed open with ENOENT is reported as kNothing with error 0, not as a failure.
TEST(MailboxRewriteTest, AMissingMailboxIsNoError) {
  Fixture f(Message("a"));
  std::filesystem::remove(f.box);
  RewriteResult result = f.Rewrite();
  EXPECT_EQ(result.outcome, RewriteOutcome::kNothing);
  EXPECT_EQ(result.error, 0);
  EXPECT_FALSE(std::filesystem::exists(f.box));
}

// The read mark makes the content differ, so the file is really replaced. The new file takes the
// old mode only while setting the old group on it succeeds; otherwise the mode is narrowed by the
// default file mode.
TEST(MailboxRewriteTest, TheNewFileKeepsThePermissions) {
  Fixture f(Message("a"));
  ::chmod(f.box.c_str(), 0640);
  f.index.Entry(1).read_flag = 1;
  ASSERT_EQ(f.Rewrite().outcome, RewriteOutcome::kReplaced);
  struct stat st {};
  ASSERT_EQ(::stat(f.box.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace
}  // namespace pelk::mail
