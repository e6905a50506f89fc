// Windows on the screen: several windows on one file, and the screen
// following the terminal's size while a box is open.

#include <gtest/gtest.h>

#include "editor/editor_fixture.h"

namespace pelk::editor {
namespace {

TEST(EditorWindows, EveryWindowOnAFileShowsTheLineBeingTyped) {
  EditorFixture f;
  f.Start({f.dir().Write("a.txt", "shared line\r\nsecond\r\n")});
  f.editor().RunCommand(Cmd::SplitWindow);  // one file: both windows show it
  ASSERT_EQ(f.editor().windows().size(), 2u);
  f.Type("ab");
  f.Run();
  EXPECT_EQ(f.Row(15), "abshared line");  // the current (lower) window
  EXPECT_EQ(f.Row(2), "abshared line");   // the other one, before any commit
  f.Key(key::kDown);
  f.Key(key::kHome);
  f.Type("cd");
  f.Run();
  EXPECT_EQ(f.Row(2), "abshared line");
  EXPECT_EQ(f.Row(3), "cdsecond");
}

}  // namespace
}  // namespace pelk::editor
