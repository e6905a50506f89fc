// Saving an attachment into a file, and what stands at its name.

#include "mail/reading/attachment_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "mail/mime/mime_message.h"
#include "mail/mime/test_mime_messages.h"
#include "mailbox/test_mailbox_files.h"

namespace pelk::mail {
namespace {

namespace fixtures = mime::testing;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Part 2 of this message is the PDF attachment used by every test below.
const std::string kRaw = fixtures::TextWithPdfAttachment();

TEST(SaveAttachmentTest, ANewFileIsTheAttachmentReadableByItsOwnerOnly) {
  TempDir dir;
  ASSERT_EQ(SaveAttachment(kRaw, 2, dir / "r.pdf", false), 0);
  EXPECT_EQ(ReadFile(dir / "r.pdf"), fixtures::ReportPdfBytes());
  struct stat info;
  ASSERT_EQ(::stat((dir / "r.pdf").c_str(), &info), 0);
  // Masks away the file-type bits so only the permission bits are compared.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(SaveAttachmentTest, WhatStandsAtTheNameIsReplacedOnlyWhenItIsAFileAndAsked) {
  TempDir dir;
  WriteFile(dir / "old.pdf", "old");
  EXPECT_EQ(SaveAttachment(kRaw, 2, dir / "old.pdf", false), EEXIST);
  EXPECT_EQ(ReadFile(dir / "old.pdf"), "old");
  EXPECT_EQ(SaveAttachment(kRaw, 2, dir / "old.pdf", true), 0);
  EXPECT_EQ(ReadFile(dir / "old.pdf"), fixtures::ReportPdfBytes());

  WriteFile(dir / "target", "keep");
  std::filesystem::create_symlink(dir / "target", dir / "link.pdf");
  // O_EXCL refuses a link at the name even though its target exists.
  EXPECT_EQ(SaveAttachment(kRaw, 2, dir / "link.pdf", false), EEXIST);
  // With replace, O_NOFOLLOW refuses the link itself, so the target keeps its content.
  EXPECT_EQ(SaveAttachment(kRaw, 2, dir / "link.pdf", true), ELOOP);
  EXPECT_EQ(ReadFile(dir / "target"), "keep");

  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  // The pipe is opened non-blocking, so the call fails instead of waiting for a reader.
  EXPECT_NE(SaveAttachment(kRaw, 2, dir / "pipe", true), 0) << "and no wait for a reader";
  // lstat sees the link itself, not its target.
  EXPECT_TRUE(SomethingAt(dir / "link.pdf"));
  EXPECT_FALSE(SomethingAt(dir / "none"));
}

TEST(SaveAttachmentTest, AFileThatCouldNotBeWrittenIsRemoved) {
  TempDir dir;
  // There is no part 9, so the file the call just created is removed again.
  EXPECT_EQ(SaveAttachment(kRaw, 9, dir / "x", false), mime::kNoSuchAttachment);
  EXPECT_FALSE(SomethingAt(dir / "x"));
  // A missing directory fails at open, and nothing is created.
  EXPECT_EQ(SaveAttachment(kRaw, 2, dir / "missing" / "x", false), ENOENT);
}

}  // namespace
}  // namespace pelk::mail
