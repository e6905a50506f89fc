/*
 * Checks LineScanner on small files written to a temporary directory. Each case is read with a
 * 64-byte block and a 64 KiB one, and both reads must give the same lines with their raw ends, the
 * same answer on whether a final Ctrl-Z run stopped the text, and the same bytes left for
 * CopyRest. A second test checks every line's offset while the buffer is refilled many times.
 */
#include "mailbox/line_scanner.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "mailbox/test_mailbox_files.h"

namespace pelk::mail {
namespace {

using testing::TempDir;
using testing::WriteFile;

struct Scanned {
  std::vector<std::string> lines;  // text + "|" + end with CR as "r" and LF as "n"
  std::vector<int64_t> offsets;
  bool ctrl_z = false;
  std::string rest;
};

// Reads the whole file through Next and then drains the rest through CopyRest, so `rest` holds
// exactly the bytes Next never handed out, such as a final Ctrl-Z run.
Scanned Scan(const std::string& content, std::size_t block) {
  TempDir dir;
  WriteFile(dir / "f", content);
  int fd = ::open((dir / "f").c_str(), O_RDONLY);
  LineScanner scanner(fd, 0, block);
  Scanned out;
  Line line;
  int error = 0;
  while (scanner.Next(&line, &error)) {
    std::string end;
    // Each end byte becomes a letter: "\r\n" gives "rn", and a missing end gives nothing, so "b|"
    // is a last line without its end.
    for (char ch : line.end) end += ch == '\r' ? 'r' : 'n';
    out.lines.push_back(std::string(line.text) + "|" + end);
    out.offsets.push_back(line.offset);
  }
  EXPECT_EQ(error, 0);
  out.ctrl_z = scanner.StoppedAtCtrlZ();
  EXPECT_EQ(scanner.CopyRest([&](const char* p, std::size_t n) {
    out.rest.append(p, n);
    return 0;
  }), 0);
  ::close(fd);
  return out;
}

TEST(LineScannerTest, SplitsLinesAndKeepsTheirEnds) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> lines;
    bool ctrl_z;
    std::string rest;
  };
  // At 300 bytes the line is longer than the 64-byte block, so the buffer has to grow to hand the
  // line out whole.
  const std::string long_line(300, 'x');
  const Case cases[] = {
      {"crlf", "a\r\nb\r\n", {"a|rn", "b|rn"}, false, ""},
      {"lf alone", "a\nb\n", {"a|n", "b|n"}, false, ""},
      {"no final end", "a\nb", {"a|n", "b|"}, false, ""},
      {"empty file", "", {}, false, ""},
      {"empty lines", "\n\r\n", {"|n", "|rn"}, false, ""},
      {"lone cr stays", "a\rb\n", {"a\rb|n"}, false, ""},
      {"a final ctrl-z run ends the text", "a\nb\x1A\x1A", {"a|n", "b|"}, true, "\x1A\x1A"},
      {"ctrl-z after the last line end", "a\n\x1A", {"a|n"}, true, "\x1A"},
      {"a ctrl-z run longer than the block", "a\n" + std::string(100, '\x1A'), {"a|n"}, true,
       std::string(100, '\x1A')},
      {"ctrl-z inside a line is a character", "a\nb\x1A" "c\nd\n", {"a|n", "b\x1A" "c|n", "d|n"},
       false, ""},
      {"ctrl-z at a line start, text after it", "a\n\x1A" "b\n", {"a|n", "\x1A" "b|n"}, false, ""},
      {"a long ctrl-z run with text after it", "x" + std::string(100, '\x1A') + "y",
       {"x" + std::string(100, '\x1A') + "y|"}, false, ""},
      {"line longer than the block", long_line + "\nz\n", {long_line + "|n", "z|n"}, false, ""},
  };
  for (const Case& c : cases) {
    // 64 is the smallest block the scanner keeps, so most cases cross a block edge; the 64 KiB
    // block reads each file in one go.
    for (std::size_t block : {std::size_t{64}, std::size_t{1 << 16}}) {
      SCOPED_TRACE(std::string(c.name) + " block " + std::to_string(block));
      Scanned got = Scan(c.content, block);
      EXPECT_EQ(got.lines, c.lines);
      EXPECT_EQ(got.ctrl_z, c.ctrl_z);
      EXPECT_EQ(got.rest, c.rest);
    }
  }
}

TEST(LineScannerTest, ReportsTheOffsetOfEveryLineAcrossBlocks) {
  std::string content;
  std::vector<int64_t> expected;
  for (int i = 0; i < 200; ++i) {
    expected.push_back(static_cast<int64_t>(content.size()));
    content += "line " + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
  }
  Scanned got = Scan(content, 64);
  EXPECT_EQ(got.offsets, expected);
}

}  // namespace
}  // namespace pelk::mail
