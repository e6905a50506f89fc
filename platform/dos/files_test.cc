/*
 * Tests the DOS file layer on a TempTree on the host disk. One test checks that a name given in
 * another case reaches the existing entry instead of adding one beside it. Another checks that
 * each failing call yields its DOS error code and leaves files unchanged. The last checks that
 * rename, replace, copy, append and directory calls all accept any case of a name. Each test makes
 * its own TempTree.
 */
#include "platform/dos/files.h"

#include <functional>

#include "gtest/gtest.h"
#include "platform/dos/test_temp_tree.h"

namespace pelk::dos {
namespace {

namespace fs = std::filesystem;

// Counts a directory's entries. The tests use it to show that a call reused an entry rather than
// making a second one in another case.
int EntryCount(const fs::path& directory) {
  return static_cast<int>(std::distance(fs::directory_iterator(directory), fs::directory_iterator()));
}

TEST(Files, CreatingANameInAnotherCaseReusesTheEntry) {
  TempTree tree;
  tree.Write("MAIL/USER.TO1", "old");
  Result<File> file = OpenFile((tree / "mail/user.to1").string(), OpenMode::kCreate);
  ASSERT_TRUE(file.ok()) << file.error();
  ASSERT_TRUE(file->Write("new").ok());
  ASSERT_TRUE(file->Close().ok());
  EXPECT_EQ(tree.Read("MAIL/USER.TO1"), "new");
  // One entry, not two: the lower-case kCreate truncated and rewrote MAIL/USER.TO1 instead of
  // making mail/user.to1 beside it.
  EXPECT_EQ(EntryCount(tree / "MAIL"), 1);
  EXPECT_EQ(*FileSize((tree / "Mail/User.To1").string()), 3u);
}

TEST(Files, FailuresGiveDosCodes) {
  TempTree tree;
  tree.Write("A.TXT", "a");
  tree.Write("B.TXT", "b");
  tree.Mkdir("DIR");
  const std::string t = tree.root().string();
  struct Case {
    const char* name;
    std::function<Status()> call;
    int error;
  };
  // A rename onto another file must fail as on DOS rather than replace it. A copy onto "a.txt"
  // must be seen as a copy of A.TXT onto itself.
  const Case cases[] = {
      {"open missing", [&] { return OpenFile(t + "/NONE.TXT", OpenMode::kRead).status(); }, kFileNotFound},
      {"open in missing folder", [&] { return OpenFile(t + "/NONE/A.TXT", OpenMode::kRead).status(); }, kPathNotFound},
      {"create in missing folder", [&] { return OpenFile(t + "/NONE/A.TXT", OpenMode::kCreate).status(); }, kPathNotFound},
      {"open a folder", [&] { return OpenFile(t + "/dir", OpenMode::kRead).status(); }, kAccessDenied},
      {"append missing", [&] { return OpenFile(t + "/C.TXT", OpenMode::kAppend).status(); }, kFileNotFound},
      {"remove missing", [&] { return Remove(t + "/NONE.TXT"); }, kFileNotFound},
      {"remove a folder", [&] { return Remove(t + "/DIR"); }, kAccessDenied},
      {"rename onto another file", [&] { return Rename(t + "/a.txt", t + "/b.txt"); }, kAccessDenied},
      {"rename missing", [&] { return Rename(t + "/x.txt", t + "/y.txt"); }, kFileNotFound},
      {"make an existing folder", [&] { return MakeDirectory(t + "/Dir"); }, kAccessDenied},
      {"size of missing", [&] { return FileSize(t + "/NONE.TXT").status(); }, kFileNotFound},
      {"copy onto itself", [&] { return CopyFile(t + "/A.TXT", t + "/a.txt"); }, kAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call().error(), c.error);
  }
  // The refused rename and self-copy must have written nothing.
  EXPECT_EQ(tree.Read("A.TXT"), "a");
  EXPECT_EQ(tree.Read("B.TXT"), "b");
}

TEST(Files, RenameReplaceCopyAndAppend) {
  TempTree tree;
  const std::string t = tree.root().string();
  tree.Write("USER.TMP", "tmp");
  // A target that differs only in case names the file itself, so the rename is allowed and still
  // leaves one entry.
  ASSERT_TRUE(Rename(t + "/user.tmp", t + "/User.Tmp").ok());  // a change of case only
  EXPECT_TRUE(fs::exists(tree / "User.Tmp"));
  EXPECT_EQ(EntryCount(tree.root()), 1);

  tree.Write("USER.MSG", "old mailbox");
  // The lower-case target resolves to the existing USER.MSG, which now holds the text of the file
  // renamed over it. USER.TMP resolves to User.Tmp, which is gone afterwards.
  ASSERT_TRUE(Replace(t + "/USER.TMP", t + "/user.msg").ok());
  EXPECT_EQ(tree.Read("USER.MSG"), "tmp");
  EXPECT_FALSE(Exists(t + "/USER.TMP"));

  ASSERT_TRUE(CopyFile(t + "/USER.MSG", t + "/COPY.MSG").ok());
  // copy.msg resolves to the COPY.MSG just made, so the append grows it from 3 to 6 bytes.
  ASSERT_TRUE(AppendFile(t + "/USER.MSG", t + "/copy.msg").ok());
  EXPECT_EQ(tree.Read("COPY.MSG"), "tmptmp");

  // The folder is made, tested and removed under three different cases of one name.
  ASSERT_TRUE(MakeDirectory(t + "/NEW").ok());
  EXPECT_TRUE(IsDirectory(t + "/new"));
  ASSERT_TRUE(RemoveDirectory(t + "/New").ok());
  EXPECT_FALSE(Exists(t + "/NEW"));
}

}  // namespace
}  // namespace pelk::dos
