#include "platform/dos/runtime_error.h"

#include <cstdio>

#include "gtest/gtest.h"
#include "platform/dos/result.h"

namespace pelk::dos {
namespace {

void Say(const char* text) {
  std::fputs(text, stderr);
  std::fflush(stderr);
}

TEST(RuntimeErrorDeathTest, RestoresFirstThenPrintsAndExitsWithTheCode) {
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

}  // namespace
}  // namespace pelk::dos
