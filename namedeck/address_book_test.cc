/*
 * Checks AddressBook's cursor rules: a new book holds the sample entry, adding appends and moves
 * the cursor, deleting closes the gap, an emptied book has cursor 0, moves stop at either end, and
 * FindNext looks only forward. The helpers build books from plain names and read names back by
 * 1-based position, from 1 up to count.
 */
#include "namedeck/address_book.h"

#include <gtest/gtest.h>

#include <string>

namespace pelk::namedeck {
namespace {

AddressEntry Named(const std::string& name, const std::string& mailbox = "") {
  AddressEntry e;
  e.real_name = name;
  e.mailbox = mailbox;
  return e;
}

AddressBook BookOf(const std::vector<std::string>& names) {
  AddressBook book;
  std::vector<AddressEntry> entries;
  for (const std::string& name : names) entries.push_back(Named(name));
  // Replace swaps in the whole list, so the sample entry a new book starts with is gone
  // afterwards.
  book.Replace(entries);
  return book;
}

std::vector<std::string> Names(const AddressBook& book) {
  std::vector<std::string> names;
  for (int n = 1; n <= book.count(); ++n) names.push_back(book.entry(n).real_name.str());
  return names;
}

TEST(AddressBook, StartsWithTheSampleEntry) {
  AddressBook book;
  EXPECT_EQ(book.count(), 1);
  EXPECT_EQ(book.current(), 1);
  EXPECT_EQ(book.Current(), SampleEntry());
}

TEST(AddressBook, AddBlankAppendsUntilFull) {
  AddressBook book;
  ASSERT_TRUE(book.AddBlank());
  EXPECT_EQ(book.count(), 2);
  EXPECT_EQ(book.current(), 2);
  EXPECT_EQ(book.Current(), AddressEntry{});
  while (!book.full()) ASSERT_TRUE(book.AddBlank());
  EXPECT_EQ(book.count(), kBookCapacity);
  // Back on entry 1, the failed add shows it leaves the cursor where it was as well as the count.
  book.MoveFirst();
  EXPECT_FALSE(book.AddBlank());
  EXPECT_EQ(book.count(), kBookCapacity);
  EXPECT_EQ(book.current(), 1);
}

TEST(AddressBook, DeleteCurrentClosesTheGap) {
  struct Case {
    const char* what;
    int count, current;
    std::vector<std::string> names_after;
    int current_after;
  } cases[] = {
      {"middle entry", 5, 3, {"1", "2", "4", "5"}, 3},
      {"last entry", 5, 5, {"1", "2", "3", "4"}, 4},
      {"only entry", 1, 1, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> names;
    for (int i = 1; i <= c.count; ++i) names.push_back(std::to_string(i));
    // Deleting a middle entry keeps the cursor number, which now names the next entry (3 shows
    // "4"); deleting the last steps back to the new last; deleting the only entry leaves cursor 0.
    AddressBook book = BookOf(names);
    while (book.current() < c.current) book.MoveNext();
    book.DeleteCurrent();
    EXPECT_EQ(Names(book), c.names_after);
    EXPECT_EQ(book.current(), c.current_after);
  }
}

TEST(AddressBook, AnEmptyBookIgnoresEverythingButAdd) {
  AddressBook book = BookOf({"only"});
  book.DeleteCurrent();
  book.DeleteCurrent();
  book.MoveNext();
  book.MovePrevious();
  book.MoveFirst();
  book.MoveLast();
  EXPECT_FALSE(book.FindNext(""));
  // With no entries every move, delete and search leaves the cursor at 0; only AddBlank brings it
  // back to 1.
  EXPECT_EQ(book.current(), 0);
  ASSERT_TRUE(book.AddBlank());
  EXPECT_EQ(book.current(), 1);
}

TEST(AddressBook, FindNextSearchesForwardOnly) {
  AddressBook book;
  std::vector<AddressEntry> entries{Named("Ann Lee"), Named(""), Named("BOB SMITH"),
                                    Named("Carl", "carl@far.org"), Named("Dora")};
  // Real name "Dora", nickname "dee" and comments "x" join to "Doradeex", which "DoraDEEx" matches
  // once letters are folded.
  entries[4].nickname = "dee";
  entries[4].comments = "x";
  book.Replace(entries);
  struct Case {
    const char* what;
    int from;
    const char* text;
    bool found;
    int at;
  } cases[] = {
      {"lower case finds upper case", 1, "smith", true, 3},
      {"the mailbox is searched", 1, "FAR.ORG", true, 4},
      {"fields are joined without separators", 1, "DoraDEEx", true, 5},
      {"no match ends on the last entry", 1, "zebra", false, 5},
      {"from the last entry nothing moves", 5, "ann", false, 5},
      {"the current entry itself is not searched", 3, "bob", false, 5},
      {"an empty text skips empty entries", 1, "", true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case shares one book, so the cursor is reset before walking to the case's start.
    book.MoveFirst();
    while (book.current() < c.from) book.MoveNext();
    EXPECT_EQ(book.FindNext(c.text), c.found);
    EXPECT_EQ(book.current(), c.at);
  }
}

TEST(AddressBook, MovesDoNotWrap) {
  AddressBook book = BookOf({"1", "2", "3"});
  book.MovePrevious();
  EXPECT_EQ(book.current(), 1);
  book.MoveLast();
  book.MoveNext();
  EXPECT_EQ(book.current(), 3);
  book.MovePrevious();
  EXPECT_EQ(book.current(), 2);
}

}  // namespace
}  // namespace pelk::namedeck
