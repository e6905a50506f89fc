// Scripted-key sessions of the editor: the status line, typing, saving,
// leaving files, the key tables and the windows.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "editor/screen/editor_fixture.h"

namespace pelk::editor {
namespace {

using key::Ctrl;

// A right margin of 20 wraps "old text and some words that wrap" after "some". Backspace takes the
// "t" of "next", and Ctrl-K s saves with CRLF line ends, keeping the old text as notes.bak.
TEST(EditorSession, StatusLineTypingWrapAndSaveWithBackup) {
  EditorFixture f;
  std::string path = f.dir().Write("notes.txt", "old text\r\n");
  f.Start({path});
  EXPECT_EQ(f.Row(1).substr(0, 24), "L 1       C 1     IAW   ");
  // Column 34 is blank for an unchanged file, and the name follows it.
  EXPECT_EQ(f.Row(1).substr(33), " " + path);
  EXPECT_EQ(f.Row(2), "old text");
  EXPECT_EQ(f.Row(3), "<*** End of File ***>");

  // The margin is changed after Start and still applies to the typing that follows.
  f.config().RightMargin = 20;
  f.Key(key::kEnd);
  f.Type(" and");
  f.Run();
  EXPECT_EQ(f.Row(1)[33], '*');  // an edit of the current line counts
  f.Type(" some words that wrap");
  f.Key(key::kEnter);
  f.Type("next");
  f.Key(key::kBackspace);
  f.Key(Ctrl('K'));
  f.Type("s");
  f.Run();
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"old text and some", "words that wrap", "nex"}));
  EXPECT_EQ(ReadAll(path), "old text and some\r\nwords that wrap\r\nnex\r\n");
  EXPECT_EQ(ReadAll(f.dir().Path("notes.bak")), "old text\r\n");
  // After saving, row 1 shows the message in place of the status line.
  EXPECT_EQ(f.Row(1), "Writing: " + path);
  f.Key(key::kHome);
  f.Run();
  EXPECT_EQ(f.Row(1).substr(0, 15), "L 3       C 1  ");
  EXPECT_EQ(f.Row(1)[33], ' ');  // saved: no "*"
}

// Ctrl-K d on a changed file asks "Save changes?" and "y" saves. Closing the last file then asks
// for another, and Esc leaves the editor with no files.
TEST(EditorSession, ExitAsksSaveChangesAndTheLastFileAsksForAnother) {
  EditorFixture f;
  std::string path = f.dir().Write("a.txt", "a\r\n");
  f.Start({path});
  f.Type("x");
  f.Key(Ctrl('K'));
  f.Type("d");
  // Each Pause records the screen; ShownAtPause counts pauses from 0 in order.
  f.Pause();
  f.Type("y");
  f.Pause();
  f.Key(key::kEsc);
  EXPECT_TRUE(f.Run());
  EXPECT_TRUE(f.ShownAtPause(0, "Save changes?"));
  EXPECT_EQ(ReadAll(path), "xa\r\n");
  EXPECT_TRUE(f.ShownAtPause(1, "File to edit:"));
  EXPECT_EQ(f.model().FileCount(), 0);
}

// The key after Ctrl-K works as a lowercase letter, an uppercase letter or the matching Ctrl key.
TEST(EditorSession, PrefixKeysTakeTheSecondKeyInAnyForm) {
  struct Case {
    const char* what;
    std::function<void(EditorFixture&)> second;
  } cases[] = {
      {"d", [](EditorFixture& f) { f.Type("d"); }},
      {"D", [](EditorFixture& f) { f.Type("D"); }},
      {"Ctrl-D", [](EditorFixture& f) { f.Key(Ctrl('D')); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture f;
    // Without the last-file question, closing the only file ends the run.
    f.config().PromptAfterLastFile = false;
    f.Start({f.dir().Write("a.txt", "a\r\n")});
    f.Key(Ctrl('K'));
    c.second(f);
    EXPECT_TRUE(f.Run());  // Exit of an unchanged last file ends the editor
  }
}

TEST(EditorSession, KeysWithoutCommandsDoNothing) {
  EditorFixture f;
  f.Start({f.dir().Write("a.txt", "abc\r\n")});
  f.Key(key::kAltT);        // no command
  f.Key(Ctrl('K'));
  f.Type("j");              // no entry in the Ctrl-K list
  f.Key(Ctrl('O'));
  f.Key(key::kF10);         // not a letter either
  f.Key(key::kShiftTab);    // TabLeft at column 1: nothing
  f.Run();
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"abc"}));
  EXPECT_EQ(f.buffer().col, 1);
  EXPECT_FALSE(f.buffer().modified);
}

TEST(EditorSession, LineNumberOptionPutsTheLineInTheMiddle) {
  EditorFixture f;
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "line " + std::to_string(i) + "\r\n";
  f.Start({f.dir().Write("msg.new", text), "-n12"});
  f.Run();
  EXPECT_EQ(f.buffer().line, 12);
  EXPECT_EQ(f.buffer().win_row, 12);
  EXPECT_EQ(f.Row(13), "line 12");  // row 1 is the status line
  EXPECT_EQ(f.Row(2), "line 1");
}

// Ctrl-O h splits the screen, and the lower window takes the next file. The upper window holds the
// status line on row 1 and text on rows 2..13; the lower one starts at row 14.
TEST(EditorSession, TwoFilesInTwoWindowsAndQuitAnsweredNo) {
  EditorFixture f;
  std::string a = f.dir().Write("a.txt", "first file\r\n");
  std::string b = f.dir().Write("b.txt", "second file\r\n");
  f.Start({a, b});
  EXPECT_EQ(f.buffer().name, a);
  f.Key(Ctrl('O'));
  f.Type("h");  // split: the lower window shows the next file
  f.Run();
  ASSERT_EQ(f.editor().windows().size(), 2u);
  EXPECT_EQ(f.buffer().name, b);
  EXPECT_EQ(f.Row(2), "first file");
  EXPECT_EQ(f.Row(15), "second file");
  EXPECT_NE(f.Row(14).find("b.txt"), std::string::npos);

  // Alt-N moves the lower window on to a.txt, so both windows show the same file and the upper one
  // shows the typing too.
  f.Key(key::kAltN);  // the lower window switches to the other file
  f.Type("edit ");
  f.Key(Ctrl('O'));
  f.Type("n");  // back to the upper window
  f.Run();
  EXPECT_EQ(f.editor().current_window(), 0);
  EXPECT_EQ(f.Row(15), "edit first file");
  EXPECT_EQ(f.Row(2), "edit first file");

  // Answering "n" to "Lose changes?" keeps both files, and Run returns false because the editor is
  // still running.
  f.Key(Ctrl('K'));
  f.Type("q");
  f.Pause();
  f.Type("n");
  EXPECT_FALSE(f.Run());
  EXPECT_TRUE(f.ShownAtPause(0, "Lose changes?"));
  EXPECT_EQ(f.model().FileCount(), 2);
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"edit first file"}));
}

// Each split halves the current window: 25 rows become 13 + 12, then 12 becomes 6 + 6, then 6
// becomes 3 + 3. A 3-row window can't split, and a single window can't close. Zoom toggles between
// full height and the window's own height.
TEST(EditorSession, WindowCommandsThatCannotAct) {
  EditorFixture f({80, 25});
  f.Start({f.dir().Write("a.txt", "x\r\n")});
  Editor& e = f.editor();
  EXPECT_FALSE(e.RunCommand(Cmd::CloseWindow));
  ASSERT_TRUE(e.RunCommand(Cmd::SplitWindow));  // 25 rows: 13 + 12
  ASSERT_TRUE(e.RunCommand(Cmd::SplitWindow));  // 12 rows: 6 + 6
  ASSERT_TRUE(e.RunCommand(Cmd::SplitWindow));  // 6 rows: 3 + 3
  EXPECT_EQ(e.windows()[e.current_window()].Height(), 3);
  EXPECT_FALSE(e.RunCommand(Cmd::SplitWindow));
  EXPECT_TRUE(e.RunCommand(Cmd::ZoomWindow));
  EXPECT_EQ(e.windows()[e.current_window()].Height(), 25);
  EXPECT_TRUE(e.RunCommand(Cmd::ZoomWindow));
  EXPECT_EQ(e.windows()[e.current_window()].Height(), 3);
  EXPECT_TRUE(e.RunCommand(Cmd::OneWindow));
  EXPECT_EQ(e.windows().size(), 1u);
  EXPECT_EQ(e.windows()[0].Height(), 25);
}

// A resize lays out one window at the new size, dropping the split. The one-line file leaves row
// 30 blank.
TEST(EditorSession, TerminalResizeUsesTheNewSizeWithOneWindow) {
  EditorFixture f;
  f.Start({f.dir().Write("a.txt", "x\r\n")});
  f.editor().RunCommand(Cmd::SplitWindow);
  f.keys().Resize({100, 30});
  f.Run();
  ASSERT_EQ(f.editor().windows().size(), 1u);
  EXPECT_EQ(f.editor().windows()[0].Height(), 30);
  EXPECT_EQ(f.editor().windows()[0].Width(), 100);
  EXPECT_EQ(f.Row(30), "");
  EXPECT_EQ(f.Row(2), "x");
}

// Notices of loading wait for no key: opening many files does not stop
// at each one.
TEST(EditorSession, LoadNoticesAreMessagesOnTheStatusLine) {
  EditorFixture f;
  std::string long_line = f.dir().Write("long.txt", std::string(1200, 'x') + "\r\n");
  std::string read_only = f.dir().Write("ro.txt", "fixed\r\n");
  // Mode 0444 makes the file read-only.
  chmod(read_only.c_str(), 0444);
  f.Start({long_line, read_only});
  // The load notices appear as status-line messages. Moving the cursor brings the status line
  // back.
  EXPECT_EQ(f.Row(1), "Long lines split");
  EXPECT_EQ(f.buffer().count, 3);
  f.Key(key::kAltN);
  f.Run();
  EXPECT_EQ(f.buffer().name, read_only);
  EXPECT_EQ(f.Row(1), "File is marked as READONLY");
  f.Key(key::kDown);
  f.Run();
  EXPECT_EQ(f.Row(1).substr(0, 3), "L 1");  // the status line is back
}

// F3 with no changed files asks nothing and ends the editor.
TEST(EditorSession, GlobalQuitWithoutChangesEndsAtOnce) {
  EditorFixture f;
  f.Start({f.dir().Write("a.txt", "a\r\n"), f.dir().Write("b.txt", "b\r\n")});
  f.Key(key::kF3);
  EXPECT_TRUE(f.Run());
}

// "*.txt" matches one.txt and two.TXT but not skip.doc, and "PROG" without an extension is found
// as prog.pas, which gets a tab width of 2.
TEST(EditorSession, WildcardsOpenEveryMatchAndNewNamesTryDefaultExtensions) {
  EditorFixture f;
  f.dir().Write("one.txt", "1\r\n");
  f.dir().Write("two.TXT", "2\r\n");
  f.dir().Write("skip.doc", "3\r\n");
  f.dir().Write("prog.pas", "begin\r\n");
  f.Start({f.dir().Path("*.txt"), f.dir().Path("PROG")});
  EXPECT_EQ(f.model().FileCount(), 3);
  EXPECT_EQ(f.buffer().name, f.dir().Path("one.txt"));
  EXPECT_NE(f.model().FindBuffer(f.dir().Path("prog.pas")), 0);
  EXPECT_EQ(f.model().BufferById(f.model().FindBuffer(f.dir().Path("prog.pas")))->phys_tab, 2);
}

}  // namespace
}  // namespace pelk::editor

namespace pelk::editor {
namespace {

// RunProgram runs the whole program; the relative name "file" is resolved in the working
// directory, which is changed for the run and restored afterward.
TEST(EditorSession, RunStartsWithTheStatusLine) {
  EditorFixture f;
  f.dir().Write("file", "line 1\r\n");
  std::string cwd = std::filesystem::current_path();
  std::filesystem::current_path(f.dir().path());
  f.Pause();
  f.Key(key::kAltX);
  int code = f.RunProgram({"file"});
  std::filesystem::current_path(cwd);
  EXPECT_EQ(code, kExitOk);
  EXPECT_TRUE(f.ShownAtPause(0, "L 1       C 1     IAW"));
}

}  // namespace
}  // namespace pelk::editor

namespace pelk::editor {
namespace {

// With the status line at the bottom, each window ends with it: rows 13 and 25. The cursor is an
// underline before anything is shown, half-height in insert mode, and an underline again after
// Ins.
TEST(EditorScreen, StatusLineAtTheBottomAndCursorShapes) {
  EditorFixture f;
  f.config().StatusLinePosition = 1;
  f.Start({f.dir().Write("a.txt", "top\r\n")});
  f.editor().RunCommand(Cmd::SplitWindow);
  f.editor().Paint();
  EXPECT_EQ(f.Row(1), "top");
  EXPECT_EQ(f.Row(13).substr(0, 3), "L 1");
  EXPECT_EQ(f.Row(14), "top");
  EXPECT_EQ(f.Row(25).substr(0, 3), "L 1");
  EXPECT_EQ(f.keys().Shown().cursor().shape, console::CursorShape::kUnderline);  // nothing shown yet
  f.Run();
  EXPECT_EQ(f.keys().Shown().cursor().shape, console::CursorShape::kHalf);
  f.Key(key::kIns);
  f.Run();
  EXPECT_EQ(f.keys().Shown().cursor().shape, console::CursorShape::kUnderline);
}

// The keys are queued before Start because the picker runs inside Start. "b" then Enter picks
// beta.txt.
TEST(EditorScreen, DirectoryNameShowsTheFilePicker) {
  EditorFixture f;
  std::filesystem::create_directory(f.dir().Path("docs"));
  f.dir().Write("docs/alpha.txt", "a\r\n");
  f.dir().Write("docs/beta.txt", "b\r\n");
  f.Pause();
  f.Type("b");
  f.Key(key::kEnter);
  f.Start({f.dir().Path("docs")});
  EXPECT_TRUE(f.ShownAtPause(0, "alpha    txt"));
  EXPECT_EQ(f.buffer().name, f.dir().Path("docs/beta.txt"));
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"b"}));
}

// A name already open is refused with an error box. The new name c.pas is then taken, which brings
// a tab width of 2 and marks the file changed.
TEST(EditorScreen, ChangeFilenameRefusesANameInUse) {
  EditorFixture f;
  std::string a = f.dir().Write("a.txt", "a\r\n");
  std::string b = f.dir().Write("b.txt", "b\r\n");
  f.Start({a, b});
  f.Key(key::kAltO);
  f.Key(Ctrl('Y'));  // clear the default answer
  f.Type(b);
  f.Key(key::kEnter);
  f.Pause();
  f.Key(key::kEsc);  // the error box
  f.Key(Ctrl('Y'));
  f.Type(f.dir().Path("c.pas"));
  f.Key(key::kEnter);
  f.Run();
  EXPECT_TRUE(f.ShownAtPause(0, "Filename already used. - Press <Esc>"));
  EXPECT_EQ(f.buffer().name, f.dir().Path("c.pas"));
  EXPECT_EQ(f.buffer().phys_tab, 2);
  EXPECT_TRUE(f.buffer().modified);
}

}  // namespace
}  // namespace pelk::editor

namespace pelk::editor {
namespace {

TEST(EditorWindows, AnotherWindowOnTheSameFileKeepsItsLine) {
  EditorFixture f;
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + "\r\n";
  f.Start({f.dir().Write("a.txt", text)});
  Editor& e = f.editor();
  f.model().MoveToLine(20);
  f.buffer().win_row = 5;
  e.RunCommand(Cmd::SplitWindow);  // one file: both windows show it
  e.RunCommand(Cmd::BegFile);
  e.RunCommand(Cmd::AddLine);
  e.RunCommand(Cmd::AddLine);
  e.RunCommand(Cmd::DelLine);
  e.RunCommand(Cmd::NextWindow);
  EXPECT_EQ(f.buffer().line, 21);
  EXPECT_EQ(f.model().line().View(), "line 20");
}

// The typed name of a missing file opens an empty new buffer, and nothing is written until it is
// saved.
TEST(EditorSession, NoFileOnTheCommandLineAsksForOne) {
  EditorFixture f;
  std::string path = f.dir().Path("new.txt");
  f.Type(path);
  f.Key(key::kEnter);
  f.Start({});
  EXPECT_EQ(f.buffer().name, path);
  EXPECT_TRUE(f.buffer().new_file);
  EXPECT_TRUE(f.Shows("Editing new file: " + path));
  EXPECT_FALSE(std::filesystem::exists(path));  // created only when saved
}

}  // namespace
}  // namespace pelk::editor

namespace pelk::editor {
namespace {

// Typing is allowed in a read-only file, but saving is refused with an error box and the disk text
// is unchanged.
TEST(EditorSession, ReadOnlyFileIsShownAndNotSaved) {
  EditorFixture f;
  std::string path = f.dir().Write("ro.txt", "fixed\r\n");
  chmod(path.c_str(), 0444);
  f.Start({path});
  EXPECT_EQ(f.Row(1), "File is marked as READONLY");
  f.Type("x");
  f.Key(Ctrl('K'));
  f.Type("s");
  f.Pause();
  f.Key(key::kEsc);
  f.Run();
  EXPECT_TRUE(f.ShownAtPause(0, "Can't save READONLY files - Press <Esc>"));
  EXPECT_EQ(ReadAll(path), "fixed\r\n");
}

}  // namespace
}  // namespace pelk::editor
