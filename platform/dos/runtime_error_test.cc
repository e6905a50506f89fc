/*
 * Checks, each in a death test's child process, that RuntimeError runs the cleanups newest first,
 * skips removed ones, prints its line and exits with the code. It also checks that MessagePath
 * turns DOS and mixed paths into host paths against a mapped temporary tree. Each child starts
 * with ResetRuntimeCleanups so cleanups registered elsewhere in the process do not run.
 */
#include "platform/dos/runtime_error.h"

#include <cstdio>

#include "gtest/gtest.h"
#include "platform/dos/paths.h"
#include "platform/dos/result.h"
#include "platform/dos/test_temp_tree.h"

namespace pelk::dos {
namespace {

// Flushes at once so the cleanup's line reaches stderr before the error message.
void Say(const char* text) {
  std::fputs(text, stderr);
  std::fflush(stderr);
}

TEST(RuntimeErrorDeathTest, RestoresFirstThenPrintsAndExitsWithTheCode) {
  // The last cleanup added prints first, and the removed one never prints.
  EXPECT_EXIT(
      {
        ResetRuntimeCleanups();
        AddRuntimeCleanup([] { Say("first cleanup\n"); });
        CleanupId removed = AddRuntimeCleanup([] { Say("removed cleanup\n"); });
        AddRuntimeCleanup([] { Say("terminal restored\n"); });
        RemoveRuntimeCleanup(removed);
        RuntimeError(kFileNotFound, "File not found", "ANN.MSG");
      },
      ::testing::ExitedWithCode(2),
      "^terminal restored\nfirst cleanup\nRuntime error 2: File not found ANN\\.MSG\n$");
}

TEST(RuntimeErrorDeathTest, RunTimeCodesAndNoPath) {
  EXPECT_EXIT(
      {
        ResetRuntimeCleanups();
        RuntimeError(kDiskWrite, "");
      },
      ::testing::ExitedWithCode(101), "^Runtime error 101: Disk write error\n$");
}

// The inner RuntimeError runs the remaining cleanup ("outer") and exits with 100, so the outer
// error never prints its message.
TEST(RuntimeErrorDeathTest, ACleanupThatFailsStillLetsTheOthersRun) {
  EXPECT_EXIT(
      {
        ResetRuntimeCleanups();
        AddRuntimeCleanup([] { Say("outer\n"); });
        AddRuntimeCleanup([] { RuntimeError(kDiskRead, "Disk read error", "TTY"); });
        RuntimeError(kFileNotFound, "File not found", "X");
      },
      ::testing::ExitedWithCode(100), "^outer\nRuntime error 100: Disk read error TTY\n$");
}

// Z: is mapped to the tree and C: to "/", so the tree's own host path resolves through C:.
TEST(RuntimeErrorPath, DosSeparatorsBecomeTheHostPath) {
  TempTree tree;
  std::filesystem::create_directories(tree / "MAIL" / "1A");
  DriveMap map;
  map.Map('Z', tree.root());
  map.Map('C', "/");
  ScopedDrives drives{DriveState(map)};
  const std::string root = tree.root().string();
  struct Case {
    std::string path;
    std::string shown;
  } cases[] = {
      {root + "\\MAIL\\0", root + "/MAIL/0"},
      {root + "\\mail\\1a\\ANN.MSG", root + "/MAIL/1A/ANN.MSG"},
      {root + "\\NONE\\MAIL\\0", root + "/NONE/MAIL/0"},
      {"Z:\\MAIL\\0", root + "/MAIL/0"},
      {"Z:\\MAIL\\", root + "/MAIL"},
      {root + "/MAIL/1A", root + "/MAIL/1A"},
      {"ANN.MSG", "ANN.MSG"},
      {"Q:\\X\\Y", "Q:\\X\\Y"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(MessagePath(c.path), c.shown);
  }
}

// Backslashes become "/" even under a folder that does not exist.
TEST(RuntimeErrorDeathTest, APathIsShownWithHostSeparators) {
  EXPECT_EXIT(
      {
        ResetRuntimeCleanups();
        RuntimeError(kPathNotFound, "/nonexistent-pelk\\MAIL\\0");
      },
      ::testing::ExitedWithCode(3), "^Runtime error 3: Path not found /nonexistent-pelk/MAIL/0\n$");
}

}  // namespace
}  // namespace pelk::dos
