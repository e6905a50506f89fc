/*
 * Exercises BookSession against real files in a temporary folder: saving only after a change,
 * read-only runs for a locked, unreadable or write-protected book, refusing a file changed on
 * disk, and the one-time backup after a conversion. Each test opens a session on namedeck.dat
 * there and checks both the SaveResult and the bytes left on disk.
 */
#include "namedeck/book_session.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "namedeck/test_folder.h"

namespace pelk::namedeck {
namespace {

namespace fs = std::filesystem;

class BookSessionTest : public ::testing::Test {
 protected:
  std::string Path() const { return (dir_ / "namedeck.dat").string(); }
  void Write(const std::string& name, const std::string& bytes) const { folder_.Write(name, bytes); }
  std::string Read(const std::string& name) const { return folder_.Read(name); }
  static std::string Book(const std::string& mailbox) {
    // Builds a version-3 book file whose only varying part is the mailbox line;
    // OnlyAChangedBookIsSaved shows Save writes this same form back.
    return "v3\r\n" + std::string(242, ' ') + "\r\n" + mailbox + "\r\n";
  }

  testing::TempFolder folder_;
  // Declared after folder_, so the folder exists before this reference is bound to its path.
  const fs::path& dir_ = folder_.path();
};

TEST_F(BookSessionTest, OnlyAChangedBookIsSaved) {
  Write("namedeck.dat", Book("old@x"));
  AddressBook book;
  BookSession session(Path());
  ASSERT_TRUE(session.Open(book).ok());
  EXPECT_TRUE(session.writable());
  // Open by itself marks nothing changed, so nothing is written.
  EXPECT_EQ(session.SaveIfChanged(book).result, SaveResult::kNothingToSave);
  book.Current().mailbox = "new@x";
  session.MarkChanged();
  EXPECT_EQ(session.SaveIfChanged(book).result, SaveResult::kSaved);
  EXPECT_EQ(Read("namedeck.dat"), Book("new@x"));
}

TEST_F(BookSessionTest, ASecondCopyOnTheSameBookIsReadOnly) {
  Write("namedeck.dat", Book("old@x"));
  AddressBook first_book, second_book;
  BookSession first(Path());
  ASSERT_TRUE(first.Open(first_book).ok());
  BookSession second(Path());
  // The first session still holds its lock, so the second finds it taken but loads the book
  // anyway.
  ASSERT_TRUE(second.Open(second_book).ok());
  EXPECT_EQ(first.read_only(), ReadOnlyReason::kNone);
  EXPECT_EQ(second.read_only(), ReadOnlyReason::kInUse);
  EXPECT_EQ(second_book.Current().mailbox.str(), "old@x");  // shown all the same
  second.MarkChanged();
  EXPECT_EQ(second.SaveIfChanged(second_book).result, SaveResult::kNothingToSave);
}

// The sample entry shown for a book that cannot be read must never replace it.
TEST_F(BookSessionTest, AnUnreadableBookIsNeverWritten) {
  // A directory under the book's name exists but cannot be read as a book.
  fs::create_directory(dir_ / "namedeck.dat");
  AddressBook book;
  BookSession session(Path());
  EXPECT_FALSE(session.Open(book).ok());
  EXPECT_EQ(session.read_only(), ReadOnlyReason::kUnreadable);
  EXPECT_NE(session.read_error(), 0);
  EXPECT_EQ(book.Current(), SampleEntry());
  session.MarkChanged();
  EXPECT_EQ(session.SaveIfChanged(book).result, SaveResult::kNothingToSave);
  EXPECT_TRUE(fs::is_directory(dir_ / "namedeck.dat"));
}

// A book file made read-only (no write permission, as DOS's read-only
// attribute) is the user's "do not change": a save would replace it all
// the same, through the temporary file renamed over it.
TEST_F(BookSessionTest, AReadOnlyBookFileIsNeverReplaced) {
  Write("namedeck.dat", Book("old@x"));
  // With every write bit cleared the mode check marks the file read-only even when the tests run
  // with rights that would let them write.
  fs::permissions(dir_ / "namedeck.dat", fs::perms::owner_read | fs::perms::group_read);
  AddressBook book;
  BookSession session(Path());
  ASSERT_TRUE(session.Open(book).ok());
  EXPECT_EQ(session.read_only(), ReadOnlyReason::kReadOnlyFile);
  EXPECT_EQ(book.Current().mailbox.str(), "old@x");
  book.Current().mailbox = "new@x";
  session.MarkChanged();
  EXPECT_EQ(session.SaveIfChanged(book).result, SaveResult::kNothingToSave);
  EXPECT_EQ(Read("namedeck.dat"), Book("old@x"));
  EXPECT_EQ(fs::status(dir_ / "namedeck.dat").permissions(),
            fs::perms::owner_read | fs::perms::group_read);
}

TEST_F(BookSessionTest, ABookChangedOnDiskIsNotOverwritten) {
  struct Case {
    const char* what;
    const char* before;  // nullptr: no book at the start
  } cases[] = {{"changed by an editor", "old@x"}, {"made by another copy meanwhile", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The loop reuses the folder, so each case starts from its own state of the file.
    fs::remove(dir_ / "namedeck.dat");
    if (c.before) Write("namedeck.dat", Book(c.before));
    AddressBook book;
    BookSession session(Path());
    ASSERT_TRUE(session.Open(book).ok());
    Write("namedeck.dat", Book("theirs@x") + "\r\n");  // another size, whatever the clock
    session.MarkChanged();
    EXPECT_EQ(session.SaveIfChanged(book).result, SaveResult::kChangedOnDisk);
    EXPECT_EQ(Read("namedeck.dat"), Book("theirs@x") + "\r\n");
  }
}

TEST_F(BookSessionTest, AConvertedBookIsSavedOnceWithTheOldFileKept) {
  // A capital "V3" header is loaded as an older layout, so the conversion hook is asked; here it
  // agrees.
  const std::string old = "V3\r\nsomething\r\n";
  Write("namedeck.dat", old);
  AddressBook book;
  BookSession session(Path());
  ASSERT_TRUE(session.Open(book, {[] { return true; }, {}}).ok());
  // No MarkChanged: the conversion itself marks the book changed.
  SaveOutcome saved = session.SaveIfChanged(book);
  EXPECT_EQ(saved.result, SaveResult::kSaved);
  EXPECT_TRUE(saved.backup_made);
  EXPECT_EQ(Read("namedeck.bak"), old);
  EXPECT_EQ(Read("namedeck.dat").substr(0, 4), "v3\r\n");
}

TEST_F(BookSessionTest, DecliningTheConversionSavesNothing) {
  Write("namedeck.dat", "V3\r\nsomething\r\n");
  AddressBook book;
  BookSession session(Path());
  // Refusing the conversion makes the run read-only through declined, whatever MarkChanged says
  // later.
  auto outcome = session.Open(book, {[] { return false; }, {}});
  ASSERT_TRUE(outcome.ok());
  EXPECT_TRUE(outcome->declined);
  session.MarkChanged();
  EXPECT_EQ(session.SaveIfChanged(book).result, SaveResult::kNothingToSave);
  EXPECT_EQ(Read("namedeck.dat"), "V3\r\nsomething\r\n");
  EXPECT_FALSE(fs::exists(dir_ / "namedeck.bak"));
}

TEST(BackupPath, ReplacesTheExtension) {
  EXPECT_EQ(BackupPath("Z:\\mail\\1A\\namedeck.dat"), "Z:\\mail\\1A\\namedeck.bak");
  // The dot in the folder name is not taken for an extension.
  EXPECT_EQ(BackupPath("/home/a.b/book"), "/home/a.b/book.bak");
}

}  // namespace
}  // namespace pelk::namedeck
