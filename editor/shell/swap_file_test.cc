// The swap file: its name and setting, the folder it may go into, how it
// is made (exclusively, 0600, never through a link) and that it is gone
// after every way out, a signal and a run-time error included.

#include "editor/shell/swap_file.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "editor/text/test_files.h"
#include "platform/dos/runtime_error.h"
#include "platform/dos/test_temp_tree.h"

namespace pelk::editor {
namespace {

namespace fs = std::filesystem;

TEST(SwapFile, NameAndSetting) {
  EXPECT_EQ(SwapFileName("145933.qqq"), "145933.swp");
  EXPECT_EQ(SwapFileName("61459.qqq"), "61459.swp");
  struct Case {
    const char* value;
    uint8_t mode;
    char drive;
  } cases[] = {
      {"1", 1, 'C'}, {"2d", 2, 'D'}, {"0*", 0, '*'},
      {"3", 0, 'C'}, {"1D2", 0, 'C'}, {"", 0, 'C'}, {"1-", 0, 'C'},  // other forms change nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Config config = DefaultConfig();
    ApplySwapSetting(config, c.value);
    EXPECT_EQ(config.SwapMode, c.mode);
    EXPECT_EQ(config.SwapDrive, c.drive);
  }
}

class SwapFolderTest : public ::testing::Test {
 protected:
  SwapFolderTest() {
    dos::DriveMap map;
    map.Map('D', drive_.path());
    map.Map('E', shared_.path());
    drives_.emplace(dos::DriveState(map));
    chmod(shared_.path().c_str(), 0777);
  }
  dos::EnvLookup Env(const std::string& xdg) {
    return dos::FixedEnvironment({{"XDG_RUNTIME_DIR", xdg}, {"TMPDIR", tmp_.path()}});
  }

  TempDir drive_, shared_, runtime_, tmp_;
  std::optional<dos::ScopedDrives> drives_;
};

TEST_F(SwapFolderTest, TheDrivesRootOnlyWhenNoOneElseCanWriteThere) {
  EXPECT_EQ(SwapFolder('D', Env(runtime_.path())), fs::path(drive_.path()));
  fs::path own = fs::path(runtime_.path()) / ("pelk-dr-" + std::to_string(geteuid()));
  EXPECT_EQ(SwapFolder('E', Env(runtime_.path())), own);
  struct stat st {};
  ASSERT_EQ(lstat(own.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Without a runtime folder: under TMPDIR; an unmapped drive is no root.
  EXPECT_EQ(SwapFolder('Q', Env("")), fs::path(tmp_.path()) / own.filename());
}

TEST_F(SwapFolderTest, APrivateFolderSomeoneCouldUseIsRefused) {
  fs::path own = fs::path(runtime_.path()) / ("pelk-dr-" + std::to_string(geteuid()));
  fs::path other = fs::path(tmp_.path()) / own.filename();
  ASSERT_EQ(mkdir(own.c_str(), 0755), 0);        // others may look in
  ASSERT_EQ(symlink(shared_.path().c_str(), other.c_str()), 0);  // a link put in its place
  EXPECT_EQ(SwapFolder('E', Env(runtime_.path())), std::nullopt);
}

TEST(SwapFile, MadeExclusivelyForTheUserAloneAndRemoved) {
  TempDir dir;
  SwapFile swap;
  ASSERT_TRUE(swap.Create(dir.path(), "1.swp"));
  const uint8_t text[] = {'m', 'a', 'i', 'l'};
  ASSERT_TRUE(swap.Write(text, sizeof text));
  struct stat st {};
  ASSERT_EQ(stat(swap.path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadAll(dir.Path("1.swp")), "mail");
  swap.Remove();
  EXPECT_TRUE(dir.Names().empty());

  // A name that is taken, or a link at the name, is never written through.
  dir.Write("target", "theirs");
  ASSERT_EQ(symlink(dir.Path("target").c_str(), dir.Path("2.swp").c_str()), 0);
  dir.Write("3.swp", "theirs too");
  SwapFile other;
  EXPECT_FALSE(other.Create(dir.path(), "2.swp"));
  EXPECT_FALSE(other.Create(dir.path(), "3.swp"));
  other.Remove();
  EXPECT_EQ(ReadAll(dir.Path("target")), "theirs");
  EXPECT_EQ(ReadAll(dir.Path("3.swp")), "theirs too");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"2.swp", "3.swp", "target"}));
}

// A child process makes the swap file and then ends the way `end` says.
int EndWithSwapFile(const std::string& folder, void (*end)()) {
  pid_t pid = fork();
  if (pid == 0) {
    dos::ResetRuntimeCleanups();
    SwapFile swap;
    if (!swap.Create(folder, "9.swp")) _exit(90);
    end();
    _exit(91);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(SwapFile, GoneAfterASignalAndARunTimeError) {
  TempDir dir;
  int status = EndWithSwapFile(dir.path(), [] { raise(SIGTERM); });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(dir.Names().empty());
  status = EndWithSwapFile(dir.path(), [] {
    freopen("/dev/null", "w", stderr);
    dos::RuntimeError(101, "Disk write error", "");
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 101) << status;
  EXPECT_TRUE(dir.Names().empty());
}

TEST(SwapFile, AnIgnoredSignalStaysIgnored) {
  TempDir dir;
  struct sigaction ignore {}, saved {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &saved);
  {
    SwapFile swap;
    ASSERT_TRUE(swap.Create(dir.path(), "1.swp"));
    raise(SIGINT);  // Ctrl-C meant for a child: nothing happens here
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"1.swp"});
  }
  EXPECT_TRUE(dir.Names().empty());
  struct sigaction now {};
  sigaction(SIGINT, &saved, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);  // still ignored after the file went
}

}  // namespace
}  // namespace pelk::editor
