/*
 * Tests the text model through a fixture that records every message and error the model reports
 * through its hooks. Files are written into a temporary directory, opened as file buffers and read
 * back line by line through LineText. The cases cover loading with DOS and Unix line ends,
 * splitting long lines, running out of arena memory, the save protocol with backups, temporary
 * names, full disks and read-only files, kill-buffer limits, and finding records by name across
 * the two families.
 */
#include "editor/text/text_model.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor/text/test_files.h"

namespace pelk::editor {
namespace {

namespace fs = std::filesystem;

// Every hook that reports text is recorded in call order; the line-change hooks do nothing here.
struct RecordingHooks : ModelHooks {
  std::vector<std::string> messages;
  std::vector<std::string> errors;
  void Message(std::string_view text) override { messages.emplace_back(text); }
  void Error(std::string_view text) override { errors.emplace_back(text); }
  void LinesInserted(const TextBuffer&, LineNo, LineNo) override {}
  void LineDeleted(const TextBuffer&, LineNo, HeapRef) override {}
  void NodeReplaced(const TextBuffer&, HeapRef, HeapRef) override {}
};

class TextModelTest : public ::testing::Test {
 protected:
  // 64 MB leaves room for the large loads; single tests lower it before the model is built.
  TextModelTest() { config_.ArenaBytes = 64 << 20; }

  // The model is built lazily, so a test can change config_ first; it holds config_ by reference,
  // so later config_ changes still reach it.
  TextModel& Model() {
    if (!model_) {
      model_ = std::make_unique<TextModel>(config_, hooks_);
      model_->set_temp_name("145933.qqq");
    }
    return *model_;
  }

  // Opens `path` as the current FileBuffer and loads it.
  TextBuffer& Open(const std::string& path) {
    TextModel& model = Model();
    model.CreateBuffer(path, BufferKind::kFile);
    // Sets the flags a caller would set from the file system before EnsureLoaded, which reports a
    // new or read-only file.
    model.current()->new_file = !fs::exists(path);
    struct stat st;
    model.current()->read_only = stat(path.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR);
    model.EnsureLoaded();
    return *model.current();
  }

  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (LineNo n = 1; n <= Model().current()->count; ++n) out.push_back(Model().LineText(n));
    return out;
  }

  Config config_ = DefaultConfig();
  RecordingHooks hooks_;
  std::unique_ptr<TextModel> model_;
  TempDir dir_;
};

TEST_F(TextModelTest, LoadsDosAndUnixTextByteForByte) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty file", "", {""}},
      {"no final line feed", "one\r\ntwo", {"one", "two"}},
      {"final Ctrl-Z dropped", "one\r\ntwo\x1A", {"one", "two"}},
      {"Ctrl-Z after the last line", "one\r\n\x1A", {"one"}},
      {"only Ctrl-Z", "\x1A", {""}},
      {"lone CR stays in the text", "a\rb\n", {"a\rb"}},
      {"bare line feeds", "a\n\nb\n", {"a", "", "b"}},
      {"NUL and control bytes", std::string("x\0y\x01\x1B\x1Az\r\n", 9), {std::string("x\0y\x01\x1B\x1Az", 7)}},
      {"full 512 line with CR LF", std::string(512, 'q') + "\r\nz", {std::string(512, 'q'), "z"}},
  };
  // Each case gets a fresh model and fresh hooks so that no buffer, arena state or message carries
  // over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    model_.reset();
    hooks_ = RecordingHooks();
    std::string path = dir_.Write("f.txt", c.bytes);
    TextBuffer& buffer = Open(path);
    EXPECT_EQ(Lines(), c.lines);
    EXPECT_TRUE(hooks_.errors.empty());
    EXPECT_EQ(buffer.line, 1);
    EXPECT_FALSE(buffer.modified);
  }
}

TEST_F(TextModelTest, SplitsLongLines) {
  std::string path = dir_.Write("long.txt", std::string(1200, 'x') + "\r\nend\r\n");
  Open(path);
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].size(), 512u);
  EXPECT_EQ(lines[1].size(), 512u);
  // 1200 characters split into 512 + 512 + 176.
  EXPECT_EQ(lines[2].size(), 176u);
  EXPECT_EQ(lines[3], "end");
  EXPECT_TRUE(hooks_.errors.empty());
  EXPECT_EQ(hooks_.messages.back(), "Long lines split");
}

// 70000 lines are beyond a 16-bit count, and the load spans several read chunks.
TEST_F(TextModelTest, LoadsManyLinesAcrossChunksWith32BitCounts) {
  std::ostringstream text;
  for (int i = 1; i <= 70000; ++i) text << "line " << i << "\r\n";
  Open(dir_.Write("big.txt", text.str()));
  TextBuffer& buffer = *Model().current();
  EXPECT_EQ(buffer.count, 70000);
  EXPECT_TRUE(Model().MoveToLine(69999));
  EXPECT_EQ(Model().line().View(), "line 69999");
  EXPECT_EQ(Model().LineText(33000), "line 33000");
}

// A chunk's lines share one allocation; each must still free as a line of
// its own, whatever its length, and the arena come back whole.
TEST_F(TextModelTest, LoadedLinesFreeOneByOneAndTheArenaComesBackWhole) {
  std::string text;
  for (int i = 1; i <= 30000; ++i) text += std::string(static_cast<size_t>(i % 23), 'a') + "\r\n";
  Model().CreateBuffer(dir_.Write("lines.txt", text), BufferKind::kFile);
  // Measured after the buffer exists but before loading, so only line nodes account for the
  // difference.
  const uint64_t free_before = Model().heap().TotalFree();
  Model().EnsureLoaded();
  TextBuffer& buffer = *Model().current();
  ASSERT_EQ(buffer.count, 30000);
  // After line n is deleted the next line moves up to n and the loop then skips it, so the
  // originally odd lines go and the loop ends at 15000.
  for (LineNo n = 1; n <= buffer.count; ++n) {  // lines 1, 3, 5 ... as loaded
    Model().MoveToLine(n);
    Model().DeleteCurrentLine();
  }
  ASSERT_EQ(buffer.count, 15000);
  EXPECT_EQ(Model().LineText(7), std::string(14 % 23, 'a'));
  EXPECT_EQ(Model().LineText(15000), std::string(30000 % 23, 'a'));
  Model().FreeAllLines(buffer);
  EXPECT_EQ(Model().heap().TotalFree(), free_before);
  // The freed nodes must merge back into a few blocks rather than stay as thousands of fragments.
  EXPECT_LE(Model().heap().FreeBlockCount(), 3u);
}

TEST_F(TextModelTest, UnreadableFileReportsAndCannotBeSavedOverTheOriginal) {
  std::string path = dir_.Write("secret.txt", "keep me\r\n");
  chmod(path.c_str(), 0);
  // With a process that can read anything, the mode 0 file opens anyway and the case has nothing
  // to show.
  if (access(path.c_str(), R_OK) == 0) GTEST_SKIP() << "running with rights to read anything";
  TextBuffer& buffer = Open(path);
  EXPECT_EQ(hooks_.errors.front(), "Error opening file.");
  EXPECT_FALSE(Model().SaveFile());
  EXPECT_EQ(hooks_.errors.back(), "Can't save partial files");
  EXPECT_TRUE(buffer.partial);
}

TEST_F(TextModelTest, ReadErrorKeepsTheBufferFromReplacingTheFile) {
  fs::create_directory(dir_.Path("folder"));
  // A directory opens but cannot be read as text, which gives a read error and marks the buffer
  // partial.
  TextBuffer& buffer = Open(dir_.Path("folder"));
  EXPECT_EQ(hooks_.errors, (std::vector<std::string>{"Error reading file."}));
  EXPECT_TRUE(buffer.partial);
}

TEST_F(TextModelTest, PipesAndDevicesAreNotOpenedAsText) {
  std::string fifo = dir_.Path("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    hooks_.errors.clear();
    TextBuffer& buffer = Open(path);  // neither hangs nor fills the arena
    EXPECT_EQ(hooks_.errors, (std::vector<std::string>{"Error opening file."}));
    EXPECT_TRUE(buffer.partial);  // and a save cannot replace it
  }
}

TEST_F(TextModelTest, ArenaExhaustionLoadsPartOfTheFileAndRefusesToSaveIt) {
  // 256 KB of arena against a file of 20000 times 21 bytes, so the load stops part way.
  config_.ArenaBytes = 256 << 10;
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "some text on a line\r\n";
  std::string path = dir_.Write("big.txt", big);
  TextBuffer& buffer = Open(path);
  EXPECT_TRUE(buffer.partial);
  EXPECT_GT(buffer.count, 100);
  EXPECT_LT(buffer.count, 20000);
  EXPECT_EQ(hooks_.errors, (std::vector<std::string>{"Entire file NOT loaded"}));
  EXPECT_FALSE(Model().SaveFile());
  EXPECT_EQ(hooks_.errors.back(), "Can't save partial files");
  // The refused save leaves the file on disk byte for byte as it was.
  EXPECT_EQ(ReadAll(path), big);
}

TEST_F(TextModelTest, SaveWritesCrLfKeepsABackupAndThePermissions) {
  std::string path = dir_.Write("notes.txt", "old\r\n");
  chmod(path.c_str(), 0640);
  dir_.Write("notes.bak", "older backup");
  Open(path);
  // Edits the working copy directly: the text is written, the length set, and Touch marks it dirty
  // so it gets committed.
  Model().line().len = 0;
  std::memcpy(Model().line().text, "new", 3);
  Model().line().len = 3;
  Model().Touch();
  ASSERT_TRUE(Model().InsertLineAfter(std::string("with\0nul", 8)));
  ASSERT_TRUE(Model().SaveFile());
  // 5 bytes for "new\r\n", 8 for the line with the NUL, 2 for its CR LF: 15.
  EXPECT_EQ(ReadAll(path), std::string("new\r\nwith\0nul\r\n", 15));
  EXPECT_EQ(ReadAll(dir_.Path("notes.bak")), "old\r\n");
  // The saved file keeps the 0640 mode set before opening it.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_FALSE(Model().current()->modified);
  EXPECT_EQ(hooks_.messages.back(), "Writing: " + path);
  // No temporary file is left behind after the save.
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"notes.bak", "notes.txt"}));
}

TEST_F(TextModelTest, BackupOfANameWithoutExtensionAppendsBak) {
  std::string path = dir_.Write("README", "v1\r\n");
  Open(path);
  Model().Touch();
  ASSERT_TRUE(Model().SaveFile());
  EXPECT_EQ(ReadAll(dir_.Path("README.bak")), "v1\r\n");
}

TEST_F(TextModelTest, SaveNeverOverwritesAFileThatHoldsTheTemporaryName) {
  std::string path = dir_.Write("a.txt", "x\r\n");
  // A file already named like the temporary file must survive, and the save must not leave the
  // next name behind either.
  dir_.Write("145933.qqq", "someone else's");
  Open(path);
  Model().Touch();
  ASSERT_TRUE(Model().SaveFile());
  EXPECT_EQ(ReadAll(dir_.Path("145933.qqq")), "someone else's");
  EXPECT_FALSE(fs::exists(dir_.Path("145934.qqq")));
}

// A folder others may write in: links planted under the temporary names a
// save would try in turn are never written through, nor do they keep the
// text from being saved.
TEST_F(TextModelTest, SaveGetsPastPlantedTemporaryNames) {
  std::string path = dir_.Write("a.txt", "x\r\n");
  const std::string victim = dir_.Write("victim", "precious");
  // 200 links, names 145933.qqq up to 146132.qqq, all pointing at one file that must stay
  // unchanged.
  for (int n = 145933; n < 145933 + 200; ++n) {
    fs::create_symlink(victim, dir_.Path(std::to_string(n) + ".qqq"));
  }
  Open(path);
  Model().Touch();
  ASSERT_TRUE(Model().SaveFile()) << (hooks_.errors.empty() ? "" : hooks_.errors.back());
  EXPECT_EQ(ReadAll(victim), "precious");
  EXPECT_EQ(ReadAll(path), "x\r\n");
  EXPECT_FALSE(fs::is_symlink(path));
  // The 200 links plus the three files named in the message.
  EXPECT_EQ(dir_.Names().size(), 203u) << "a.txt, a.bak, victim and the links, nothing more";
}

TEST_F(TextModelTest, FullDiskLeavesTheFileAndTheBackupUntouched) {
  std::string path = dir_.Write("data.txt", "original\r\n");
  dir_.Write("data.bak", "previous backup");
  TextBuffer& buffer = Open(path);
  for (int i = 0; i < 2000; ++i) ASSERT_TRUE(Model().InsertLineAfter(std::string(60, 'z')));
  // A file-size limit makes the disk "full" after 4 KB.
  struct rlimit old_limit;
  getrlimit(RLIMIT_FSIZE, &old_limit);
  // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
  // process.
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = {4096, old_limit.rlim_max};
  setrlimit(RLIMIT_FSIZE, &small);
  bool saved = Model().SaveFile();
  // Limits and handler come back before any expectation, so a failure cannot leave them in place
  // for later tests.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);

  // 2000 lines of 60 characters plus CR LF is about 124000 bytes, well beyond 4096.
  EXPECT_FALSE(saved);
  EXPECT_EQ(hooks_.errors.back(), "Disk full.");
  EXPECT_EQ(ReadAll(path), "original\r\n");
  EXPECT_EQ(ReadAll(dir_.Path("data.bak")), "previous backup");
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"data.bak", "data.txt"}));
  EXPECT_TRUE(buffer.modified);
}

TEST_F(TextModelTest, ReadOnlyFileIsReportedAndNotSaved) {
  std::string path = dir_.Write("ro.txt", "fixed\r\n");
  // Mode 0444: a message for the user, not an error box, and a save that is refused later.
  chmod(path.c_str(), 0444);
  TextBuffer& buffer = Open(path);
  EXPECT_TRUE(buffer.read_only);
  EXPECT_TRUE(hooks_.errors.empty());
  EXPECT_EQ(hooks_.messages.back(), "File is marked as READONLY");
  Model().Touch();
  EXPECT_FALSE(Model().SaveFile());
  EXPECT_EQ(hooks_.errors.back(), "Can't save READONLY files");
}

TEST_F(TextModelTest, CommitStripsTrailingBlanksAndCompressesTabsOut) {
  Open(dir_.Path("new.c"));
  // The file does not exist, so opening it reports a new file.
  EXPECT_EQ(hooks_.messages.back(), "Editing new file: " + dir_.Path("new.c"));
  LineEditor& line = Model().line();
  auto set = [&](std::string_view text) {
    std::memcpy(line.text, text.data(), text.size());
    line.len = static_cast<int>(text.size());
    Model().Touch();
  };
  struct Case {
    bool tabs_out;
    std::string typed;
    std::string stored;
  } cases[] = {
      {false, "abc   ", "abc"},
      {true, "        x", "\t\tx"},       // .c files: physical tab width 4
      {true, "ab  cd", "ab\tcd"},
      {true, "abc d", "abc d"},           // a single blank at a stop stays a blank
      {true, "a 'b     c'", "a 'b     c'"},  // nothing after a quote
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Takes effect at once because the model reads config_ through its reference; each case
    // recommits the same current line.
    config_.TabsOut = c.tabs_out;
    set(c.typed);
    ASSERT_TRUE(Model().CommitLine());
    TextBuffer& b = *Model().current();
    EXPECT_EQ(Model().NodeText(b.node), c.stored);
  }
}

TEST_F(TextModelTest, KillBufferKeepsTheNewestEntries) {
  Open(dir_.Path("k.txt"));
  // With room for two entries, "one" is pushed out by the later ones.
  config_.KillBufferLines = 2;
  Model().AppendToKillBuffer("one", false);
  Model().AppendToKillBuffer("two", false);
  // Two collected fragments join into one pending piece, which comes back as the newest entry.
  Model().CollectKillPiece("thr");
  Model().CollectKillPiece("ee");
  std::string text;
  bool piece = false;
  ASSERT_TRUE(Model().TakeKillEntry(&text, &piece));
  EXPECT_EQ(text, "three");
  EXPECT_TRUE(piece);
  ASSERT_TRUE(Model().TakeKillEntry(&text, &piece));
  EXPECT_EQ(text, "two");
  EXPECT_FALSE(piece);
  EXPECT_FALSE(Model().TakeKillEntry(&text, &piece));

  // A limit of zero keeps no entries at all.
  config_.KillBufferLines = 0;
  Model().AppendToKillBuffer("gone", false);
  EXPECT_FALSE(Model().TakeKillEntry(&text, &piece));
}

TEST_F(TextModelTest, BuffersAreFoundIgnoringCaseAndFamiliesStayApart) {
  TextModel& model = Model();
  uint16_t file = model.CreateBuffer("/x/Notes.TXT", BufferKind::kFile);
  uint16_t scrap = model.CreateBuffer("++sys1++", BufferKind::kScrap);
  EXPECT_EQ(model.FindBuffer("/X/notes.txt"), file);
  EXPECT_EQ(model.OpenBuffer("/x/NOTES.txt", BufferKind::kFile), file);
  EXPECT_EQ(model.current()->id, file);
  // A scrap name asked for as a file gives 0 and changes nothing.
  EXPECT_EQ(model.OpenBuffer("++SYS1++", BufferKind::kFile), 0);
  EXPECT_EQ(model.current()->id, file);
  // Kill and scrap are one family, so the scrap record is found and becomes current.
  EXPECT_EQ(model.OpenBuffer("++sys1++", BufferKind::kKill), scrap);
  EXPECT_EQ(model.FileCount(), 1);
  EXPECT_EQ(model.RecordCount(), 3);  // the file's KillBuffer too
  // Closing the file takes its kill record with it, leaving only the scrap record.
  model.CloseBuffer(file);
  EXPECT_EQ(model.FileCount(), 0);
  EXPECT_EQ(model.RecordCount(), 1);
}

}  // namespace
}  // namespace pelk::editor
