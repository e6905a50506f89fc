// Windows on the screen: several windows on one file, and the screen
// following the terminal's size while a box is open.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "editor/screen/editor_fixture.h"

namespace pelk::editor {
namespace {

using key::Ctrl;

TEST(EditorWindows, EveryWindowOnAFileShowsTheLineBeingTyped) {
  EditorFixture f;
  f.Start({f.dir().Write("a.txt", "shared line\r\nsecond\r\n")});
  f.editor().RunCommand(Cmd::SplitWindow);  // one file: both windows show it
  ASSERT_EQ(f.editor().windows().size(), 2u);
  f.Type("ab");
  f.Run();
  EXPECT_EQ(f.Row(15), "abshared line");  // the current (lower) window
  EXPECT_EQ(f.Row(2), "abshared line");   // the other one, before any commit
  EXPECT_EQ(f.Row(1)[33], '*');            // and its status line says "changed"
  f.Key(key::kDown);
  f.Key(key::kHome);
  f.Type("cd");
  f.Run();
  EXPECT_EQ(f.Row(2), "abshared line");
  EXPECT_EQ(f.Row(3), "cdsecond");
}

TEST(EditorWindows, AnotherWindowStaysRightWhenLinesAboveItsCursorGo) {
  EditorFixture f;
  std::string text;
  for (int i = 1; i <= 10; ++i) text += "l" + std::to_string(i) + "\r\n";
  f.Start({f.dir().Write("a.txt", text)});
  f.model().MoveToLine(3);
  f.buffer().win_row = 3;
  f.editor().RunCommand(Cmd::SplitWindow);  // one file: both windows show it
  f.editor().RunCommand(Cmd::BegFile);
  f.Key(Ctrl('Y'));
  f.Key(Ctrl('Y'));
  f.Run();
  ASSERT_EQ(f.editor().windows().size(), 2u);
  EXPECT_EQ(f.Row(2), "l3");  // the upper window's first row is line 1 now
  EXPECT_EQ(f.Row(3), "l4");
  EXPECT_EQ(f.Row(10), "<*** End of File ***>");
}

TEST(EditorWindows, ABoxOpenDuringAResizeIsDrawnAgainAndLeavesNoCells) {
  struct Case {
    const char* what;
    console::Size size;
    std::function<void(EditorFixture&)> open;  // keys that open the box
    std::string shown;
    int escapes;        // Esc presses that close every box
    std::string line;   // the cursor line, which no box may cover
  } cases[] = {
      {"prompt, larger", {120, 40}, [](EditorFixture& f) { f.Key(key::kAltE); }, "File to edit:", 1, "line 1"},
      {"yes/no at the bottom, smaller", {80, 25},
       [](EditorFixture& f) {
         f.Key(Ctrl('Q'));
         f.Type("c");
         f.Type("x");
         f.Key(Ctrl('K'));
         f.Type("q");
       },
       "Lose changes?", 1, "line 60x"},
      {"error over a prompt", {100, 30},
       [](EditorFixture& f) {
         f.Key(key::kAltE);
         f.Key(Ctrl('Y'));
         f.Type("/no/such/dir/x.txt");
         f.Key(key::kEnter);
       },
       "Error opening file. - Press <Esc>", 2, "line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture f({90, 35});
    std::string text;
    for (int i = 1; i <= 60; ++i) text += "line " + std::to_string(i) + "\r\n";
    f.Start({f.dir().Write("a.txt", text)});
    c.open(f);
    f.keys().Resize(c.size);
    f.Pause();
    for (int i = 0; i < c.escapes; ++i) f.Key(key::kEsc);
    f.Run();
    EXPECT_TRUE(f.ShownAtPause(0, c.shown));
    EXPECT_TRUE(f.ShownAtPause(0, c.line));
    EXPECT_EQ(f.editor().windows()[0].Width(), c.size.cols);
    std::string screen = f.Screenful();
    for (const char* frame : {"\xDA", "\xC0", "\xB3"}) EXPECT_EQ(screen.find(frame), std::string::npos);
    EXPECT_EQ(screen.find(c.shown), std::string::npos);
    EXPECT_EQ(f.Row(3).substr(0, 5), "line ");
  }
}

TEST(EditorWindows, ResizeModeEndsWhenTheTerminalSizeChanges) {
  EditorFixture f;
  f.Start({f.dir().Write("a.txt", "x\r\n")});
  f.editor().RunCommand(Cmd::SplitWindow);
  f.Key(Ctrl('O'));
  f.Type("g");
  f.keys().Resize({100, 30});
  f.Key(key::kUp);  // would move the border between two windows that are gone
  f.Run();
  ASSERT_EQ(f.editor().windows().size(), 1u);
  EXPECT_EQ(f.editor().windows()[0].Height(), 30);
}

TEST(EditorWindows, NoClosedFileBehindTheLastFileToEditQuestion) {
  EditorFixture f;
  std::string path = f.dir().Write("a.txt", "closed text\r\n");
  f.Start({path});
  f.Key(Ctrl('K'));
  f.Type("q");
  f.Pause();
  f.keys().Resize({100, 30});
  f.Pause();
  f.Key(key::kEsc);
  EXPECT_TRUE(f.Run());
  EXPECT_TRUE(f.ShownAtPause(0, "File to edit:"));
  EXPECT_TRUE(f.ShownAtPause(0, "Quitting " + path));
  for (size_t pause : {0, 1}) {
    SCOPED_TRACE(pause);
    EXPECT_FALSE(f.ShownAtPause(pause, "closed text"));
    EXPECT_FALSE(f.ShownAtPause(pause, "++sys"));
  }
  EXPECT_TRUE(f.ShownAtPause(1, "File to edit:"));
}

TEST(EditorWindows, FilePickerShowsTheParentFolderAndWalksUp) {
  EditorFixture f;
  std::filesystem::create_directory(f.dir().Path("docs"));
  f.dir().Write("docs/alpha.txt", "a\r\n");
  f.dir().Write("top.txt", "t\r\n");
  f.Pause();
  f.Key(key::kEnter);  // the first entry: the parent folder
  f.Pause();
  f.Key(key::kEsc);
  f.Key(key::kEsc);
  f.Start({f.dir().Path("docs")});
  EXPECT_TRUE(f.ShownAtPause(0, "\xB3..       \\"));
  EXPECT_TRUE(f.ShownAtPause(1, f.dir().Path("*.*")));
  EXPECT_TRUE(f.ShownAtPause(1, "top      txt"));
  EXPECT_FALSE(f.ShownAtPause(1, "//"));
}

}  // namespace
}  // namespace pelk::editor
