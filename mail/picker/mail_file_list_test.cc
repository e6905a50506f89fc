// The picker's list: the five sort keys, the sort on lists too short to
// have a gap, and the lines an entry shows in both modes.

#include "mail/picker/mail_file_list.h"

#include <gtest/gtest.h>

namespace pelk::mail {
namespace {

// Every entry shares the date Dec 12, 2026, so under kTime only the hour decides. The attributes
// are archive only, which shows as the A column.
MailFileEntry Entry(const char* name, const char* extension, std::uint64_t size, int hour, int order) {
  MailFileEntry e;
  e.name = name;
  e.extension = extension;
  e.size = size;
  e.date_time = static_cast<std::uint32_t>(dos::PackDosDate(2026, 12, 12)) << 16 | dos::PackDosTime(hour, 0, 0);
  e.attributes = dos::kAttrArchive;
  e.order = order;
  return e;
}

// Joins FileName() with single blanks, giving one string to compare for each sort.
std::string Names(const std::vector<MailFileEntry>& entries) {
  std::string out;
  for (const MailFileEntry& e : entries) out += (out.empty() ? "" : " ") + e.FileName();
  return out;
}

TEST(MailFileListTest, EachSortKeyOrdersAscending) {
  // The values make each key give a different order. The two NOTES entries test a name tie broken
  // by extension, the three MSG entries an extension tie broken by name. The order numbers differ
  // from the listed sequence.
  const std::vector<MailFileEntry> files = {
      Entry("NOTES", "MSG", 300, 9, 3), Entry("ALICE", "MSG", 100, 11, 1),
      Entry("NOTES", "BAK", 200, 10, 4), Entry("ZED", "ABC", 50, 8, 2),
      Entry("BOB", "MSG", 900, 12, 5),
  };
  struct Case {
    SortKey key;
    const char* want;
  } cases[] = {
      {SortKey::kDosOrder, "ALICE.MSG ZED.ABC NOTES.MSG NOTES.BAK BOB.MSG"},
      {SortKey::kName, "ALICE.MSG BOB.MSG NOTES.BAK NOTES.MSG ZED.ABC"},
      {SortKey::kExtension, "ZED.ABC NOTES.BAK ALICE.MSG BOB.MSG NOTES.MSG"},
      {SortKey::kSize, "ZED.ABC ALICE.MSG NOTES.BAK NOTES.MSG BOB.MSG"},
      {SortKey::kTime, "ZED.ABC NOTES.MSG NOTES.BAK ALICE.MSG BOB.MSG"},
  };
  // Each key sorts a fresh copy of the same five files, so no sort starts from another's result.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    std::vector<MailFileEntry> entries = files;
    SortMailFiles(entries, c.key);
    EXPECT_EQ(Names(entries), c.want);
  }
}

TEST(MailFileListTest, ListsTooShortForAGapAreSortedAsTheyAre) {
  // One file: half the count is 0, a gap that never reaches 1.
  std::vector<MailFileEntry> entries = {Entry("ONLY", "MSG", 1, 9, 1)};
  SortMailFiles(entries, SortKey::kTime);
  EXPECT_EQ(Names(entries), "ONLY.MSG");
  entries.clear();
  // An empty vector also starts at gap 0 and is left untouched.
  SortMailFiles(entries, SortKey::kName);
  EXPECT_TRUE(entries.empty());
  // Two entries give gap 1, and one exchange puts A before B, since the sort is by name only.
  entries = {Entry("B", "MSG", 1, 9, 1), Entry("A", "MSG", 1, 9, 2)};
  SortMailFiles(entries, SortKey::kName);
  EXPECT_EQ(Names(entries), "A.MSG B.MSG");
}

TEST(MailFileListTest, LinesInBothModes) {
  struct Case {
    const char* name;
    MailFileEntry entry;
    const char* long_line;
    const char* short_cell;
  };
  // Dec 2 at 13:05 checks the zero-padded day, the hour less 12 and the p suffix: " 1:05p".
  MailFileEntry afternoon = Entry("ALICE", "MSG", 4711, 13, 1);
  afternoon.date_time = static_cast<std::uint32_t>(dos::PackDosDate(2026, 12, 2)) << 16 | dos::PackDosTime(13, 5, 0);
  MailFileEntry noon = Entry("NOTES", "MSG", 12, 12, 1);
  // Keeps the date from Entry and replaces only the low word with 12:30, which stays 12 and takes
  // p.
  noon.date_time = (noon.date_time & 0xFFFF0000u) | dos::PackDosTime(12, 30, 0);
  noon.attributes = dos::kAttrReadOnly | dos::kAttrArchive;
  // An 11-character name with "MSG" is too long, so it is cut to 7 characters, "~" and ".MSG",
  // exactly 12 columns.
  MailFileEntry morning = Entry("archive2023", "MSG", 0, 9, 1);
  morning.date_time = static_cast<std::uint32_t>(dos::PackDosDate(1999, 1, 31)) << 16 | dos::PackDosTime(9, 7, 0);
  // No extension, so 11 characters and "~" fill the 12 columns with no point.
  MailFileEntry bare = Entry("averyverylongname", "", 5, 0, 1);
  // Host names are UTF-8; the box shows code page 437, a character a column.
  MailFileEntry accented = Entry("Gr\xC3\xBC\xC3\x9F" "e", "MSG", 7, 10, 1);
  // Each two-byte UTF-8 sequence becomes one code page byte, so the cut counts it as one of the 7
  // kept characters.
  MailFileEntry long_accented = Entry("\xC3\x9C" "berweisungen", "MSG", 7, 10, 1);
  const Case cases[] = {
      {"13:05 is 1:05 p", afternoon, " ALICE.MSG       4711    Dec 02,2026     1:05p     A ", " ALICE.MSG    "},
      {"12:30 is 12:30 p", noon, " NOTES.MSG         12    Dec 12,2026    12:30p  R  A ", " NOTES.MSG    "},
      {"9:07 is 9:07 a; a long name is cut with a mark", morning,
       " archive~.MSG       0    Jan 31,1999     9:07a     A ", " archive~.MSG "},
      {"no extension", bare, " averyverylo~       5    Dec 12,2026     0:00a     A ", " averyverylo~ "},
      {"a UTF-8 name in the code page", accented, " Gr\x81\xE1" "e.MSG          7    Dec 12,2026    10:00a     A ",
       " Gr\x81\xE1" "e.MSG    "},
      {"a long UTF-8 name cut by characters", long_accented,
       " \x9A" "berwei~.MSG       7    Dec 12,2026    10:00a     A ", " \x9A" "berwei~.MSG "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LongLine(c.entry), c.long_line);
    // Every case must keep the 53-column width, whatever its name, hour or attributes.
    EXPECT_EQ(LongLine(c.entry).size(), 53u);
    EXPECT_EQ(ShortCell(c.entry), c.short_cell);
  }
  // The cut affects only the shown text; the entry still holds the whole name.
  EXPECT_EQ(morning.FileName(), "archive2023.MSG") << "the entry keeps the whole name";
}

}  // namespace
}  // namespace pelk::mail
