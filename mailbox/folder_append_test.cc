// Appending a saved message to a folder file: the folder's own line ends,
// its Ctrl-Z tail and missing last line end, the envelope a message needs,
// the lock file, and the files it must never be.

#include "mailbox/folder_append.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "mailbox/lock_file.h"
#include "mailbox/test_mailbox_files.h"

namespace pelk::mail {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

constexpr const char* kSaved = "From a@x Mon\r\nSubject: s\r\n\r\nbody\r\n";
constexpr const char* kEnvelope = "From JO@pelk.invalid Saturday December 12, 2026 10:00:00 a.m.";

// Each Folder owns a fresh temporary directory holding the folder, its lock file and the extracted
// message. The options start with the envelope, no refused files and no wait callback, so a held
// lock gives up at once.
struct Folder {
  TempDir dir;
  std::filesystem::path folder = dir / "NOTES.MSG";
  std::filesystem::path lock = dir / "NOTES.LCK";
  std::filesystem::path message = dir / "JO.TMP";
  FolderAppendOptions options{kEnvelope, {}, {}};

  // Only the extracted message is written here; the folder stays absent unless a case writes it.
  explicit Folder(std::string_view saved = kSaved) { WriteFile(message, saved); }
  FolderResult Append() { return AppendToFolder(folder, lock, message, options); }
};

TEST(FolderAppendTest, TheFolderKeepsItsOwnShape) {
  struct Case {
    const char* name;
    const char* before;  // nullptr: no folder yet
    const char* saved;
    std::string after;
  };
  // crlf is the saved message unchanged; lf has the same lines with LF alone, which is what an LF
  // folder must receive.
  const std::string crlf = kSaved;
  const std::string lf = "From a@x Mon\nSubject: s\n\nbody\n";
  const Case cases[] = {
      {"a new folder gets the message as it is", nullptr, kSaved, crlf},
      {"a CR LF folder grows by the message", "From o\r\n\r\nold\r\n", kSaved,
       "From o\r\n\r\nold\r\n" + crlf},
      {"an LF folder gets LF lines", "From o\n\nold\n", kSaved, "From o\n\nold\n" + lf},
      {"a Ctrl-Z tail is written over", "From o\r\n\r\nold\r\n\x1A\x1A", kSaved,
       "From o\r\n\r\nold\r\n" + crlf},
      {"a last line without its end gets one", "From o\n\nold", kSaved, "From o\n\nold\n" + lf},
      {"a message without an envelope gets one", nullptr, "Subject: s\r\n\r\nbody\r\n",
       std::string(kEnvelope) + "\r\nSubject: s\r\n\r\nbody\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f(c.saved);
    // A null `before` leaves the folder missing, so the append must create it and report
    // `created`.
    if (c.before) WriteFile(f.folder, c.before);
    FolderResult result = f.Append();
    EXPECT_EQ(result.outcome, FolderOutcome::kAppended);
    EXPECT_EQ(result.created, c.before == nullptr);
    EXPECT_EQ(ReadFile(f.folder), c.after);
    EXPECT_FALSE(std::filesystem::exists(f.lock)) << "the lock file goes afterwards";
  }
}

TEST(FolderAppendTest, ANewFolderIsPrivate) {
  Folder f;
  ::umask(022);
  ASSERT_EQ(f.Append().outcome, FolderOutcome::kAppended);
  struct stat st {};
  ASSERT_EQ(::stat(f.folder.c_str(), &st), 0);
  // Under umask 022 a file created with 0644 would keep its group and other read bits, so only a
  // create with mode 0600 gives exactly 0600 here.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(FolderAppendTest, NeverIntoALinkNorIntoTheRefusedFiles) {
  Folder f;
  WriteFile(f.dir / "JO.MSG", "From me\n\nmine\n");
  // A symbolic link at the folder's name must fail with ELOOP, and the file it points to must stay
  // untouched, as checked at the end.
  std::filesystem::create_symlink(f.dir / "JO.MSG", f.folder);
  FolderResult linked = f.Append();
  EXPECT_EQ(linked.outcome, FolderOutcome::kFailed);
  EXPECT_EQ(linked.error, ELOOP);

  std::filesystem::remove(f.folder);
  // A hard link leaves no link to see at the name, so only the refused list can stop this: the
  // folder is JO.MSG under a second name.
  std::filesystem::create_hard_link(f.dir / "JO.MSG", f.folder);
  f.options.refused = {f.message, f.dir / "JO.MSG"};
  EXPECT_EQ(f.Append().outcome, FolderOutcome::kRefused) << "the open mailbox under another name";
  // Here the folder and the message are the same path.
  EXPECT_EQ(AppendToFolder(f.message, f.lock, f.message, f.options).outcome, FolderOutcome::kRefused)
      << "the extract file itself";
  EXPECT_EQ(ReadFile(f.dir / "JO.MSG"), "From me\n\nmine\n");
  EXPECT_EQ(ReadFile(f.message), kSaved);
}

TEST(FolderAppendTest, ALockFileIsWaitedForWithinItsBound) {
  Folder f;
  LockFile other(f.lock);
  ASSERT_EQ(other.TryLock(false), LockFile::Attempt::kTaken);
  int waits = 0;
  // The callback returns true on its first two calls and false on the third, so the append gives
  // up with waits at 3 and never creates the folder.
  f.options.wait_busy = [&] { return ++waits < 3; };
  EXPECT_EQ(f.Append().outcome, FolderOutcome::kBusy);
  EXPECT_EQ(waits, 3);
  EXPECT_FALSE(std::filesystem::exists(f.folder));

  // Its holder ends after the second look.
  waits = 0;
  f.options.wait_busy = [&] {
    // The lock is dropped during the second wait, which still returns true, so the next look finds
    // it free and waits stays at 2.
    if (++waits == 2) other.Unlock();
    return true;
  };
  EXPECT_EQ(f.Append().outcome, FolderOutcome::kAppended);
  EXPECT_EQ(waits, 2);

  // A lock file nobody holds (a crashed program's) is taken over.
  WriteFile(f.lock, "This file is locked by PELK.\r\n");
  // With no callback the append would give up on a held lock at once. The lock file written above
  // has no holder, so it is taken over instead.
  f.options.wait_busy = {};
  EXPECT_EQ(f.Append().outcome, FolderOutcome::kAppended);
  // The first copy comes from the append after the unlock and the second from this one, both as CR
  // LF lines.
  EXPECT_EQ(ReadFile(f.folder), std::string(kSaved) + kSaved);
}

}  // namespace
}  // namespace pelk::mail
