/*
 * These tests check that a screen survives export and import, that bad files are refused, and that
 * a whole parent-to-child handoff works. In that handoff a parent console installs the terminal
 * handoff, and a scoped child run writes the parent's screen to a file named in PELK_SCREEN. A
 * child console then adopts that file. SetUp points TMPDIR at a directory of its own, so the
 * handoff's screen file lands where the test can check that it is removed. TearDown clears the
 * variable and the handoff hook so nothing carries into the next test.
 */
#include "platform/console/shared_screen.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/console/headless.h"
#include "platform/console/open_console.h"
#include "platform/dos/handoff.h"

namespace pelk::console {
namespace {

namespace fs = std::filesystem;

class SharedScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    dir_ = fs::temp_directory_path() / ("pelk-shared-screen-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    setenv("TMPDIR", dir_.c_str(), 1);
    unsetenv(kSharedScreenVariable);
  }
  void TearDown() override {
    pelk::dos::SetTerminalHandoff({});
    unsetenv(kSharedScreenVariable);
    unsetenv("TMPDIR");
    fs::remove_all(dir_);
  }

  // A mailer-like screen: a frame row, a clock, and cells never written.
  static Screen ParentScreen(int rows = 25) {
    Screen screen(80, rows);
    for (int c = 0; c < 80; ++c) screen.Put(c, 0, Cell{0xCD, Attr::Of(3, 1)});
    screen.Put(70, 2, Cell{'1', Attr::Of(3, 1)});
    screen.Put(71, 2, Cell{'2', Attr::Of(3, 1)});
    screen.cursor() = Cursor{10, 20, CursorShape::kBlock, false};
    return screen;
  }

  fs::path dir_;
};

TEST_F(SharedScreenTest, RoundTripKeepsCellsWrittenFlagsAndCursor) {
  Screen parent = ParentScreen(43);
  std::string path = (dir_ / "screen").string();
  ASSERT_TRUE(ExportScreen(parent, path));
  std::optional<Screen> back = ImportScreen(path);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, parent);
  // ParentScreen never puts (5,5), so the unwritten flag must survive the trip instead of coming
  // back as a blank written cell.
  EXPECT_FALSE(back->Written(5, 5));
}

TEST_F(SharedScreenTest, BadFilesAreRefused) {
  std::string path = (dir_ / "screen").string();
  EXPECT_FALSE(ImportScreen(path).has_value());  // missing
  ASSERT_TRUE(ExportScreen(ParentScreen(), path));
  // Losing only the last byte must already make the file unreadable.
  fs::resize_file(path, fs::file_size(path) - 1);  // cut short
  EXPECT_FALSE(ImportScreen(path).has_value());
  std::ofstream(path, std::ios::trunc) << "PELKSCR1\xff\xff\xff\xff";  // absurd size
  EXPECT_FALSE(ImportScreen(path).has_value());
}

TEST_F(SharedScreenTest, ChildStartsFromTheParentsScreenAndParentRepaintsAfter) {
  auto parent_backend = std::make_unique<HeadlessBackend>(Size{80, 50});
  HeadlessBackend& parent_terminal = *parent_backend;
  Console parent(std::move(parent_backend), 80, 43);
  AdoptScreen(ParentScreen(43), &parent.screen());
  InstallTerminalHandoff(parent);
  // A value from a grandparent, so the test can check afterwards that the child run puts it back.
  setenv(kSharedScreenVariable, "/somewhere/grandparent", 1);

  {
    // While this object lives, the parent's terminal is suspended and the variable names a new
    // screen file that only its owner can read and write.
    pelk::dos::ScopedChildTerminal child_runs;
    EXPECT_TRUE(parent_terminal.Suspended());
    const char* path = std::getenv(kSharedScreenVariable);
    ASSERT_NE(path, nullptr);
    std::string screen_file = path;
    EXPECT_TRUE(fs::exists(screen_file));
    EXPECT_EQ((fs::status(screen_file).permissions() & fs::perms::all), fs::perms::owner_read | fs::perms::owner_write);

    // The child (an address book over the mailer) draws only its window.
    auto child_backend = std::make_unique<HeadlessBackend>(Size{80, 50});
    HeadlessBackend& child_terminal = *child_backend;
    Console child(std::move(child_backend), 80, 25);
    // The child asks for 25 rows but takes the parent's 43. Adopting also removes the variable, so
    // a program the child starts reads no stale file.
    ASSERT_TRUE(AdoptParentScreen(child));
    EXPECT_EQ(std::getenv(kSharedScreenVariable), nullptr);  // not handed on
    EXPECT_EQ(child.screen().Rows(), 43);
    child.screen().Put(30, 10, Cell{'N', Attr::Of(0, 7)});
    child.Present();
    const Screen& shown = child_terminal.Shown();
    EXPECT_EQ(shown.Get(0, 0), (Cell{0xCD, Attr::Of(3, 1)}));
    EXPECT_EQ(shown.Get(71, 2), (Cell{'2', Attr::Of(3, 1)}));
    EXPECT_EQ(shown.Get(30, 10), (Cell{'N', Attr::Of(0, 7)}));
    EXPECT_FALSE(shown.Written(5, 5));
    EXPECT_EQ(shown.cursor(), (Cursor{10, 20, CursorShape::kBlock, false}));
    // The adoption removed the variable from this process's own environment, which a real child
    // would not share.
    setenv(kSharedScreenVariable, screen_file.c_str(), 1);  // as the parent left it
  }

  EXPECT_FALSE(parent_terminal.Suspended());
  EXPECT_STREQ(std::getenv(kSharedScreenVariable), "/somewhere/grandparent");
  EXPECT_TRUE(fs::is_empty(dir_));  // the screen file is gone
}

TEST_F(SharedScreenTest, AWholeTerminalConsoleKeepsItsRows) {
  std::string path = (dir_ / "screen").string();
  ASSERT_TRUE(ExportScreen(ParentScreen(25), path));
  setenv(kSharedScreenVariable, path.c_str(), 1);
  Console editor(std::make_unique<HeadlessBackend>(Size{100, 40}), 0, 0);
  // With take_row_mode false, a whole-terminal console keeps the terminal's 40 rows. The parent's
  // cells reach only column 79, so column 80 stays unwritten.
  ASSERT_TRUE(AdoptParentScreen(editor, /*take_row_mode=*/false));
  EXPECT_EQ(editor.screen().Rows(), 40);
  EXPECT_EQ(editor.screen().Get(79, 0).ch, 0xCD);
  EXPECT_FALSE(editor.screen().Written(80, 0));
}

TEST_F(SharedScreenTest, NoOrUnreadableParentScreenChangesNothing) {
  Console console(std::make_unique<HeadlessBackend>());
  // Without the variable set, there is nothing to adopt.
  EXPECT_FALSE(AdoptParentScreen(console));
  setenv(kSharedScreenVariable, (dir_ / "missing").c_str(), 1);
  EXPECT_FALSE(AdoptParentScreen(console));
  EXPECT_FALSE(console.screen().Written(0, 0));
}

}  // namespace
}  // namespace pelk::console
