/*
 * Tests DOS path resolution, directory and drive changes, and the drive map against a temporary
 * tree. The fixture builds files and folders whose names differ in case. It maps Z: through
 * PELK_HOME and F: through PELK_DRIVE_F, then starts in the volume's MAIL folder, and ScopedDrives
 * makes that drive state the one the calls below use. Each test drives ResolvePath,
 * ChangeDirectory, SetCurrentDrive or GetCurrentDirectory and compares the result with host paths
 * below the tree. HostPathText and DriveMap are checked without the fixture.
 */
#include "platform/dos/paths.h"

#include <unistd.h>

#include <algorithm>
#include <optional>

#include "gtest/gtest.h"
#include "platform/dos/exec.h"
#include "platform/dos/test_temp_tree.h"

namespace pelk::dos {
namespace {

namespace fs = std::filesystem;

// A volume (Z:), a second drive (F:) and a folder that is no drive, with the
// working directory in the volume's MAIL folder.
class PathsTest : public ::testing::Test {
 protected:
  // The working directory is saved before the tree is entered so the destructor can go back there.
  // The drive state is built only after the move into vol/MAIL, and the tests expect it to start
  // at Z:\MAIL.
  PathsTest() : original_cwd_(fs::current_path()) {
    // The two message files differ in case, so lookups must match case-insensitively both from
    // upper to lower and from lower to upper.
    tree_.Write("vol/MAIL/1A/USER.TO1", "one");
    tree_.Write("vol/MAIL/1A/user.to2", "two");
    // Two names that differ only in case, for checking which one a case-insensitive lookup picks.
    tree_.Write("vol/both/README", "upper");
    tree_.Write("vol/both/Readme", "mixed");
    tree_.Mkdir("vol/PELK");
    tree_.Mkdir("other/Inbox");
    // site lies under no mapped folder, so only C: (the host root by default) holds it.
    tree_.Mkdir("site/MAIL");
    fs::current_path(tree_ / "vol/MAIL");
    drives_.emplace(DriveState(DriveMap::FromEnvironment(FixedEnvironment({
        {"PELK_HOME", (tree_ / "vol").string()},
        {"PELK_DRIVE_F", (tree_ / "other").string()},
    }))));
  }
  // The drive state goes first, then the working directory is restored, which is the reverse of
  // the order the constructor set them up.
  ~PathsTest() override {
    drives_.reset();
    fs::current_path(original_cwd_);
  }

  // Declared first, so it is destroyed last, after the destructor body has moved the working
  // directory out of it.
  TempTree tree_;
  fs::path original_cwd_;
  // Optional so it can be built after the directory change in the constructor body and dropped
  // before the restore.
  std::optional<ScopedDrives> drives_;
};

TEST_F(PathsTest, ResolvesDosAndHostPaths) {
  struct Case {
    std::string input;
    std::string expected;  // below the temporary folder
  };
  const std::string host = tree_.root().string();
  const Case cases[] = {
      {"Z:\\MAIL\\1A\\USER.TO1", "vol/MAIL/1A/USER.TO1"},
      {"z:/mail/1a/user.to1", "vol/MAIL/1A/USER.TO1"},
      {"Z:\\MAIL\\1A\\USER.TO2", "vol/MAIL/1A/user.to2"},
      {"Z:\\MAIL\\1A\\New.Txt", "vol/MAIL/1A/New.Txt"},  // missing: typed spelling
      {"Z:\\MAIL\\1A\\", "vol/MAIL/1A"},
      {"\\MAIL\\1A", "vol/MAIL/1A"},
      {"1a\\user.to1", "vol/MAIL/1A/USER.TO1"},
      {".\\1A\\.\\USER.TO1", "vol/MAIL/1A/USER.TO1"},
      {"..\\pelk", "vol/PELK"},
      {"Z:1A", "vol/MAIL/1A"},  // drive Z's current directory
      {"F:\\inbox\\x", "other/Inbox/x"},
      {"F:x", "other/x"},
      {host + "/VOL/mail", "vol/MAIL"},
      {host + "\\vol\\MAIL\\1a", "vol/MAIL/1A"},
      {"C:" + host + "/vol", "vol"},
      {"Z:\\both\\Readme", "vol/both/Readme"},  // an exact match wins
      {"Z:\\both\\README", "vol/both/README"},
      {"Z:\\both\\readme", "vol/both/README"},  // else the first in byte order
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Result<fs::path> resolved = ResolvePath(c.input);
    ASSERT_TRUE(resolved.ok()) << resolved.error();
    // The expected path is joined to the tree, so the on-disk case must match exactly.
    EXPECT_EQ(*resolved, tree_ / c.expected);
  }
}

TEST_F(PathsTest, ReportsBadPathsWithDosCodes) {
  struct Case {
    std::string input;
    int error;
  };
  // "Z:\.." may not climb above the drive root. The last case is built with an explicit length of
  // 24, so it keeps its embedded NUL character, and that path must fail rather than be cut short
  // at the NUL.
  const Case cases[] = {
      {"Q:\\MAIL", kInvalidDrive},
      {"q:x", kInvalidDrive},
      {"Z:\\NOPE\\USER.TO1", kPathNotFound},
      {"Z:\\MAIL\\1A\\USER.TO1\\x", kPathNotFound},  // a file on the way
      {"Z:\\..\\x", kPathNotFound},
      {"", kPathNotFound},
      {std::string("Z:\\MAIL\\1A\\USER.TO1\0.txt", 24), kPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(ResolvePath(c.input).error(), c.error);
  }
}

TEST_F(PathsTest, CurrentDriveFollowsDosRules) {
  EXPECT_EQ(CurrentDrive(), 'Z');
  EXPECT_EQ(GetCurrentDirectory(), "Z:\\MAIL");
  ASSERT_TRUE(ChangeDirectory("1a").ok());
  EXPECT_EQ(GetCurrentDirectory(), "Z:\\MAIL\\1A");
  EXPECT_EQ(fs::current_path(), tree_ / "vol/MAIL/1A");

  // A path with a drive letter selects the drive too; the old drive keeps
  // its directory for the way back.
  ASSERT_TRUE(ChangeDirectory("f:\\INBOX").ok());
  // The lowercase letter still selects F, and the directory is shown in the case found on disk
  // (Inbox).
  EXPECT_EQ(CurrentDrive(), 'F');
  EXPECT_EQ(GetCurrentDirectory(), "F:\\Inbox");
  // Back on Z, the directory Z had before the switch (MAIL\1A) comes back.
  ASSERT_TRUE(SetCurrentDrive('z').ok());
  EXPECT_EQ(GetCurrentDirectory(), "Z:\\MAIL\\1A");

  EXPECT_EQ(ChangeDirectory("Z:\\NOPE").error(), kPathNotFound);
  // Relative to MAIL\1A this names a file, not a folder, so it counts as a path not found.
  EXPECT_EQ(ChangeDirectory("USER.TO1").error(), kPathNotFound);  // a file
  EXPECT_EQ(ChangeDirectory("Q:\\").error(), kInvalidDrive);
  EXPECT_EQ(SetCurrentDrive('Q').error(), kInvalidDrive);
  // None of the failed calls above changed the current directory.
  EXPECT_EQ(GetCurrentDirectory(), "Z:\\MAIL\\1A");
}

TEST_F(PathsTest, HostPathSelectsTheDriveHoldingIt) {
  ASSERT_TRUE(ChangeDirectory((tree_ / "other").string()).ok());
  // The folder is F's root, so it is shown under F rather than C.
  EXPECT_EQ(GetCurrentDirectory(), "F:\\");
  ASSERT_TRUE(ChangeDirectory((tree_ / "site").string()).ok());
  EXPECT_EQ(CurrentDrive(), 'C');
  std::string dos_text = (tree_ / "site").string();
  std::replace(dos_text.begin(), dos_text.end(), '/', '\\');
  // Under C the host path keeps its spelling, with every "/" turned into "\".
  EXPECT_EQ(GetCurrentDirectory(), "C:" + dos_text);
}

// ChangeDirectoryAsRoot gives a host folder that is no drive root the letter Y. The mapping then
// shows up in ExportedDrives as PELK_DRIVE_Y.
TEST_F(PathsTest, PelkRootHostFolderActsAsADrive) {
  ASSERT_TRUE(ChangeDirectoryAsRoot((tree_ / "site").string()).ok());
  EXPECT_EQ(CurrentDrive(), 'Y');
  EXPECT_EQ(GetCurrentDirectory(), "Y:\\");
  EXPECT_EQ(*ResolvePath("\\mail\\1A"), tree_ / "site/MAIL/1A");
  ASSERT_TRUE(ChangeDirectory("\\MAIL").ok());
  EXPECT_EQ(GetCurrentDirectory(), "Y:\\MAIL");
  EXPECT_EQ(Drives().ExportedDrives().at("PELK_DRIVE_Y"), (tree_ / "site").string());

  // A folder that already is a drive's root keeps its letter.
  EXPECT_EQ(*RegisterRootDrive((tree_ / "vol").string()), 'Z');
  EXPECT_EQ(RegisterRootDrive((tree_ / "missing").string()).error(), kPathNotFound);
}

TEST_F(PathsTest, PelkRootWithDriveLetterSelectsThatDrive) {
  ASSERT_TRUE(ChangeDirectoryAsRoot("F:\\Inbox").ok());
  EXPECT_EQ(GetCurrentDirectory(), "F:\\Inbox");
}

// Plain paths stay bare. Others go in single quotes, and an embedded single quote becomes '"'"'
// (close the quote, a quoted single quote, reopen). SplitCommandTail must give back the same path
// as one word.
TEST(HostPathText, QuotesOnlyWhatTheShellWouldReadAndSplitsBackWhole) {
  struct Case {
    std::string path;
    std::string text;
  };
  const Case cases[] = {
      {"/home/ann/.local/share/pelk/MAIL/1A/ANN.NEW", "/home/ann/.local/share/pelk/MAIL/1A/ANN.NEW"},
      {"/srv/my mail/A.NEW", "'/srv/my mail/A.NEW'"},
      {"/srv/$(rm -rf x);/A", "'/srv/$(rm -rf x);/A'"},
      {"/srv/ann's/A", "'/srv/ann'\"'\"'s/A'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(HostPathText(c.path), c.text);
    EXPECT_EQ(SplitCommandTail("-n " + HostPathText(c.path) + " 4"),
              (std::vector<std::string>{"-n", c.path, "4"}));
  }
}

// With no PELK_HOME, Z: is HOME/.local/share/pelk, C: is the host root and an unmapped F: has no
// root.
TEST(DriveMap, DefaultsAndOverrides) {
  DriveMap defaults = DriveMap::FromEnvironment(FixedEnvironment({{"HOME", "/home/ann"}}));
  EXPECT_EQ(defaults.Root('Z'), fs::path("/home/ann/.local/share/pelk"));
  EXPECT_EQ(defaults.Root('c'), fs::path("/"));
  EXPECT_FALSE(defaults.Root('F'));

  DriveMap mapped = DriveMap::FromEnvironment(FixedEnvironment({
      {"HOME", "/home/ann"}, {"PELK_HOME", "/srv/pelk/"}, {"PELK_DRIVE_F", "/mnt/f"}, {"PELK_DRIVE_C", "/c"}}));
  // The trailing slash of PELK_HOME is dropped, and PELK_DRIVE_C replaces the default root of C:.
  EXPECT_EQ(mapped.Root('Z'), fs::path("/srv/pelk"));
  EXPECT_EQ(mapped.Root('F'), fs::path("/mnt/f"));
  EXPECT_EQ(mapped.Root('C'), fs::path("/c"));
}

}  // namespace
}  // namespace pelk::dos
