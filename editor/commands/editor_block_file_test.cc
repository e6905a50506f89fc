// ReadBlock and WriteBlock through keys, on real files: the prompts, the
// "Choose" menu, and what a failure leaves on the disk and in the text.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "editor/commands/block_test_steps.h"

namespace pelk::editor {
namespace {

using key::Ctrl;

// Answers "File to write:" or "File to insert:" with `name` (the default
// answer is cleared first).
void Answer(EditorFixture& f, const std::string& name) {
  f.Key(Ctrl('Y'));
  f.Type(name);
  f.Key(key::kEnter);
}

// Alt-W, the name, then an optional letter for the Choose menu. Run then plays every queued key.
void WriteTo(EditorFixture& f, const std::string& name, std::string choice = "") {
  f.Key(key::kAltW);
  Answer(f, name);
  if (!choice.empty()) f.Type(choice);
  f.Run();
}

// A file-size limit makes the disk "full" while it is in force.
class FullDisk {
 public:
  // The soft RLIMIT_FSIZE is lowered while the hard limit is kept. SIGXFSZ is ignored so that a
  // write past the limit fails with an error instead of ending the test process.
  explicit FullDisk(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    handler_ = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = {bytes, old_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
  }
  // The old limit and handler come back when the object leaves scope, so only writes inside that
  // scope see the "full" disk.
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, handler_);
  }

 private:
  struct rlimit old_;
  void (*handler_)(int);
};

class BlockFiles : public ::testing::Test {
 protected:
  // The lines are written to a.txt with DOS line ends, and the editor starts on that file. path_
  // is kept for the checks.
  void Open(const std::vector<std::string>& lines) {
    path_ = f_.dir().Write("a.txt", DosText(lines));
    f_.Start({path_});
  }
  EditorFixture f_;
  std::string path_;
};

TEST_F(BlockFiles, WriteBlockToNewAndExistingFiles) {
  Open({"one", "\ttwo", "three"});
  std::string out = f_.dir().Path("out.txt");
  // A line block keeps its tabs; a column block is what the screen shows.
  RunSteps(f_, {At(1, 1), K(key::kAltL), K(key::kDown), K(key::kAltL)});
  WriteTo(f_, out);
  // A line block is written with its tab intact, and every line ends in CR LF.
  EXPECT_EQ(ReadAll(out), "one\r\n\ttwo\r\n");
  EXPECT_EQ(f_.Row(1), "Writing: " + out);

  // This column block is appended with "a". The tab line gives the text shown in those columns,
  // and "three", which ends inside the columns, gives an empty line.
  RunSteps(f_, {At(2, 8), K(key::kAltK), At(3, 10), K(key::kAltK)});
  WriteTo(f_, out, "a");
  EXPECT_EQ(ReadAll(out), "one\r\n\ttwo\r\n tw\r\n\r\n");

  RunSteps(f_, {K(key::kAltU)});
  // Alt-U cleared the block, and "o" replaces the file's contents.
  WriteTo(f_, out, "o");  // no block: the whole file
  EXPECT_EQ(ReadAll(out), "one\r\n\ttwo\r\nthree\r\n");
  // No temporary or backup file is left next to the written one.
  EXPECT_EQ(f_.dir().Names(), (std::vector<std::string>{"a.txt", "out.txt"}));
}

TEST_F(BlockFiles, EscapeAtTheChooseMenuAsksForTheNameAgain) {
  Open({"new text"});
  std::string out = f_.dir().Write("out.txt", "old\r\n");
  f_.Key(key::kAltW);
  Answer(f_, out);
  PauseThenEscape(f_);
  // The first Escape leaves the Choose menu for the name prompt, and the second leaves that
  // prompt. The existing file is never touched.
  PauseThenEscape(f_);
  f_.Run();
  EXPECT_TRUE(f_.ShownAtPause(0, "Overlay existing file"));
  EXPECT_TRUE(f_.ShownAtPause(0, "Append to file"));
  EXPECT_TRUE(f_.ShownAtPause(1, "File to write:"));
  EXPECT_EQ(ReadAll(out), "old\r\n");
}

TEST_F(BlockFiles, AnOverlayReplacesTheFileInOneStepAndFollowsALink) {
  Open({"new"});
  std::string real = f_.dir().Write("real.txt", "old\r\n");
  // Mode 0640 is set so the test can check that the replacing file keeps the same permission bits.
  chmod(real.c_str(), 0640);
  std::string link = f_.dir().Path("link.txt");
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  struct stat before;
  stat(real.c_str(), &before);
  WriteTo(f_, link, "o");
  struct stat after, link_st;
  ASSERT_EQ(stat(real.c_str(), &after), 0);
  EXPECT_EQ(ReadAll(real), "new\r\n");
  EXPECT_NE(after.st_ino, before.st_ino);  // a new file took the name
  EXPECT_EQ(after.st_mode & 0777, 0640u);
  ASSERT_EQ(lstat(link.c_str(), &link_st), 0);
  EXPECT_TRUE(S_ISLNK(link_st.st_mode));
  EXPECT_EQ(f_.dir().Names(), (std::vector<std::string>{"a.txt", "link.txt", "real.txt"}));
}

TEST_F(BlockFiles, AFailedWriteLeavesTheOldFile) {
  // Three 400-character lines cannot fit under a 500-byte limit, so both the overlay and the
  // append fail.
  Open({std::string(400, 'n'), std::string(400, 'n'), std::string(400, 'n')});
  std::string out = f_.dir().Write("out.txt", "old\r\n");
  {
    FullDisk full(500);
    f_.Key(key::kAltW);
    Answer(f_, out);
    f_.Type("o");
    PauseThenEscape(f_);
    f_.Key(key::kAltW);
    Answer(f_, out);
    f_.Type("a");
    PauseThenEscape(f_);
    // Run is inside the block because the queued keys only execute there, while the limit is in
    // force.
    f_.Run();
  }
  EXPECT_TRUE(f_.ShownAtPause(0, "Disk full."));
  EXPECT_TRUE(f_.ShownAtPause(1, "Disk full."));
  EXPECT_EQ(ReadAll(out), "old\r\n");  // the append was cut back
  EXPECT_EQ(f_.dir().Names(), (std::vector<std::string>{"a.txt", "out.txt"}));
}

TEST_F(BlockFiles, OnlyRegularFilesAreWrittenAndAPartialFileNotOntoItself) {
  Open({"text"});
  std::string fifo = f_.dir().Path("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string dangling = f_.dir().Path("dangling");
  ASSERT_EQ(symlink(f_.dir().Path("nowhere").c_str(), dangling.c_str()), 0);
  // A partial buffer may not be written over its own file.
  f_.buffer().partial = true;
  struct Target {
    std::string name;
    std::string choice;
    const char* error;
  } const targets[] = {
      {fifo, "o", "Error opening file."},
      {fifo, "a", "Error opening file."},
      {dangling, "o", "Error opening file."},
      {path_, "o", "Can't save partial files"},
      {path_, "a", "Can't save partial files"},
  };
  // All five writes are queued, each followed by a pause and Escape, and then run once. Each error
  // is matched to its pause by index.
  for (const Target& t : targets) {
    f_.Key(key::kAltW);
    Answer(f_, t.name);
    f_.Type(t.choice);
    PauseThenEscape(f_);
  }
  f_.Run();
  for (size_t i = 0; i < std::size(targets); ++i) {
    SCOPED_TRACE(targets[i].name + " " + targets[i].choice);
    EXPECT_TRUE(f_.ShownAtPause(i, targets[i].error));
  }
  EXPECT_EQ(ReadAll(path_), "text\r\n");
  // Writing through the dangling link must not create the file it points to.
  EXPECT_FALSE(std::filesystem::exists(f_.dir().Path("nowhere")));
  WriteTo(f_, f_.dir().Path("copy.txt"));  // elsewhere a partial text may go
  EXPECT_EQ(ReadAll(f_.dir().Path("copy.txt")), "text\r\n");
}

TEST_F(BlockFiles, ReadBlockInsertsAMarkedBlockAtTheCursor) {
  Open({"before after", "next"});
  std::string in = f_.dir().Write("in.txt", "one\r\ntwo\r\n");
  RunSteps(f_, {At(1, 8)});
  f_.Key(key::kAltR);
  Answer(f_, in);
  f_.Run();
  EXPECT_EQ(f_.Lines(), (std::vector<std::string>{"before one", "two", "after", "next"}));
  // The inserted text becomes the block, and the cursor stays at the insertion point.
  EXPECT_EQ(Describe(f_.model().block()), "I 1:8-2:4");
  EXPECT_EQ(f_.buffer().line, 1);
  EXPECT_EQ(f_.buffer().col, 8);
  // The block is the file's text: cut and pasted elsewhere, it comes back.
  RunSteps(f_, {K(key::kGreyMinus), At(3, 5), K(key::kGreyStar)});
  EXPECT_EQ(f_.Lines(), (std::vector<std::string>{"before", "after", "nextone", "two"}));
}

TEST_F(BlockFiles, ReadBlockJoinPastColumn512CarriesTheRest) {
  Open({std::string(400, 'a')});
  std::string in = f_.dir().Write("in.txt", std::string(400, 'b') + "\r\n");
  RunSteps(f_, {At(1, 301)});
  f_.Key(key::kAltR);
  Answer(f_, in);
  f_.Run();
  EXPECT_EQ(f_.Lines(), (std::vector<std::string>{std::string(300, 'a') + std::string(212, 'b'),
                                                   std::string(188, 'b'), std::string(100, 'a')}));
  EXPECT_EQ(Describe(f_.model().block()), "I 1:301-2:189");
}

TEST_F(BlockFiles, ReadBlockFailuresLeaveTheLineWhole) {
  Open({"keep this line"});
  std::string fifo = f_.dir().Path("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  RunSteps(f_, {At(1, 6)});
  f_.Key(key::kAltR);
  Answer(f_, f_.dir().Path("missing.txt"));
  PauseThenEscape(f_);
  // After the "File not found." message, the insert prompt is shown again, and the pipe is then
  // tried.
  f_.Pause();
  Answer(f_, fifo);
  PauseThenEscape(f_);
  f_.Run();
  EXPECT_TRUE(f_.ShownAtPause(0, "File not found."));
  EXPECT_TRUE(f_.ShownAtPause(1, "File to insert:"));
  EXPECT_TRUE(f_.ShownAtPause(2, "Error opening file."));
  // Neither failure leaves a changed line or a block behind.
  EXPECT_EQ(f_.Lines(), (std::vector<std::string>{"keep this line"}));
  EXPECT_EQ(Describe(f_.model().block()), "-");
}

}  // namespace
}  // namespace pelk::editor
