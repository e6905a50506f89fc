// Files written in a folder others may write in: new work files, files
// that replace others in one rename, fixed-name files of our own, and the
// holder named when a lock is waited for in vain. Every case plants what a
// hostile user of the folder would.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "platform/dos/files.h"
#include "platform/dos/lock_holder.h"
#include "platform/dos/own_file.h"
#include "platform/dos/replacement_file.h"
#include "platform/dos/test_other_user.h"
#include "platform/dos/test_temp_tree.h"

namespace pelk::dos {
namespace {

namespace fs = std::filesystem;

// Collects the folder's names so a test can check that no temporary file is left beside the
// target.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// This program's name as the holder's line shows it (a forked holder has
// the same).
std::string Command() {
  // The kernel's command name for the process, which a forked child inherits.
  std::ifstream in("/proc/self/comm");
  std::string command;
  std::getline(in, command);
  return command;
}

mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  // lstat reports a link itself, not what it points to. The mask keeps the permission and special
  // bits and drops the file type. A missing name gives 0.
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(SharedFolder, WorkFilesAreMadeAnewNeverWrittenThrough) {
  TempTree tree;
  const fs::path victim = tree.Write("victim", "precious");
  // A symbolic link and a second hard name both lead to victim, under the names about to be
  // created.
  fs::create_symlink(victim, tree / "JO.NEW");
  fs::create_hard_link(victim, tree / "JO.OUT");
  for (const char* name : {"JO.NEW", "JO.OUT"}) {
    SCOPED_TRACE(name);
    // The file must be made new in place of the link, so victim keeps its text and the new file
    // gets the default mode.
    Result<File> file = CreateFreshFile((tree / name).string());
    ASSERT_TRUE(file.ok()) << file.error();
    ASSERT_TRUE(file->Write("new").ok());
    EXPECT_EQ(tree.Read("victim"), "precious");
    EXPECT_EQ(tree.Read(name), "new");
    EXPECT_EQ(ModeOf(tree / name), DefaultFileMode());
  }
  // A name that must not exist yet is refused, link or file.
  EXPECT_EQ(OpenHostFile(tree / "JO.NEW", OpenMode::kCreateNew).error(), kAccessDenied);
  fs::create_symlink(victim, tree / "1.wrk");
  EXPECT_EQ(OpenHostFile(tree / "1.wrk", OpenMode::kCreateNew).error(), kAccessDenied);
  EXPECT_EQ(tree.Read("victim"), "precious");
}

TEST(SharedFolder, AReplacementIsRenamedOnlyWhileItIsStillOurs) {
  TempTree tree;
  const fs::path target = tree.Write("BINDERY", "old\n");
  {
    ReplacementFile file;
    ASSERT_EQ(file.Create(target), 0);
    // The temporary stays at 0600 until Commit gives it its final mode.
    EXPECT_EQ(ModeOf(file.temporary()), 0600u) << "nobody else may open it while it is new";
    ASSERT_EQ(::write(file.fd(), "new\n", 4), 4);
    ASSERT_EQ(file.Commit(0644), 0);
  }
  EXPECT_EQ(tree.Read("BINDERY"), "new\n");
  EXPECT_EQ(ModeOf(target), 0644u);
  // Only BINDERY is left: the rename used up the temporary name.
  EXPECT_EQ(Names(tree.root()), (std::set<std::string>{"BINDERY"}));

  // Somebody swaps a file of theirs in under the temporary name: it is
  // never put in the target's place, nor removed.
  ReplacementFile file;
  ASSERT_EQ(file.Create(target), 0);
  const fs::path temporary = file.temporary();
  // Removing the temporary and writing a new file under its name makes the name lead to another
  // inode than the open descriptor. Commit must then return EEXIST, and Discard must leave the
  // planted file alone.
  fs::remove(temporary);
  tree.Write(temporary.filename().string(), "planted\n");
  EXPECT_EQ(file.Commit(0644), EEXIST);
  file.Discard();
  EXPECT_EQ(tree.Read("BINDERY"), "new\n");
  EXPECT_EQ(tree.Read(temporary.filename().string()), "planted\n");
}

TEST(SharedFolder, AnUncommittedReplacementLeavesNothing) {
  TempTree tree;
  tree.Write("MAILER.CFG", "old\n");
  {
    ReplacementFile file;
    // The file is never committed, so the destructor removes it.
    ASSERT_EQ(file.Create(tree / "MAILER.CFG"), 0);
  }
  EXPECT_EQ(Names(tree.root()), (std::set<std::string>{"MAILER.CFG"}));
}

TEST(SharedFolder, AFileOfOursReplacesWhateverElseHasItsName) {
  TempTree tree;
  const fs::path victim = tree.Write("victim", "precious");
  struct Case {
    const char* what;
    void (*plant)(const TempTree&, const fs::path& victim);
    std::string foreign;
  };
  // Each case plants something at X.LCK. foreign is the text OpenOwnFile is expected to give for
  // what it replaced, and it is empty when the name was free or held a plain file of ours, even a
  // group-writable one.
  const Case cases[] = {
      {"missing", [](const TempTree&, const fs::path&) {}, ""},
      {"ours, group-writable", [](const TempTree& t, const fs::path&) { t.Write("X.LCK", "", 0660); }, ""},
      {"a symbolic link", [](const TempTree& t, const fs::path& v) { fs::create_symlink(v, t / "X.LCK"); },
       "a symbolic link"},
      {"a second name", [](const TempTree& t, const fs::path& v) { fs::create_hard_link(v, t / "X.LCK"); },
       "a second name of another file"},
      {"a FIFO", [](const TempTree& t, const fs::path&) { ::mkfifo((t / "X.LCK").c_str(), 0666); },
       "something that is not a plain file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant(tree, victim);
    OwnFile own = OpenOwnFile(tree / "X.LCK", 0600);
    ASSERT_GE(own.fd, 0) << own.error;
    EXPECT_EQ(own.foreign, c.foreign);
    // Whatever was there before, the file ends up with the mode asked for.
    EXPECT_EQ(ModeOf(tree / "X.LCK"), 0600u);
    ::close(own.fd);
    // Removed so the next case starts with the name free.
    fs::remove(tree / "X.LCK");
  }
  EXPECT_EQ(tree.Read("victim"), "precious");
}

TEST(SharedFolder, AnotherUsersFileUnderOurNameIsReplaced) {
  // Becoming the other user needs root.
  PELK_SKIP_UNLESS_ROOT();
  TempTree tree;
  // Gives the other user's group access to the folder so the child can create a file in it.
  testing::ShareWithOtherUsersGroup(tree.root());
  pid_t child = ::fork();
  if (child == 0) {
    // The exit code tells the parent which step failed: 1 when the child could not become the
    // other user, 2 when the create failed.
    if (!testing::BecomeOtherUser()) ::_exit(1);
    int fd = ::open((tree / "DELIVER.LCK").c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    ::_exit(fd >= 0 ? 0 : 2);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  OwnFile own = OpenOwnFile(tree / "DELIVER.LCK", 0600);
  ASSERT_GE(own.fd, 0) << own.error;
  EXPECT_EQ(own.foreign, "a file of uid " + std::to_string(testing::TheOtherUser().uid));
  struct stat info {};
  ASSERT_EQ(::fstat(own.fd, &info), 0);
  // The file now open under the name belongs to our effective uid.
  EXPECT_EQ(info.st_uid, ::geteuid());
  ::close(own.fd);
}

TEST(SharedFolder, TheHolderOfALockIsNamed) {
  TempTree tree;
  const fs::path path = tree.Write("SEMAPHOR.LCK", "");
  struct Case {
    const char* what;
    int (*lock)(int fd);
  };
  // Three lock kinds, each held in turn by a forked child on the same file.
  const Case cases[] = {
      {"flock", [](int fd) { return ::flock(fd, LOCK_EX); }},
      {"open-file-description lock", [](int fd) {
         struct flock range {};
         range.l_type = F_WRLCK;
         return ::fcntl(fd, F_OFD_SETLK, &range);
       }},
      {"POSIX lock", [](int fd) {
         struct flock range {};
         range.l_type = F_WRLCK;
         return ::fcntl(fd, F_SETLK, &range);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int ready[2];
    // The child writes one byte once it holds the lock, and the parent waits for that byte before
    // it tests.
    ASSERT_EQ(::pipe(ready), 0);
    pid_t holder = ::fork();
    if (holder == 0) {
      int fd = ::open(path.c_str(), O_RDWR);
      if (fd < 0 || c.lock(fd) != 0) ::_exit(1);
      (void)!::write(ready[1], "y", 1);
      // The child keeps the lock until the parent kills it.
      for (;;) ::pause();
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    int fd = ::open(path.c_str(), O_RDWR);
    // Expected to name the holder's pid and command once the five-second limit is reached.
    EXPECT_EQ(StuckLockLine(path.string(), fd, std::chrono::seconds(5)),
              path.string() + " is locked by process " + std::to_string(holder) + " (" +
                  Command() + "); gave up after 5 seconds");
    ::close(fd);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
  }
}

}  // namespace
}  // namespace pelk::dos
