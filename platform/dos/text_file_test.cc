/*
 * Tests TextReader, TextWriter and CopyLines against real files in a TempTree, not in-memory
 * streams, so each check goes through OpenFile and the DOS error codes. The reader tests cover
 * line splitting, the 255-character cut, offsets and Seek, lines that cross the 256 KiB read
 * block, and where Ctrl-Z counts as text. The writer tests cover CR LF output, appending over a
 * final Ctrl-Z run, Append on a missing file, and a failing disk.
 */
#include "platform/dos/text_file.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/dos/test_temp_tree.h"

namespace pelk::dos {
namespace {

// On a read failure this records a non-fatal failure and returns an empty list, so the caller's
// comparison also fails and the remaining table cases still run.
std::vector<std::string> LinesOf(const std::string& path) {
  Result<std::vector<std::string>> lines = ReadAllLines(path);
  EXPECT_TRUE(lines.ok()) << lines.error();
  return lines.ok() ? *lines : std::vector<std::string>{};
}

// Each case pins one reading rule. A Ctrl-Z counts as the end-of-file mark only when nothing but
// Ctrl-Z follows it, and an empty remainder after the last line end is no line: "one\r\n\x1A"
// gives only "one".
TEST(TextReader, SplitsLinesTheDosWay) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::string long_line(300, 'x');
  const Case cases[] = {
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"bare LF", "one\ntwo\n", {"one", "two"}},
      {"empty lines kept", "\r\n\nx\n", {"", "", "x"}},
      {"lone CR stays in the line", "a\rb\r\n", {"a\rb"}},
      {"no final line end", "one\r\ntwo", {"one", "two"}},
      {"Ctrl-Z inside a line is a character", "one\r\ntw\x1Ao\r\nthree\r\n", {"one", "tw\x1Ao", "three"}},
      {"Ctrl-Z at a line start, a line end after it", "one\r\n\x1A\r\ntwo", {"one", "\x1A", "two"}},
      {"Ctrl-Z before a line end is a character", "one\x1A\x1A\r\n", {"one\x1A\x1A"}},
      {"a final Ctrl-Z run ends the last line", "one\r\ntwo\x1A\x1A", {"one", "two"}},
      {"a Ctrl-Z after the last line end", "one\r\n\x1A", {"one"}},
      {"nothing but Ctrl-Z", "\x1A\x1A", {}},
      {"empty file", "", {}},
      {"300 characters whole", long_line + "\r\nnext\r\n", {long_line, "next"}},
  };
  // One tree serves every case, because Write opens t.txt with a truncating ofstream and each case
  // replaces the last one's bytes.
  TempTree tree;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LinesOf(tree.Write("t.txt", c.bytes).string()), c.lines);
  }
}

TEST(TextReader, ShortReadersSeeTheFirst255Characters) {
  TempTree tree;
  std::string line(255, 'a');
  // The line is 300 characters: 255 'a' then 45 'b'. ReadLine255 keeps only the 'a's, and because
  // ReadLineView consumes the whole line, the next call starts at "next", not at the leftover
  // 'b's.
  std::string path = tree.Write("long.txt", line + std::string(45, 'b') + "\r\nnext\r\n").string();
  Result<TextReader> reader = TextReader::Open(path);
  ASSERT_TRUE(reader.ok());
  EXPECT_EQ(reader->ReadLine255(), line);
  EXPECT_EQ(reader->ReadLine255(), "next");
  EXPECT_EQ(reader->ReadLine255(), std::nullopt);
}

TEST(TextReader, ReportsLineOffsetsAndSeeksBack) {
  TempTree tree;
  Result<TextReader> reader = TextReader::Open(tree.Write("m.txt", "ab\r\ncd\nef").string());
  ASSERT_TRUE(reader.ok());
  std::vector<std::uint64_t> offsets;
  while (reader->ReadLineView()) offsets.push_back(reader->line_offset());
  // In "ab\r\ncd\nef", line starts are 0, 4 after "ab\r\n" and 7 after the bare LF. offset() ends
  // at 9, the file size, because the last line has no end.
  EXPECT_EQ(offsets, (std::vector<std::uint64_t>{0, 4, 7}));
  EXPECT_EQ(reader->offset(), 9u);
  // Seek drops the buffer and the end flags, so reading restarts cleanly at a stored line_offset
  // even after the reader reached the end.
  ASSERT_TRUE(reader->Seek(4).ok());
  EXPECT_EQ(reader->ReadLine(), "cd");
  EXPECT_EQ(reader->line_offset(), 4u);
}

// Lines of every length around the reader's block size, one far longer than
// a block: nothing may be lost, cut or joined at a block boundary.
TEST(TextReader, LinesAcrossBlockBoundariesComeBackWhole) {
  std::vector<std::string> expected;
  std::string bytes;
  for (int i = 0; bytes.size() < 3 * 256 * 1024; ++i) {
    // Lengths i*7919 % 1500 spread from 0 to 1499 and the letter cycles, so a shifted or joined
    // line shows up as a wrong length or letter. Every third line ends in a bare LF.
    expected.push_back(std::string(static_cast<std::size_t>(i * 7919 % 1500), static_cast<char>('a' + i % 26)));
    bytes += expected.back() + (i % 3 == 0 ? "\n" : "\r\n");
  }
  // 700 KiB is longer than two read blocks, so Fill must grow the buffer more than once instead of
  // cutting the line.
  expected.push_back(std::string(700 * 1024, 'L'));
  bytes += expected.back() + "\r\n";
  TempTree tree;
  std::string path = tree.Write("big.txt", bytes).string();

  Result<TextReader> reader = TextReader::Open(path);
  ASSERT_TRUE(reader.ok());
  std::size_t index = 0;
  std::uint64_t offset = 0;
  while (std::optional<std::string_view> line = reader->ReadLineView()) {
    ASSERT_LT(index, expected.size());
    ASSERT_EQ(*line, expected[index]) << "line " << index;
    // Each line must start where the previous offset() said, which proves no byte is skipped or
    // counted twice across refills.
    ASSERT_EQ(reader->line_offset(), offset) << "line " << index;
    offset = reader->offset();
    ++index;
  }
  EXPECT_EQ(index, expected.size());
  EXPECT_TRUE(reader->status().ok());
}

// A Ctrl-Z past the first block is text like any other, and a final run of
// them longer than a block still only ends the file.
TEST(TextReader, CtrlZFarIntoTheFileIsTextAndALongFinalRunEndsIt) {
  std::string bytes;
  std::size_t count = 0;
  // About 600 KiB of short lines puts the interesting bytes beyond the second read block.
  for (; bytes.size() < 600 * 1024; ++count) bytes += std::string(count % 97, 'm') + "\r\n";
  // The 300 KiB Ctrl-Z run is longer than one block, and "more" has no line end, so the reader
  // keeps filling until end of file before LastLine strips the run.
  bytes += "tail\x1Akept\r\nmore" + std::string(300 * 1024, '\x1A');
  TempTree tree;
  Result<TextReader> reader = TextReader::Open(tree.Write("z.msg", bytes).string());
  ASSERT_TRUE(reader.ok());
  std::vector<std::string> lines;
  while (std::optional<std::string> line = reader->ReadLine()) lines.push_back(*line);
  ASSERT_EQ(lines.size(), count + 2);
  EXPECT_EQ(lines[count], "tail\x1Akept");
  EXPECT_EQ(lines[count + 1], "more");
  EXPECT_TRUE(reader->at_end());
  // offset() stops at the end of "more", just before the stripped run, not at the file size.
  EXPECT_EQ(reader->offset(), bytes.size() - 300 * 1024);
}

TEST(TextReader, MissingFileGivesDosCodes) {
  TempTree tree;
  EXPECT_EQ(TextReader::Open((tree / "none.txt").string()).error(), kFileNotFound);
  // A missing folder must give kPathNotFound, a different code from a missing file in an existing
  // folder.
  EXPECT_EQ(TextReader::Open((tree / "none/x.txt").string()).error(), kPathNotFound);
}

TEST(TextWriter, WritesCrLfLineEnds) {
  TempTree tree;
  Result<TextWriter> writer = TextWriter::Create((tree / "out.txt").string());
  ASSERT_TRUE(writer.ok());
  ASSERT_TRUE(writer->WriteLine("From ann").ok());
  ASSERT_TRUE(writer->WriteLine("").ok());
  ASSERT_TRUE(writer->Write("raw").ok());
  ASSERT_TRUE(writer->Close().ok());
  // An empty WriteLine still writes CR LF, and Write adds no line end. Close flushes what was only
  // buffered.
  EXPECT_EQ(tree.Read("out.txt"), "From ann\r\n\r\nraw");
}

TEST(TextWriter, AppendingWritesOverAFinalCtrlZ) {
  TempTree tree;
  std::string path = tree.Write("box.msg", "old\r\n\x1A").string();
  Result<TextWriter> writer = TextWriter::Append(path);
  ASSERT_TRUE(writer.ok());
  ASSERT_TRUE(writer->WriteLine("new").ok());
  ASSERT_TRUE(writer->Close().ok());
  // The file is "old\r\n" then one Ctrl-Z at offset 5. Append truncates to 5 before writing, so
  // "new" lands where the mark was.
  EXPECT_EQ(tree.Read("box.msg"), "old\r\nnew\r\n");
  EXPECT_EQ(LinesOf(path), (std::vector<std::string>{"old", "new"}));

  // A Ctrl-Z that text follows is no end-of-file mark: nothing is cut.
  tree.Write("kept.msg", "x\x1Ay\r\n\x1A\x1A");
  // Only the final two Ctrl-Z go. The one between x and y has text after it and stays.
  writer = TextWriter::Append((tree / "kept.msg").string());
  ASSERT_TRUE(writer.ok());
  ASSERT_TRUE(writer->WriteLine("new").ok());
  ASSERT_TRUE(writer->Close().ok());
  EXPECT_EQ(tree.Read("kept.msg"), "x\x1Ay\r\nnew\r\n");
}

TEST(TextWriter, AppendNeedsTheFileUnlessAskedToCreate) {
  TempTree tree;
  std::string path = (tree / "SAVED.MSG").string();
  // By default Append needs the file to exist.
  EXPECT_EQ(TextWriter::Append(path).error(), kFileNotFound);
  Result<TextWriter> writer = TextWriter::Append(path, /*create_if_missing=*/true);
  ASSERT_TRUE(writer.ok());
  ASSERT_TRUE(writer->WriteLine("x").ok());
  ASSERT_TRUE(writer->Close().ok());
  EXPECT_EQ(tree.Read("SAVED.MSG"), "x\r\n");
}

TEST(TextWriter, FullDiskIsADiskWriteError) {
  Result<File> full = OpenHostFile("/dev/full", OpenMode::kCreate);
  if (!full.ok()) GTEST_SKIP() << "no /dev/full";
  TextWriter writer = TextWriter::FromFile(std::move(*full));
  // One short line stays below the 64 KiB write block, so WriteLine only buffers and succeeds. The
  // device's refusal surfaces at Close, when the buffer is flushed.
  EXPECT_TRUE(writer.WriteLine("buffered").ok());
  EXPECT_EQ(writer.Close().error(), kDiskWrite);
}

TEST(CopyLines, KeepsLongLinesWhole) {
  TempTree tree;
  std::string long_line(1000, 'q');
  Result<TextReader> reader = TextReader::Open(tree.Write("in.txt", "a\n" + long_line + "\nb").string());
  Result<TextWriter> writer = TextWriter::Create((tree / "out.txt").string());
  ASSERT_TRUE(reader.ok() && writer.ok());
  ASSERT_TRUE(CopyLines(*reader, *writer).ok());
  ASSERT_TRUE(writer->Close().ok());
  // The input's bare LFs become CR LF, and the last line "b", which had no line end, gains one.
  EXPECT_EQ(tree.Read("out.txt"), "a\r\n" + long_line + "\r\nb\r\n");
}

}  // namespace
}  // namespace pelk::dos
