// The menu bar, its pull-downs and the help screen, driven by keys: what
// opens, what is drawn where, and which command a choice runs.

#include <gtest/gtest.h>

#include "editor/screen/editor_fixture.h"

namespace pelk::editor {
namespace {

constexpr uint8_t kSelected = 0x4E;  // MenuSelectColor
constexpr uint8_t kMenu = 0x1B;      // MenuColor

TEST(EditorMenu, EscapeOpensTheBarOnFileWithItsPullDown) {
  EditorFixture f;
  f.Start({f.dir().Write("a.txt", "text\r\n")});
  f.Key(key::kEsc);
  f.Pause();
  f.Run();
  std::string bar = f.RowAtPause(0, 2);
  struct Title {
    const char* text;
    int column;
  } titles[] = {{"File", 2},    {"Window", 9}, {"Block", 18},   {"Search", 26}, {"Print", 35},
                {"Macro", 43},  {"Editing", 51}, {"Other", 61}, {"Quit", 69}};
  for (const Title& t : titles) {
    SCOPED_TRACE(t.text);
    EXPECT_EQ(bar.substr(t.column - 1, std::string_view(t.text).size()), t.text);
  }
  // The File pull-down hangs below its title; entries start under the F.
  EXPECT_EQ(f.RowAtPause(0, 4).substr(1, 4), "Load");
  EXPECT_EQ(f.RowAtPause(0, 14).substr(1, 3), "Dos");
}

TEST(EditorMenu, TitlesAreHighlightedAndCursorRightWrapsFromQuitToFile) {
  EditorFixture f;
  f.Start({f.dir().Write("a.txt", "text\r\n")});
  f.Key(key::kEsc);
  f.Pause();
  for (int i = 0; i < 8; ++i) f.Key(key::kRight);
  f.Pause();
  f.Key(key::kRight);
  f.Pause();
  f.Key(key::kLeft);  // back from File to Quit
  f.Pause();
  f.Run();
  EXPECT_TRUE(f.ShownAtPause(0, "Changename"));
  EXPECT_TRUE(f.ShownAtPause(1, "Quit all files"));
  EXPECT_FALSE(f.ShownAtPause(1, "Changename"));
  EXPECT_TRUE(f.ShownAtPause(2, "Changename"));
  EXPECT_TRUE(f.ShownAtPause(3, "Exit all files"));
  // The screen now: Quit selected, File not.
  EXPECT_EQ(f.Cell(69, 2).attr.value, kSelected);
  EXPECT_EQ(f.Cell(2, 2).attr.value, kMenu);
}

TEST(EditorMenu, ToggleEntriesSayWhatChoosingThemDoes) {
  EditorFixture f;
  f.Start({f.dir().Write("a.txt", "text\r\n")});
  f.Key(key::kEsc);
  f.Key(key::kEsc);  // close File's pull-down, stay in the bar
  f.Type("o");
  f.Pause();
  f.Type("a");  // set Autoindent off: runs ToggleIndent
  f.Key(key::kEsc);
  f.Pause();  // the Other menu again: it was the last one used
  f.Run();
  EXPECT_FALSE(f.config().AutoIndent);
  EXPECT_TRUE(f.ShownAtPause(0, "set Autoindent off"));
  EXPECT_TRUE(f.ShownAtPause(0, "set Insert off"));
  EXPECT_TRUE(f.ShownAtPause(0, "set Enter matching on "));  // off by default
  EXPECT_TRUE(f.ShownAtPause(0, "set Swap on "));
  EXPECT_TRUE(f.ShownAtPause(1, "set Autoindent on "));
  EXPECT_TRUE(f.ShownAtPause(1, "set Insert off"));
}

TEST(EditorMenu, HotLettersInTheBarIgnoreCase) {
  for (const char* letter : {"p", "P"}) {
    SCOPED_TRACE(letter);
    EditorFixture f;
    f.Start({f.dir().Write("a.txt", "text\r\n")});
    f.Key(key::kEsc);
    f.Key(key::kEsc);
    f.Type(letter);
    f.Pause();
    f.Run();
    EXPECT_TRUE(f.ShownAtPause(0, "set print bOttom margin"));
    EXPECT_FALSE(f.ShownAtPause(0, "Changename"));
  }
}

TEST(EditorMenu, BarKeysMoveTheSelection) {
  struct Case {
    const char* what;
    uint16_t key;
    const char* shows;  // an entry of the pull-down opened afterwards
  } cases[] = {
      {"End", key::kEnd, "Exit all files"},     {"PgDn", key::kPgDn, "Exit all files"},
      {"Home", key::kHome, "Changename"},       {"Left wraps", key::kLeft, "Exit all files"},
      {"Right", key::kRight, "Resize"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture f;
    f.Start({f.dir().Write("a.txt", "text\r\n")});
    f.Key(key::kEsc);
    f.Key(key::kEsc);
    f.Key(c.key);
    f.Key(key::kEnter);
    f.Pause();
    f.Run();
    EXPECT_TRUE(f.ShownAtPause(0, c.shows));
  }
}

TEST(EditorMenu, AChosenEntryRunsAtOnceAndItsMenuIsRemembered) {
  EditorFixture f;
  std::string path = f.dir().Write("a.txt", "one\r\ntwo\r\n");
  f.Start({path});
  f.Key(key::kEsc);
  f.Key(key::kEsc);
  f.Type("e");  // Editing
  f.Type("a");  // Addline: runs without another key
  f.Type("new");
  f.Key(key::kEsc);
  f.Pause();  // the bar opens on Editing now
  f.Key(key::kEsc);
  f.Key(key::kEsc);  // leave the bar: no command
  f.Run();
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"one", "new", "two"}));
  EXPECT_TRUE(f.ShownAtPause(0, "Splitline"));
  EXPECT_EQ(f.Row(2), "one");  // the text is back where the bar was
}

TEST(EditorMenu, ChangenameLeftWithEscapeChangesNothing) {
  EditorFixture f;
  std::string path = f.dir().Write("a.txt", "text\r\n");
  f.Start({path});
  f.Key(key::kEsc);  // File pull-down
  f.Type("c");       // Changename
  f.Pause();
  f.Key(key::kEsc);  // at "New filename:"
  f.Run();
  EXPECT_TRUE(f.ShownAtPause(0, "New filename:"));
  EXPECT_EQ(f.buffer().name, path);
  EXPECT_FALSE(f.buffer().modified);
  EXPECT_EQ(f.Row(2), "text");
}

// The built-in macros run MainMenu and then type a letter: the letter
// opens its menu, whatever menu was used last; the pull-down then waits
// for the keyboard.
TEST(EditorMenu, MacrosOpenAMenuWithALetter) {
  struct Case {
    uint16_t key;
    const char* shows;
    const char* not_shown;
  } cases[] = {
      {key::kAltF, "Changename", "Quit all files"},
      {key::kAltP, "set print bOttom margin", "Changename"},
      {key::kAltQ, "Quit all files", "Changename"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    EditorFixture f;
    std::string path = f.dir().Write("a.txt", "text\r\n");
    f.Start({path});
    f.Key(key::kEsc);  // the Other menu becomes the one used last
    f.Key(key::kEsc);
    f.Type("o");
    f.Type("e");  // set Enter matching on
    f.Key(c.key);
    f.Pause();
    f.Key(key::kEsc);
    f.Run();
    EXPECT_TRUE(f.ShownAtPause(0, c.shows));
    EXPECT_FALSE(f.ShownAtPause(0, c.not_shown));
    EXPECT_FALSE(f.ShownAtPause(0, "set Autoindent"));
    EXPECT_EQ(f.model().FileCount(), 1);  // the letter chose no entry
    EXPECT_FALSE(f.buffer().modified);
  }
}

// A resize repaints the text under an open pull-down; the bar it hangs
// from must come back with it, in either direction.
TEST(EditorMenu, AResizeWithAPullDownOpenKeepsTheBar) {
  const console::Size sizes[] = {{100, 30}, {80, 25}};
  EditorFixture f;
  f.Start({f.dir().Write("a.txt", "text\r\n")});
  f.Key(key::kEsc);
  f.Key(key::kRight);  // Window
  for (console::Size size : sizes) {
    f.keys().Resize(size);
    f.Pause();
  }
  f.Key(key::kEsc);  // back to the bar, which is still there
  f.Pause();
  f.Run();
  for (size_t n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(f.RowAtPause(n, 2).substr(0, 14), "\xB3" "File   Window");
    EXPECT_EQ(f.ShownAtPause(n, "\xB3" "Close"), n < 2);
  }
  EXPECT_EQ(f.Cell(9, 2).attr.value, kSelected);
}

TEST(EditorMenu, EscapeDoesNothingWhenItDoesNotOpenTheMenu) {
  EditorFixture f;
  f.config().EscapeOpensMenu = false;
  f.Start({f.dir().Write("a.txt", "text\r\n")});
  f.Key(key::kEsc);
  f.Pause();
  f.Run();
  EXPECT_FALSE(f.ShownAtPause(0, "Changename"));
}

TEST(EditorHelp, TheHelpScreenUntilAKey) {
  EditorFixture f;
  f.Start({f.dir().Write("a.txt", "text\r\n")});
  f.Key(key::kF1);
  f.Pause();
  f.Type("x");  // read and thrown away
  f.Run();
  EXPECT_EQ(f.RowAtPause(0, 1), "<Esc> for Menus - Selected Drabo Commands By Function - Press Any Key to Return");
  EXPECT_EQ(f.RowAtPause(0, 2), std::string(15, ' ') + "# = <Shift>     @ = <Alt>     ^ = <Ctrl>");
  std::string titles = f.RowAtPause(0, 4);
  EXPECT_EQ(titles.substr(1, 1), "\xB3");
  EXPECT_NE(titles.find("Cursor Movement"), std::string::npos);
  EXPECT_EQ(titles.substr(29, 1), "\xB3");
  EXPECT_NE(titles.find("Block/Scrap Buffer"), std::string::npos);
  std::string first = f.RowAtPause(0, 6);
  EXPECT_EQ(first.substr(2, 12), "GotoBlockBeg");
  EXPECT_EQ(first.substr(17, 3), "^QB");
  EXPECT_EQ(first.substr(30, 13), "ToggleBoxDraw");
  EXPECT_EQ(first.substr(47, 3), "#F1");
  EXPECT_EQ(first.substr(58, 8), "MarkLine");
  EXPECT_EQ(first.substr(73, 2), "@L");
  EXPECT_EQ(f.RowAtPause(0, 25).substr(58), "RepeatCmd      ^QQ");
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"text"}));  // the key did nothing else
  EXPECT_EQ(f.Row(2), "text");
  EXPECT_EQ(f.Cell(1, 3).attr.value, f.config().EofColor);
}

}  // namespace
}  // namespace pelk::editor
