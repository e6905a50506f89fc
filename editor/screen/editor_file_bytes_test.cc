// Files through the editor as a user sees them: bytes on disk after a
// session, the notices of loading on the status line, the questions and
// messages of saving.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "editor/screen/editor_fixture.h"

namespace pelk::editor {
namespace {

using key::Ctrl;

void Save(EditorFixture& f) {
  f.Key(Ctrl('K'));
  f.Type("s");
}

// One character typed at the start of the file and saved: every other
// byte stays as it was, line ends included.
TEST(EditorFileBytes, ASavedFileKeepsItsLineEnds) {
  struct Case {
    const char* what;
    std::string before;  // "<new>": no file yet
    std::string after;
  } cases[] = {
      {"LF file", "#!/bin/sh\necho hi\n", "x#!/bin/sh\necho hi\n"},
      {"CR LF file", "one\r\ntwo\r\n", "xone\r\ntwo\r\n"},
      {"LF file without a final line end", "a\nb", "xa\nb\n"},
      {"mostly LF", "a\r\nb\nc\n", "xa\nb\nc\n"},
      {"mostly CR LF", "a\nb\r\nc\r\n", "xa\r\nb\r\nc\r\n"},
      {"as many of each: the first line's end", "a\nb\r\n", "xa\nb\n"},
      {"no line end at all: CR LF", "abc", "xabc\r\n"},
      {"empty file: CR LF", "", "x\r\n"},
      {"new file: CR LF", "<new>", "x\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture f;
    std::string path = c.before == "<new>" ? f.dir().Path("new.txt") : f.dir().Write("f.txt", c.before);
    f.Start({path});
    f.Type("x");
    Save(f);
    f.Run();
    EXPECT_EQ(ReadAll(path), c.after);
    EXPECT_FALSE(f.buffer().modified);
  }
}


// A file whose long lines were split asks before its first save; No leaves
// the file on disk as it was.
TEST(EditorFileBytes, SplitLongLinesAreSavedOnlyWhenTheUserAgrees) {
  EditorFixture f;
  std::string original = std::string(1200, 'a') + "\r\nend\r\n";
  std::string path = f.dir().Write("min.js", original);
  f.Start({path});
  f.Key(key::kCtrlPgDn);
  f.Type("x");
  Save(f);
  f.Pause();
  f.Type("n");
  f.Run();
  EXPECT_TRUE(f.ShownAtPause(0, "Lines longer than 512 characters were split: save anyway?"));
  EXPECT_EQ(ReadAll(path), original);
  EXPECT_TRUE(f.buffer().modified);
  EXPECT_EQ(f.dir().Names(), (std::vector<std::string>{"min.js"}));

  Save(f);
  f.Type("y");
  f.Type("z");
  Save(f);  // asked once only
  f.Run();
  std::string split = std::string(512, 'a') + "\r\n" + std::string(512, 'a') + "\r\n" + std::string(176, 'a') + "\r\n";
  EXPECT_EQ(ReadAll(path), split + "endxz\r\n");
  EXPECT_FALSE(f.buffer().modified);
}

// Exit answered Yes, then No to the long lines: the file stays open.
TEST(EditorFileBytes, ExitKeepsAFileWhoseSplitSaveWasRefused) {
  EditorFixture f;
  std::string original = std::string(600, 'b') + "\n";
  std::string path = f.dir().Write("long.log", original);
  f.Start({path});
  f.Key(key::kCtrlPgDn);
  f.Type("x");
  f.Key(Ctrl('K'));
  f.Type("d");
  f.Type("y");  // Save changes? Yes
  f.Type("n");  // save anyway? No
  EXPECT_FALSE(f.Run());
  EXPECT_EQ(f.model().FileCount(), 1);
  EXPECT_EQ(ReadAll(path), original);
}

// A folder in the backup's place: the save goes ahead and says so.
TEST(EditorFileBytes, BackupThatCannotBeMadeIsReportedAfterTheSave) {
  EditorFixture f;
  std::string path = f.dir().Write("notes.txt", "old\r\n");
  std::filesystem::create_directory(f.dir().Path("notes.bak"));
  f.dir().Write("notes.bak/keep", "inside");
  f.Start({path});
  f.Type("new ");
  Save(f);
  f.Run();
  EXPECT_EQ(ReadAll(path), "new old\r\n");
  EXPECT_FALSE(f.buffer().modified);
  EXPECT_EQ(f.Row(1), "Backup not made: Is a directory");
  EXPECT_EQ(ReadAll(f.dir().Path("notes.bak/keep")), "inside");
}


// Alt-Y saves a file no window shows: the question names it.
TEST(EditorFileBytes, SaveAllNamesTheSplitFileItAsksAbout) {
  EditorFixture f;
  std::string other = f.dir().Write("other.txt", "other\r\n");
  std::string original = std::string(700, 'c') + "\r\n";
  std::string long_file = f.dir().Write("long.txt", original);
  f.Start({long_file, other});
  f.Key(key::kCtrlPgDn);
  f.Type("x");
  f.Key(key::kAltN);  // other.txt: long.txt is changed and out of sight
  f.Key(key::kAltY);
  f.Pause();
  f.Type("n");
  f.Run();
  EXPECT_TRUE(f.ShownAtPause(0, "save anyway?"));
  EXPECT_EQ(f.RowAtPause(0, 1), long_file);
  EXPECT_EQ(ReadAll(long_file), original);
}

}  // namespace
}  // namespace pelk::editor
