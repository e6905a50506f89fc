// The line ends of a mailbox-format file, which appended messages take.

#include "mailbox/mailbox_append.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "mailbox/test_mailbox_files.h"

namespace pelk::mail {
namespace {

using testing::TempDir;
using testing::WriteFile;

// Two cases straddle the 4096-byte reads. With 4095 'a', the CR ends the first read, and the kept
// byte before the chunk decides. With 4096 'a', the LF opens the second read after an 'a'.
TEST(MailboxAppendTest, TheFirstLineEndDecides) {
  struct Case {
    const char* what;
    std::string bytes;
    bool bare_lf;
  } cases[] = {
      {"LF", "From a\nx\r\n", true},
      {"CR LF", "From a\r\nx\n", false},
      {"empty", "", false},
      {"no line end", "From a", false},
      {"CR and LF in two reads", std::string(4095, 'a') + "\r\n", false},
      {"LF first in the second read", std::string(4096, 'a') + "\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto path = dir / "box";
    WriteFile(path, c.bytes);
    int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(UsesBareLf(fd), c.bare_lf);
    ::close(fd);
  }
  // Only CR LF pairs shrink: the lone CR after b stays, and so does the first CR of "\r\r\n".
  EXPECT_EQ(WithBareLf("a\r\nb\rc\r\r\n"), "a\nb\rc\r\n");
}

}  // namespace
}  // namespace pelk::mail
