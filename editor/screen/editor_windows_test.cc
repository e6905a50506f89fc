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

// Two windows below the last line of one file (each deleted the last line
// there): typing in one appends a line, and the other must not take that
// line for the one it stood on, or typing there writes over the list.
TEST(EditorWindows, ALineTypedBelowTheEndMovesAnotherWindowBelowTheEnd) {
  EditorFixture f;
  f.Start({f.dir().Write("a.txt", "one\r\ntwo\r\nthree\r\nfour\r\n")});
  f.editor().RunCommand(Cmd::SplitWindow);  // one file: both windows show it
  ASSERT_EQ(f.editor().windows().size(), 2u);
  f.Key(key::kCtrlPgDn);
  f.Key(Ctrl('Y'));  // "four" goes; this window stands below the end
  f.Key(Ctrl('O'));
  f.Type("n");
  f.Key(key::kCtrlPgDn);
  f.Key(Ctrl('Y'));  // "three" goes; so does this one
  f.Key(key::kHome);
  f.Type("x");
  f.Key(Ctrl('O'));
  f.Type("n");
  f.Key(key::kHome);
  f.Type("z");
  f.Run();
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"one", "two", "x", "z"}));
  f.editor().Paint();
  std::vector<std::string> rows;
  for (int row = 2; row <= 6; ++row) rows.push_back(f.Row(row));
  EXPECT_EQ(rows, (std::vector<std::string>{"one", "two", "x", "z", "<*** End of File ***>"}));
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

TEST(EditorWindows, ATerminalTooSmallWaitsLikeTheMailerAndTypesNothing) {
  EditorFixture f({90, 35});
  f.console().set_minimum_size({80, 25});  // as every program opens its console
  f.Start({f.dir().Write("a.txt", "text\r\n")});
  f.keys().Resize({70, 20}).Snapshot();
  f.Type("x");
  f.keys().Resize({100, 30}).Snapshot();
  f.Run();
  const console::Screen& notice = f.keys().Snapshots().at(0);
  std::string shown;
  for (int row = 0; row < notice.Rows(); ++row) {
    for (int col = 0; col < notice.Cols(); ++col) shown += static_cast<char>(notice.Get(col, row).ch);
  }
  EXPECT_NE(shown.find("needs a terminal of at least 80 columns and"), std::string::npos);
  EXPECT_EQ(f.Lines().at(0), "text") << "the x typed meanwhile";
  EXPECT_EQ(f.editor().windows()[0].Width(), 100);
  EXPECT_EQ(f.keys().Snapshots().at(1).Cols(), 100);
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

namespace pelk::editor {
namespace {

std::string Lines(const std::string& stem, int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += stem + " " + std::to_string(i) + "\r\n";
  return text;
}

// A zoomed window covers the others: only it is drawn, and the cursor
// stays on its text.
TEST(EditorWindows, ZoomedWindowAloneIsDrawnOverTheWindowsBelowIt) {
  EditorFixture f;
  std::string big = f.dir().Write("big.txt", Lines("big", 100));
  f.Start({big, f.dir().Write("short.txt", "short text\r\n")});
  f.Key(Ctrl('O'));
  f.Type("h");  // split: short.txt below
  f.Key(Ctrl('O'));
  f.Type("n");  // back to big.txt
  f.Key(Ctrl('O'));
  f.Type("z");
  f.Key(key::kCtrlEnd);  // to the bottom row of the zoomed window
  f.Run();
  EXPECT_EQ(f.buffer().name, big);
  EXPECT_FALSE(f.Shows("short"));
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(f.Row(row), "big " + std::to_string(row - 1));
  EXPECT_EQ(f.keys().Shown().cursor().row, 24);  // 0-based: the last row, on "big 24"

  f.Key(Ctrl('O'));
  f.Type("n");  // another window: the zoom ends first
  f.Run();
  EXPECT_EQ(f.Row(13), "big 24");  // the upper window's last row keeps its cursor line
  EXPECT_EQ(f.Row(15), "short text");

  f.Key(Ctrl('O'));
  f.Type("z");
  f.Key(Ctrl('K'));
  f.Type("q");  // closing the zoomed window's file leaves one window
  f.Key(Ctrl('O'));
  f.Type("z");  // which has nothing to zoom back to
  f.Run();
  ASSERT_EQ(f.editor().windows().size(), 1u);
  EXPECT_EQ(f.editor().windows()[0].Height(), 25);
  EXPECT_EQ(f.Row(25), "big 36");  // line 24 stays on row 13
}

// Alt-X and F3 with several changed files: each question is asked over
// its own file, whose name is on the status line.
TEST(EditorWindows, GlobalExitAndQuitShowEachFileBeforeItsQuestion) {
  struct Case {
    const char* what;
    uint16_t key;
    std::string question;
    std::string answer;  // keeps the file's disk text
  } cases[] = {
      {"Alt-X", key::kAltX, "Save changes?", "n"},
      {"F3", key::kF3, "Lose changes?", "y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture f;
    f.config().PromptAfterLastFile = false;
    std::string a = f.dir().Write("a.txt", "alpha\r\n");
    std::string b = f.dir().Write("b.txt", "bravo\r\n");
    f.Start({a, b, f.dir().Write("c.txt", "charlie\r\n")});
    f.Type("1");
    f.Key(key::kAltN);
    f.Type("2");
    f.Key(c.key);
    f.Pause();
    f.Type(c.answer);
    f.Pause();
    f.Type(c.answer);
    EXPECT_TRUE(f.Run());
    for (size_t pause = 0; pause < 2; ++pause) {
      SCOPED_TRACE(pause);
      std::string name = pause == 0 ? b : a;
      std::string text = pause == 0 ? "2bravo" : "1alpha";
      EXPECT_TRUE(f.ShownAtPause(pause, c.question));
      EXPECT_EQ(f.RowAtPause(pause, 1).substr(34), name);
      EXPECT_EQ(f.RowAtPause(pause, 2), text);
      EXPECT_FALSE(f.ShownAtPause(pause, pause == 0 ? "1alpha" : "2bravo"));
    }
    EXPECT_EQ(ReadAll(a), "alpha\r\n");
    EXPECT_EQ(ReadAll(b), "bravo\r\n");
  }
}

// A question asked again after an error box stays clear of the cursor
// line, wherever the previous box left the terminal's cursor.
TEST(EditorWindows, BoxesAfterABoxStayClearOfTheCursorLine) {
  EditorFixture f;
  std::string a = f.dir().Write("a.txt", Lines("a", 30));
  std::string b = f.dir().Write("b.txt", "b\r\n");
  f.Start({a, b});
  f.Key(key::kDown);  // line 2, screen row 3
  f.Key(key::kAltO);
  f.Pause();
  f.Key(Ctrl('Y'));
  f.Type(b);
  f.Key(key::kEnter);
  f.Pause();         // "Filename already used."
  f.Key(key::kEsc);
  f.Pause();         // "New filename:" again
  f.Key(key::kEsc);
  f.Run();
  ASSERT_TRUE(f.ShownAtPause(1, "Filename already used."));
  ASSERT_TRUE(f.ShownAtPause(2, "New filename:"));
  for (size_t pause = 0; pause < 3; ++pause) {
    SCOPED_TRACE(pause);
    EXPECT_EQ(f.RowAtPause(pause, 3), "a 2");
  }
  EXPECT_EQ(f.buffer().name, a);
}

}  // namespace
}  // namespace pelk::editor
