/*
 * Tests the DOS line splitting and the refusal to read anything that is not a plain file.
 */
#include "queue/job_read.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "queue/queue_test_util.h"

namespace pelk::queue {
namespace {

using testing::TempMailDirectory;
using testing::WriteBytes;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

TEST(SplitDosLines, ReadsAsADosTextFile) {
  struct Case {
    const char* what;
    std::string bytes;
    Lines want;
  } cases[] = {
      {"CR LF and LF alone end lines", "a\r\nb\nc\r\n", {"a", "b", "c"}},
      {"a last line without its end", "a\r\nb", {"a", "b"}},
      {"a final Ctrl-Z run ends the file", "a\r\nb\x1a\x1a", {"a", "b"}},
      {"a Ctrl-Z after the last line end", "a\r\n\x1a", {"a"}},
      {"a Ctrl-Z anything follows is a character", "a\r\n\x1a" "b\r\nc\r\n",
       {"a", "\x1a" "b", "c"}},
      {"empty lines stay", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"a long line is not cut", std::string(300, 'x') + "\r\n", {std::string(300, 'x')}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only a trailing Ctrl-Z run is stripped, and it is stripped before splitting, so "a\r\n\x1a"
    // yields just "a" with no empty line after it.
    EXPECT_EQ(SplitDosLines(c.bytes), c.want);
  }
}

// A user may leave anything under a job's name in their own directory; the
// agent reading it with more rights must read only a plain file there.
TEST(ReadPlainFileLines, ReadsOnlyPlainFiles) {
  TempMailDirectory dir;
  WriteBytes(dir / "secret", "not yours\r\n");
  WriteBytes(dir / "1.TXT", "Subject: x\r\n\r\nhello\r\n");
  // The link 2.TXT points at a readable file, yet opening without following links must fail rather
  // than read the file through it.
  fs::create_symlink(dir / "secret", dir / "2.TXT");
  // Opened without blocking, the FIFO open returns at once and then fails the plain-file check.
  ASSERT_EQ(::mkfifo((dir / "3.TXT").c_str(), 0600), 0);
  // A directory fails the same plain-file check.
  fs::create_directory(dir / "4.TXT");

  auto plain = ReadPlainFileLines(dir / "1.TXT");
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(*plain, (Lines{"Subject: x", "", "hello"}));
  for (const char* name : {"2.TXT", "3.TXT", "4.TXT"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadPlainFileLines(dir / name).error(), dos::kAccessDenied);
  }
  // A name with nothing behind it reports missing, not refused.
  EXPECT_EQ(ReadPlainFileLines(dir / "5.TXT").error(), dos::kFileNotFound);
}

}  // namespace
}  // namespace pelk::queue
