// The fast passes over bodies give what the line-by-line reading gave:
// the same lines passed and stopped at, and the same index of a mailbox,
// entry for entry, on mailboxes built to trip them up.

#include "mailbox/line_search.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>

#include "mailbox/line_scanner.h"
#include "mailbox/mailbox_index.h"
#include "mailbox/test_mailbox_files.h"

namespace pelk::mail {
namespace {

using testing::TempDir;
using testing::WriteFile;

// A byte at a time, as plainly as it can be said.
PassedLines PlainPass(std::string_view text, int64_t most, bool stop_at_marked) {
  PassedLines out;
  std::size_t at = 0;
  for (;;) {
    // The count is checked before the next line, so reaching `most` reports stopped without
    // looking at what follows.
    if (out.lines == most) return {out.bytes, out.lines, true};
    // With stop_at_marked, a line whose first two bytes are out of view might be marked, so it is
    // not passed and stopped stays false.
    if (stop_at_marked && (text.size() - at < 2)) return out;
    if (stop_at_marked && MarkedLineStart(text[at], text[at + 1])) {
      return {out.bytes, out.lines, true};
    }
    const std::size_t end = text.find('\n', at);
    // With no line end left, a final line without its end is never passed.
    if (end == std::string_view::npos) return out;
    // A marked search must also see the two bytes after the line end, the start of the next line.
    // This matches the size - 2 limit in PassWholeLines.
    if (stop_at_marked && text.size() - (end + 1) < 2) return out;
    at = end + 1;
    out.bytes = at;
    ++out.lines;
  }
}

std::string RandomText(std::mt19937& random, std::size_t size) {
  // Mostly the bytes that matter: line ends, CRs and the marked starts.
  static constexpr std::string_view kBytes = "\n\n\n\r FrSstTDdaA>x\x1A";
  std::string text(size, ' ');
  for (char& ch : text) ch = kBytes[random() % kBytes.size()];
  return text;
}

TEST(LineSearchTest, PassesWhatAPlainByteByByteSearchPasses) {
  std::mt19937 random(23);
  // The fixed texts cover an empty view, a lone end, a last line without its end and marked
  // starts. The last text runs across several 16-byte blocks, with a run of empty lines and an
  // unfinished "From".
  std::vector<std::string> texts = {"", "\n", "a\nb", "x\nFrom y\n", "ab\nst", "ab\nDa\n",
                                    std::string(200, 'x') + "\n" + std::string(70, '\n') + "From"};
  for (int n = 0; n < 300; ++n) texts.push_back(RandomText(random, random() % 400));
  for (const std::string& text : texts) {
    // 1 and 2 stop within the first lines, 17 and 65 stop inside or past the 16-byte blocks, and
    // INT64_MAX never stops by count.
    for (int64_t most : {int64_t{1}, int64_t{2}, int64_t{17}, int64_t{65}, INT64_MAX}) {
      for (bool stop : {false, true}) {
        // A skip moves the view off the string's start, often into the middle of a line, and the
        // reference and the fast search must still agree.
        for (std::size_t skip : {std::size_t{0}, std::size_t{1}, std::size_t{5}}) {
          if (skip > text.size()) continue;
          SCOPED_TRACE(::testing::Message() << "text " << ::testing::PrintToString(text)
                                            << " from " << skip << " most " << most
                                            << " stop " << stop);
          std::string_view view = std::string_view(text).substr(skip);
          const PassedLines want = PlainPass(view, most, stop);
          const PassedLines got = PassWholeLines(view.data(), view.data() + view.size(), most, stop);
          ASSERT_EQ(got.bytes, want.bytes);
          ASSERT_EQ(got.lines, want.lines);
          ASSERT_EQ(got.stopped, want.stopped);
        }
      }
    }
  }
}

// Next alone, against PassLines and Next taking turns, over small blocks
// so that lines straddle the buffer's edges.
TEST(LineSearchTest, ScannerPassesTheLinesNextWouldHaveHandedOut) {
  std::mt19937 random(7);
  for (int round = 0; round < 60; ++round) {
    const std::string text = RandomText(random, 50 + random() % 3000);
    for (std::size_t block : {std::size_t{64}, std::size_t{100}, std::size_t{4096}}) {
      SCOPED_TRACE(::testing::Message() << "round " << round << " block " << block);
      TempDir dir;
      WriteFile(dir / "f", text);
      std::vector<int64_t> plain;
      int fd = ::open((dir / "f").c_str(), O_RDONLY);
      // The first read records the offset of every line that Next hands out alone; the second read
      // is checked against it.
      LineScanner alone(fd, 0, block);
      Line line;
      int error = 0;
      while (alone.Next(&line, &error)) plain.push_back(line.offset);
      ::close(fd);

      fd = ::open((dir / "f").c_str(), O_RDONLY);
      LineScanner mixed(fd, 0, block);
      std::string passed_bytes;
      auto sink = [&](std::string_view piece) { passed_bytes += piece; };
      std::size_t seen = 0;
      // Rounds switch between plain and marked passes of 1 to 9 lines, each followed by one Next,
      // so each path resumes where the other stopped.
      for (bool stop = false;; stop = !stop) {
        const std::size_t before = passed_bytes.size();
        const int64_t passed = mixed.PassLines(1 + random() % 9, stop, sink, &error);
        ASSERT_EQ(error, 0);
        ASSERT_LE(seen + static_cast<std::size_t>(passed), plain.size());
        if (passed > 0) {
          // The sink holds exactly the bytes of every earlier line, so its size is the offset of
          // the first line this pass stepped over.
          EXPECT_EQ(static_cast<int64_t>(before), plain[seen]);
        }
        seen += static_cast<std::size_t>(passed);
        if (!mixed.Next(&line, &error)) break;
        ASSERT_LT(seen, plain.size());
        EXPECT_EQ(line.offset, plain[seen]);
        // A line's text and end together rebuild its raw bytes, so passed_bytes must stay a prefix
        // of the file. It can be shorter than the file because a final Ctrl-Z run is never handed
        // out.
        passed_bytes.append(line.text).append(line.end);
        ++seen;
      }
      ::close(fd);
      EXPECT_EQ(seen, plain.size());
      EXPECT_EQ(passed_bytes, text.substr(0, passed_bytes.size()));
    }
  }
}

// The index as it was read before bodies were passed: every line through
// the builder.
MessageIndex LineByLineIndex(const std::filesystem::path& path, MailMode mode) {
  int fd = ::open(path.c_str(), O_RDONLY);
  IndexBuilder builder(mode);
  LineScanner scanner(fd);
  Line line;
  int error = 0;
  while (scanner.Next(&line, &error)) {
    // Once Add returns false, every remaining line is handed to AddUncounted one at a time and
    // never read by the builder.
    if (!builder.Add(line.text, line.offset)) {
      while (scanner.Next(&line, &error)) builder.AddUncounted(1);
      break;
    }
  }
  ::close(fd);
  MessageIndex index;
  index.entries = builder.Finish();
  return index;
}

std::vector<std::string> Described(const MessageIndex& index) {
  std::vector<std::string> out = testing::Summary(index);
  for (std::size_t n = 0; n < out.size(); ++n) {
    // Each entry's first_offset is added to its summary, so a wrong offset fails the comparison
    // even when the summaries match.
    out[n] += " @" + std::to_string(index.entries[n].first_offset);
  }
  return out;
}

// Pieces of mailboxes that a shortcut through bodies could get wrong.
std::vector<std::string> TrickyPieces(std::string_view end) {
  auto lines = [end](std::initializer_list<std::string_view> list) {
    std::string out;
    for (std::string_view line : list) out.append(line).append(end);
    return out;
  };
  // At 70000 bytes the line is longer than 65535 bytes and spans many of the 4080-byte stretches
  // that the counting search takes at a time.
  const std::string long_line(70000, 'L');
  return {
      lines({"From ann@x Mon", "Subject: plain", "", "text", "more text"}),
      lines({"From bob@x Tue", "From: Bob <b@x>", "", "From the body, a new message"}),
      lines({"From c@x Wed", "", ">From quoted, no message", "From"}),
      lines({"From d@x Thu", "Status: O", "", "Status: RO in the body", "status: r"}),
      lines({"From e@x Fri", "", "Date: in the body fills an empty date", "DATE", "Da", "st"}),
      lines({"From f@x Sat", "Date: Sat", "", "Date: later, kept out"}),
      lines({"From g@x Sun", "", long_line, "after the long line", "", "", "Fr", "From"}),
      lines({"From h@x", "", "Subject: in the body", "From: in the body", "   ", "\t"}),
      lines({"junk before an envelope", "From i@x", "From j@x", "Subject: two envelopes"}),
      lines({"From k@x", "", "bin\x1A" "ary", "\x1A", "FROM k@x upper case is no envelope"}),
  };
}

TEST(LineSearchTest, IndexIsTheLineByLineIndexOnTrickyMailboxes) {
  std::mt19937 random(11);
  for (std::string_view end : {std::string_view("\n"), std::string_view("\r\n")}) {
    const std::vector<std::string> pieces = TrickyPieces(end);
    for (int round = 0; round < 8; ++round) {
      // Enough messages to cross the scanner's blocks at many places; the
      // later rounds run past the 200 entries.
      std::string content;
      // Rounds 0 to 3 build 120 messages and rounds 4 to 7 build 600.
      const int count = round < 4 ? 120 : 600;
      for (int n = 0; n < count; ++n) content += pieces[random() % pieces.size()];
      const std::string_view endings[] = {"", "\x1A", "\x1A\x1A\x1A", "last line without end",
                                          std::string_view(end), "From z@x"};
      // round % 6 picks the file's tail, so rounds 0 to 5 take one each and rounds 6 and 7 take
      // the empty tail and a single Ctrl-Z again.
      content += endings[round % std::size(endings)];
      for (MailMode mode : {MailMode::kNormal, MailMode::kDigest}) {
        SCOPED_TRACE(::testing::Message() << "round " << round << " mode "
                                          << static_cast<int>(mode) << " CRLF "
                                          << (end.size() == 2));
        TempDir dir;
        WriteFile(dir / "M", content);
        MessageIndex index;
        ASSERT_EQ(IndexMailbox(dir / "M", mode, &index), 0);
        // The index from IndexMailbox must equal the line-by-line one entry for entry, offsets
        // included, in both modes and both line ends.
        EXPECT_EQ(Described(index), Described(LineByLineIndex(dir / "M", mode)));
      }
    }
  }
}

}  // namespace
}  // namespace pelk::mail
