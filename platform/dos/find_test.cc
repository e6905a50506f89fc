/*
 * Tests directory search on a temporary tree mapped as a drive, which the tests reach as Z:.
 * FindTest builds a mail folder with set sizes, times, permissions and names, moves the working
 * directory to the drive's folder, and installs a drive map from PELK_HOME for the test's
 * lifetime. The tests check listing order, attributes, dot entries, the FindFirst/FindNext walk
 * and the error codes. They also check the wildcard and date-packing helpers directly.
 */
#include "platform/dos/find.h"

#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <optional>

#include "gtest/gtest.h"
#include "platform/dos/test_temp_tree.h"

namespace pelk::dos {
namespace {

namespace fs = std::filesystem;

// With tm_isdst = -1, mktime decides whether summer time applies, so the file reads back at the
// given local wall-clock time. Access and change times are both set.
void SetLocalMtime(const fs::path& path, int year, int month, int day, int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  utimbuf times{};
  times.actime = times.modtime = std::mktime(&local);
  ASSERT_EQ(::utime(path.c_str(), &times), 0);
}

std::vector<std::string> Names(const std::vector<FindEntry>& entries) {
  std::vector<std::string> names;
  for (const FindEntry& entry : entries) names.push_back(entry.name);
  return names;
}

// A mail folder below a drive root, with the working directory at the root.
class FindTest : public ::testing::Test {
 protected:
  FindTest() : original_cwd_(fs::current_path()) {
    // The 21 seconds set here pack as 21 / 2 = 10.
    SetLocalMtime(tree_.Write("vol/MAIL/A.MSG", "12345"), 2024, 3, 5, 14, 30, 21);
    // Mode 0444 clears every write bit, so b.msg must report read-only.
    tree_.Write("vol/MAIL/b.msg", "", 0444);
    tree_.Write("vol/MAIL/.hidden.msg", "");
    tree_.Write("vol/MAIL/note.txt", "");
    // A directory whose name matches *.MSG, so only the attribute mask can leave it out.
    tree_.Mkdir("vol/MAIL/SUB.MSG");
    // Relative patterns such as "MAIL\*.*" then resolve inside the mapped folder.
    fs::current_path(tree_ / "vol");
    drives_.emplace(DriveState(DriveMap::FromEnvironment(FixedEnvironment({{"PELK_HOME", (tree_ / "vol").string()}}))));
  }
  ~FindTest() override {
    // Drops the drive map before restoring the working directory, the reverse of the setup order.
    drives_.reset();
    fs::current_path(original_cwd_);
  }

  TempTree tree_;
  fs::path original_cwd_;
  std::optional<ScopedDrives> drives_;
};

TEST_F(FindTest, ReportsSizeDateTimeAndAttributes) {
  Result<std::vector<FindEntry>> found = FindAll("Z:\\mail\\*.MSG", 0);
  ASSERT_TRUE(found.ok());
  // With mask 0, the hidden file and SUB.MSG are left out by attribute, and note.txt by the
  // wildcard.
  ASSERT_EQ(Names(*found), (std::vector<std::string>{"A.MSG", "b.msg"}));
  const FindEntry& a = (*found)[0];
  EXPECT_EQ(a.size, 5u);
  // (44 << 9) | (3 << 5) | 5 = 22528 + 96 + 5 = 22629.
  EXPECT_EQ(a.date, (2024 - 1980) << 9 | 3 << 5 | 5);
  EXPECT_EQ(a.time, 14 << 11 | 30 << 5 | 21 / 2);
  EXPECT_EQ(a.attributes, kAttrArchive);
  EXPECT_EQ((*found)[1].attributes, kAttrArchive | kAttrReadOnly);
}

TEST_F(FindTest, HiddenAndDirectoriesOnlyWhenAskedFor) {
  Result<std::vector<FindEntry>> found = FindAll("\\MAIL\\*.msg", kAttrHidden | kAttrDirectory);
  ASSERT_TRUE(found.ok());
  ASSERT_EQ(Names(*found), (std::vector<std::string>{".hidden.msg", "A.MSG", "b.msg", "SUB.MSG"}));
  EXPECT_EQ((*found)[0].attributes, kAttrArchive | kAttrHidden);
  EXPECT_EQ((*found)[3].attributes, kAttrDirectory);

  // A folder lists its parent entry; a drive's root has none.
  EXPECT_EQ(Names(*FindAll("MAIL\\*.*", kAttrDirectory)),
            (std::vector<std::string>{".", "..", "A.MSG", "b.msg", "note.txt", "SUB.MSG"}));
  // At the drive root only MAIL shows, with no "." or "..".
  EXPECT_EQ(Names(*FindAll("Z:\\*.*", kAttrDirectory)), (std::vector<std::string>{"MAIL"}));
}

TEST_F(FindTest, FindFirstAndFindNextWalkTheMatches) {
  SearchRec search;
  // kAttrAnyFile includes hidden and directory, so the walk sees the same four entries as the
  // previous test.
  ASSERT_TRUE(FindFirst("MAIL\\*.MSG", kAttrAnyFile, &search).ok());
  std::vector<std::string> names{search.entry.name};
  Status next;
  while ((next = FindNext(&search)).ok()) names.push_back(search.entry.name);
  EXPECT_EQ(next.error(), kNoMoreFiles);
  EXPECT_EQ(names, (std::vector<std::string>{".hidden.msg", "A.MSG", "b.msg", "SUB.MSG"}));

  // Three separate failures: no match, a missing folder and an unmapped drive.
  EXPECT_EQ(FindFirst("MAIL\\*.DOC", 0, &search).error(), kNoMoreFiles);
  EXPECT_EQ(FindFirst("NOPE\\*.MSG", 0, &search).error(), kPathNotFound);
  EXPECT_EQ(FindFirst("Q:\\*.MSG", 0, &search).error(), kInvalidDrive);
}

TEST(MatchesWildcard, DosPatterns) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*.MSG", "user.msg", true},   {"*.MSG", "user.msgx", false}, {"*.MSG", "msg", false},
      {"*.*", "noext", true},        {"USER.*", "USER", true},      {"USER.*", "user.to1", true},
      {"?.TXT", "a.txt", true},      {"?.TXT", "ab.txt", false},    {"A*B*C", "axxbyyc", true},
      {"A*B*C", "axxbyy", false},    {"*X", "abc", false},          {"JOHN????.LCK", "johnatha.lck", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " " + c.name);
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches);
  }
}

TEST(PackDosDate, ClampsToTheDosRange) {
  // 1979 clamps to 1 Jan 1980; its June date is discarded.
  EXPECT_EQ(PackDosDate(1979, 6, 1), PackDosDate(1980, 1, 1));
  EXPECT_EQ(PackDosDate(1980, 1, 1), 1 << 5 | 1);
  EXPECT_EQ(PackDosDate(2107, 12, 31), 127 << 9 | 12 << 5 | 31);
  EXPECT_EQ(PackDosTime(23, 59, 59), 23 << 11 | 59 << 5 | 29);
}

}  // namespace
}  // namespace pelk::dos
