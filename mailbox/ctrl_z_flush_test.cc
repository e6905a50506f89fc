// Flush ctrl-Z: the Ctrl-Z bytes become carriage returns and nothing else
// changes; the mailbox is replaced in one step and never through a link.

#include "mailbox/ctrl_z_flush.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "mailbox/mailbox_index.h"
#include "mailbox/test_mailbox_files.h"

namespace pelk::mail {
namespace {

using testing::Message;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Counts every entry in the folder, files and links alike.
int EntriesIn(const std::filesystem::path& dir) {
  int n = 0;
  for (auto it = std::filesystem::directory_iterator(dir); it != std::filesystem::directory_iterator(); ++it) ++n;
  return n;
}

TEST(CtrlZFlushTest, CtrlZBecomesCarriageReturnAndTheSizeStays) {
  TempDir dir;
  const auto box = dir / "JO.MSG";
  // Holds three Ctrl-Z bytes: one between the messages and two at the end.
  const std::string before = Message("a") + "\x1A" + Message("b") + "\x1A\x1A";
  WriteFile(box, before);
  ::chmod(box.c_str(), 0640);
  MessageIndex index;
  ASSERT_EQ(IndexMailbox(box, MailMode::kNormal, &index), 0);
  // The last line the reader reaches while the Ctrl-Z still stops it.
  const int32_t hidden_after = index.Entry(index.MessageCount()).last_line;

  FlushResult flushed = FlushCtrlZ(box);
  ASSERT_EQ(flushed.error, 0);
  EXPECT_EQ(flushed.replaced, 3u);
  std::string expected = before;
  for (char& ch : expected) if (ch == '\x1A') ch = '\r';
  EXPECT_EQ(ReadFile(box), expected);
  EXPECT_EQ(std::filesystem::file_size(box), before.size());
  struct stat st {};
  ASSERT_EQ(::stat(box.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the mailbox keeps its mode";
  // A different identity shows the mailbox was replaced by another file rather than written over
  // in place.
  EXPECT_NE(IdentityOf(box), index.identity) << "replaced by a rename";
  // A count of one means the temporary copy was renamed over the mailbox, not left beside it.
  EXPECT_EQ(EntriesIn(dir.path()), 1) << "no copy is left behind";
  ASSERT_EQ(IndexMailbox(box, MailMode::kNormal, &index), 0);
  EXPECT_GT(index.Entry(index.MessageCount()).last_line, hidden_after)
      << "the reader goes on past where the Ctrl-Z stopped it";
}

TEST(CtrlZFlushTest, ALinkOrAMissingMailboxIsLeftAlone) {
  TempDir dir;
  WriteFile(dir / "other", "x\x1A");
  std::filesystem::create_symlink(dir / "other", dir / "JO.MSG");
  // The link is refused with ELOOP, and its target keeps its Ctrl-Z.
  EXPECT_EQ(FlushCtrlZ(dir / "JO.MSG").error, ELOOP);
  EXPECT_EQ(ReadFile(dir / "other"), "x\x1A");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "JO.MSG"));
  EXPECT_EQ(FlushCtrlZ(dir / "NONE.MSG").error, ENOENT);
  // Only "other" and the link remain, so neither refused call left a copy behind.
  EXPECT_EQ(EntriesIn(dir.path()), 2);
}

}  // namespace
}  // namespace pelk::mail
