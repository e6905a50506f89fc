// dr's command line: host paths against options, the line number option
// on tall screens, --help and --version.

#include <gtest/gtest.h>

#include <filesystem>

#include "editor/screen/command_words.h"
#include "editor/screen/editor_fixture.h"

namespace pelk::editor {
namespace {

std::string Numbered(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

// Host paths that begin like the switches /E, /L and /N are file names;
// what is left still works as an option, in the DOS form too.
TEST(EditorCommandLine, HostPathsAreFileNamesAndSwitchesStayOptions) {
  struct Case {
    const char* what;
    std::vector<std::string> args;  // "@" stands for the test's folder
    std::string opened;             // the current file ("" = none)
    LineNo line;
  } cases[] = {
      {"a path through /etc", {"/etc/..@/a.txt"}, "@/a.txt", 1},
      {"a new file under /etc/..", {"/etc/..@/new.txt", "-n1"}, "@/new.txt", 1},
      {"-n after a /e path", {"/etc/..@/a.txt", "-n4"}, "@/a.txt", 4},
      {"DOS-style /N", {"@/a.txt", "/N3"}, "@/a.txt", 3},
      {"DOS-style /n", {"@/a.txt", "/n5"}, "@/a.txt", 5},
      {"/L with a DOS macro file is an option", {"@/a.txt", "/lC:\\MACROS.MAC"}, "@/a.txt", 1},
      {"-n past the end", {"@/a.txt", "-n100"}, "@/a.txt", 40},
      {"-n past any line number", {"@/a.txt", "-n99999999999999999999"}, "@/a.txt", 40},
      {"-n just past a 32-bit line number", {"@/a.txt", "-n2147483648"}, "@/a.txt", 40},
      {"-n without digits", {"@/a.txt", "-nx"}, "@/a.txt", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture f;
    f.dir().Write("a.txt", Numbered(40));
    auto here = [&](std::string word) {
      if (size_t at = word.find('@'); at != std::string::npos) word.replace(at, 1, f.dir().path());
      return word;
    };
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(here(a));
    // A macro file that is not there is reported in a box.
    if (args.back().starts_with("/l")) f.Key(key::kEsc);
    f.Start(args);
    if (f.model().FileCount() == 0) {
      ADD_FAILURE() << "no file opened";
      continue;
    }
    EXPECT_EQ(f.buffer().name, here(c.opened));
    EXPECT_EQ(f.buffer().line, c.line);
  }
}

TEST(EditorCommandLine, AnExistingFolderOrAMissingHostPathIsNeverAnOption) {
  struct Case {
    const char* what;
    const char* word;
    const char* shown;  // at the first question
  } cases[] = {
      {"/etc is a folder: the picker lists it", "/etc", "/etc/*.*"},
      {"a path under a missing /n folder is reported, not taken for -n", "/nfs-pelk-missing/vol/JO.NEW",
       "Error opening file. - Press <Esc>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture f;
    f.Pause();
    f.Key(key::kEsc);
    f.Start({c.word});
    EXPECT_TRUE(f.ShownAtPause(0, c.shown));
  }
}

TEST(EditorCommandLine, AFileNamedLikeAnOptionIsOpened) {
  EditorFixture f;
  f.dir().Write("-n2", "dashed\r\n");
  std::string cwd = std::filesystem::current_path();
  std::filesystem::current_path(f.dir().path());
  f.Start({"-n2"});
  std::filesystem::current_path(cwd);
  ASSERT_EQ(f.model().FileCount(), 1);
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"dashed"}));
}

// The line of -n goes to the middle row of the window: row 25 of 50.
TEST(EditorCommandLine, LineNumberOptionCentresTheLineOnTallScreens) {
  struct Case {
    int rows;
    int win_row;
  } cases[] = {{25, 12}, {50, 25}, {43, 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    EditorFixture f({80, c.rows});
    f.Start({f.dir().Write("msg.new", Numbered(1000)), "-n500"});
    EXPECT_EQ(f.buffer().line, 500);
    EXPECT_EQ(f.buffer().win_row, c.win_row);
    EXPECT_EQ(f.Row(c.win_row + 1), "line 500");  // row 1 is the status line
  }
}

TEST(EditorCommandLine, HelpAndVersionAreAnsweredUnlessAFileHasTheName) {
  EXPECT_EQ(FindInfoRequest({"--help"}), InfoRequest::kHelp);
  EXPECT_EQ(FindInfoRequest({"notes.txt", "--version"}), InfoRequest::kVersion);
  EXPECT_EQ(FindInfoRequest({"notes.txt", "-n3"}), InfoRequest::kNone);
  EXPECT_TRUE(DrUsage().starts_with("Usage: dr "));
  TempDir dir;
  dir.Write("--help", "a file\n");
  std::string cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  InfoRequest request = FindInfoRequest({"--help"});
  std::filesystem::current_path(cwd);
  EXPECT_EQ(request, InfoRequest::kNone);
}

}  // namespace
}  // namespace pelk::editor
