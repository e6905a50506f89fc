// Printing from the editor: pages on a file printer, the margin questions,
// Escape during a printout, printer errors and the form feed.

#include <gtest/gtest.h>

#include <stdlib.h>

#include "editor/screen/editor_fixture.h"
#include "editor/text/text_block.h"

namespace pelk::editor {
namespace {

// A printer that keeps what it is sent; it can fail from a given write on
// and can do something at a given write (press a key, say).
struct PrinterRecord {
  std::string bytes;
  // Counts every call to Write, even the ones that fail.
  int writes = 0;
  int fail_from = 0;  ///< 0: never fails
  bool closed = false;
  bool opens = true;
  // Number of the write at which act is run; 0 means act never runs.
  int act_at = 0;
  std::function<void()> act;
};

class FakePrinter : public printer::PrinterOutput {
 public:
  explicit FakePrinter(PrinterRecord& record) : record_(record) {}
  dos::Status Write(std::string_view bytes) override {
    ++record_.writes;
    // The action runs before the write can fail, so a key pushed here is there when the printout
    // next looks for keys.
    if (record_.writes == record_.act_at && record_.act) record_.act();
    // From fail_from on every write fails, and a failing write keeps none of its bytes.
    if (record_.fail_from > 0 && record_.writes >= record_.fail_from) return dos::Fail(dos::kDiskWrite);
    record_.bytes.append(bytes);
    return dos::Status::Ok();
  }
  dos::Status Close() override {
    record_.closed = true;
    return dos::Status::Ok();
  }

 private:
  PrinterRecord& record_;
};

void UseFakePrinter(Editor& editor, PrinterRecord& record) {
  // Each open makes a new printer on the same record, so the record must outlive every printout;
  // opens set to false makes the open fail.
  editor.set_printer_opener([&record]() -> dos::Result<std::unique_ptr<printer::PrinterOutput>> {
    if (!record.opens) return dos::Fail(dos::kPathNotFound);
    return std::unique_ptr<printer::PrinterOutput>(new FakePrinter(record));
  });
}

std::string NumberedFile(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

// The same line format as NumberedFile, for lines from to to, both included.
std::string Expected(int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += "line " + std::to_string(i) + "\r\n";
  return out;
}

// Opens the Print menu (the first time through File) and picks an entry;
// the pause after it lets a printout look for keys without finding the
// end of the script.
void PrintMenu(EditorFixture& f, const char* letter) {
  f.Key(key::kEsc);
  f.Key(key::kEsc);
  f.Type("p");
  f.Type(letter);
  f.Pause();
}

TEST(EditorPrint, PagesOnAFilePrinterWithTopAndBottomMargins) {
  EditorFixture f;
  std::string target = f.dir().Path("printout.txt");
  // Sends the printout to a file; the variable is removed after Run so later tests do not print to
  // it.
  setenv("PELK_LPT1", target.c_str(), 1);
  f.Start({f.dir().Write("long.txt", NumberedFile(120))});
  PrintMenu(f, "t");
  f.Type("3");
  f.Key(key::kEnter);
  PrintMenu(f, "o");
  f.Type("2");
  f.Key(key::kEnter);
  PrintMenu(f, "a");
  f.Run();
  unsetenv("PELK_LPT1");
  EXPECT_EQ(f.config().PrintTopMargin, 3);
  EXPECT_EQ(f.config().PrintBottomMargin, 2);
  // The page length left at 55, less 3 top and 2 bottom margin lines, gives 50 text lines a page,
  // so 120 lines print as 50, 50 and 20; every page starts with three blank lines and ends in a
  // form feed, with no blank lines for the bottom margin.
  EXPECT_EQ(ReadAll(target), "\r\n\r\n\r\n" + Expected(1, 50) + "\f\r\n\r\n\r\n" + Expected(51, 100) +
                                 "\f\r\n\r\n\r\n" + Expected(101, 120) + "\f");
  EXPECT_EQ(f.buffer().line, 1);  // the cursor stays on its line
}

TEST(EditorPrint, StoredTextWithLeftMarginAndNoPagesAtPageLengthZero) {
  EditorFixture f;
  f.config().PrintLeftMargin = 2;
  // A page length of 0 prints without pages: the top margin of 5 gives no blank lines and no form
  // feed is put in.
  f.config().PrintPageLength = 0;
  f.config().PrintTopMargin = 5;
  f.config().FormFeedAfterPrint = false;
  f.Start({f.dir().Write("tabs.txt", NumberedFile(60) + "a\tb\r\n")});
  PrinterRecord record;
  UseFakePrinter(f.editor(), record);
  PrintMenu(f, "a");
  f.Run();
  std::string expected;
  for (int i = 1; i <= 60; ++i) expected += "  line " + std::to_string(i) + "\r\n";
  EXPECT_EQ(record.bytes, expected + "  a\tb\r\n");  // the tab as it is stored
  EXPECT_TRUE(record.closed);
}

TEST(EditorPrint, PrintBlockPrintsTheMarkedPart) {
  // Builds a marked block; the buffer id is filled in later, once the file is open.
  auto block = [](BlockType type, LineNo begin_line, int begin_col, LineNo end_line, int end_col) {
    Block blk;
    blk.type = type;
    blk.begin_line = begin_line;
    blk.begin_col = begin_col;
    blk.end_line = end_line;
    blk.end_col = end_col;
    blk.marked = true;
    return blk;
  };
  struct Case {
    const char* what;
    Block blk;
    std::string printed;
  } cases[] = {
      {"lines", block(BlockType::kLine, 2, 1, 3, kBlockLineEnd), "line 2\r\nline 3\r\n"},
      {"characters", block(BlockType::kChar, 2, 3, 3, 4), "ne 2\r\nlin\r\n"},
      {"characters ending in column 1", block(BlockType::kChar, 2, 1, 4, 1), "line 2\r\nline 3\r\n"},
      {"columns", block(BlockType::kColumn, 1, 2, 2, 4), "in\r\nin\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture f;
    f.config().PrintPageLength = 0;
    f.config().FormFeedAfterPrint = false;
    f.Start({f.dir().Write("a.txt", NumberedFile(5))});
    PrinterRecord record;
    UseFakePrinter(f.editor(), record);
    Block blk = c.blk;
    blk.buffer_id = f.buffer().id;
    f.model().block() = blk;
    PrintMenu(f, "b");
    f.Run();
    EXPECT_EQ(record.bytes, c.printed);
  }
}

TEST(EditorPrint, PrintBlockNeedsABlockInThisFile) {
  EditorFixture f;
  f.Start({f.dir().Write("a.txt", NumberedFile(5))});
  PrinterRecord record;
  UseFakePrinter(f.editor(), record);
  PrintMenu(f, "b");  // no block
  f.Run();
  Block other;
  // A block in another buffer counts as no block.
  other.buffer_id = static_cast<uint16_t>(f.buffer().id + 100);
  other.type = BlockType::kLine;
  other.begin_line = other.end_line = 1;
  other.marked = true;
  f.model().block() = other;
  PrintMenu(f, "b");
  f.Run();
  EXPECT_EQ(record.writes, 0);
  EXPECT_FALSE(record.closed);  // the printer was never opened
}

TEST(EditorPrint, EscapeStopsAfterTheCurrentLineAndTheSheetStillComesOut) {
  EditorFixture f;
  f.config().PrintPageLength = 0;
  f.Start({f.dir().Write("long.txt", NumberedFile(20))});
  PrinterRecord record;
  // Two lines are written by then, so the keys wait in front of the printout's next look.
  record.act_at = 3;  // while line 3 is printed
  record.act = [&] {
    // PushBack puts a key in front: "a" comes first and is dropped.
    f.console().PushBack(console::KeyWord(0x011B));  // Esc
    f.console().PushBack(console::KeyWord(0x1E61));  // a
  };
  UseFakePrinter(f.editor(), record);
  PrintMenu(f, "a");
  f.Run();
  EXPECT_EQ(record.bytes, Expected(1, 3) + "\f");
  EXPECT_FALSE(f.Shows("Changename"));  // the Escape was the printout's
  // The first line is unchanged, so the dropped "a" typed nothing.
  EXPECT_EQ(f.Lines().front(), "line 1");  // the dropped key typed nothing
}

TEST(EditorPrint, PrinterErrorsAreShown) {
  struct Case {
    const char* what;
    bool opens;
    int fail_from;
    std::string printed;
  } cases[] = {
      {"cannot open", false, 0, ""},
      {"a write fails", true, 2, "line 1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture f;
    f.Start({f.dir().Write("a.txt", NumberedFile(5))});
    PrinterRecord record;
    record.opens = c.opens;
    record.fail_from = c.fail_from;
    UseFakePrinter(f.editor(), record);
    PrintMenu(f, "a");
    // Clears the error message so Run can end.
    f.Key(key::kEsc);
    f.Run();
    EXPECT_TRUE(f.ShownAtPause(0, "Printer error. - Press <Esc>"));
    EXPECT_EQ(record.bytes, c.printed);
    // A printer that opened is closed even after a failing write; one that did not open is never
    // closed.
    EXPECT_EQ(record.closed, c.opens);
  }
}

TEST(EditorPrint, MarginQuestionsTakeZeroToTwoHundred) {
  struct Case {
    const char* answer;
    uint16_t expected;
  } cases[] = {{"200", 200}, {"0", 0}, {"201", 55}, {"", 55}, {"1x2", 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    EditorFixture f;
    f.Start({f.dir().Write("a.txt", "a\r\n")});
    PrintMenu(f, "p");
    f.Key(key::kDel);  // the default answer, 55, is offered: clear it
    f.Key(key::kBackspace);
    f.Key(key::kBackspace);
    f.Type(c.answer);
    f.Key(key::kEnter);
    f.Run();
    EXPECT_TRUE(f.ShownAtPause(0, "Printer page length [0..200]:"));
    EXPECT_TRUE(f.ShownAtPause(0, "55"));
    EXPECT_EQ(f.config().PrintPageLength, c.expected);
  }
}

TEST(EditorPrint, FormFeedAndLeftMarginByKey) {
  EditorFixture f;
  f.Start({f.dir().Write("a.txt", "a\r\n")});
  PrinterRecord record;
  UseFakePrinter(f.editor(), record);
  // "f" only sends a form feed, so nothing is printed but "\f".
  PrintMenu(f, "f");
  f.Key(key::Ctrl('O'));
  f.Type("l");
  f.Pause();
  f.Type("8");
  f.Key(key::kEnter);
  f.Run();
  EXPECT_EQ(record.bytes, "\f");
  // The pause after the menu is pause 0, so the left margin prompt is at pause 1.
  EXPECT_TRUE(f.ShownAtPause(1, "Printer left margin [0..200]:"));
  EXPECT_EQ(f.config().PrintLeftMargin, 8);
}

}  // namespace
}  // namespace pelk::editor
