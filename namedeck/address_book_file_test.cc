/*
 * Tests the address book file against real files in a fresh temporary folder for each test.
 * Fixtures write namedeck.dat with CR LF ends and run the load and save functions on it. They then
 * check the entries, the file bytes, the line ends and the file mode. The cases cover the three
 * layouts and the conversion prompt, a Save and Load round trip, and entries past the capacity.
 * They also cover a failed save and a symbolic link planted at the file's name.
 */
#include "namedeck/address_book_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace pelk::namedeck {
namespace {

namespace fs = std::filesystem;

class AddressBookFileTest : public ::testing::Test {
 protected:
  AddressBookFileTest() {
    std::string pattern = (fs::temp_directory_path() / "pelk-namedeck-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
  }
  ~AddressBookFileTest() override { fs::remove_all(dir_); }

  std::string Path() const { return (dir_ / "namedeck.dat").string(); }
  void WriteFile(const std::vector<std::string>& lines) const {
    std::ofstream out(dir_ / "namedeck.dat", std::ios::binary);
    // Every line, the last included, ends in CR LF.
    for (const std::string& line : lines) out << line << "\r\n";
  }
  std::string FileBytes() const {
    std::ifstream in(dir_ / "namedeck.dat", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  fs::path dir_;
};

// Builds a fixed-column line in which each text starts at its 1-based column, with spaces filling
// any gap; fields must come in increasing column order. For example, {{1, "Ann"}, {31, "ann"}}
// gives "Ann", then 27 spaces, then "ann".
std::string Columns(std::initializer_list<std::pair<std::size_t, std::string>> fields) {
  std::string line;
  for (const auto& [column, text] : fields) {
    if (line.size() < column - 1) line.resize(column - 1, ' ');
    line += text;
  }
  return line;
}

TEST_F(AddressBookFileTest, LoadsEveryLayout) {
  // A trailing empty line makes one more, empty entry, because lines go in pairs. "V3" is no
  // version line, so as version 1 it becomes the entry's name, with the second line as its missing
  // partner. The version 1 mailbox stops at 50 columns, so "XYZ" is lost.
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    bool prompted;
    std::vector<std::pair<std::string, std::string>> want;  // real name, mailbox
    const char* nickname_of_first;
  } cases[] = {
      {"version line only: one empty entry", {"v3"}, false, {{"", ""}}, ""},
      {"an empty line at the end is one more entry",
       {"v3", Columns({{1, "Ann"}, {31, "ann"}}), "ann@x", ""}, false,
       {{"Ann", "ann@x"}, {"", ""}}, "ann"},
      {"blanks around values go, inner ones stay",
       {"v3", Columns({{1, "  Ann  Lee "}, {31, " al "}}), "  ann@x  "}, false,
       {{"Ann  Lee", "ann@x"}}, "al"},
      {"upper-case V3 is read as version 1",
       {"V3", Columns({{1, "Ann"}, {21, "ann"}, {81, "ann@x"}})}, true,
       {{"V3", ""}}, ""},
      {"version 2 names fill 20 columns",
       {"v2", Columns({{1, "Bartholomew Q Public"}, {21, "bart"}, {213, "555-1234"}}), "b@y"},
       true, {{"Bartholomew Q Public", "b@y"}}, "bart"},
      {"version 1 mailbox from columns 81 to 130",
       {Columns({{1, "Cy"}, {21, "cy"}, {81, std::string(50, 'm') + "XYZ"}}), "addr"}, true,
       {{"Cy", std::string(50, 'm')}}, "cy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(c.lines);
    AddressBook book;
    bool prompted = false;
    // The prompt hook records that it ran and answers true; the prompted column shows that only
    // the older layouts call it.
    auto outcome = Load(book, Path(), {[&] { return prompted = true; }, {}});
    ASSERT_TRUE(outcome.ok());
    EXPECT_TRUE(outcome->found);
    EXPECT_EQ(prompted, c.prompted);
    ASSERT_EQ(book.count(), static_cast<int>(c.want.size()));
    for (int n = 1; n <= book.count(); ++n) {
      EXPECT_EQ(book.entry(n).real_name.str(), c.want[n - 1].first) << n;
      EXPECT_EQ(book.entry(n).mailbox.str(), c.want[n - 1].second) << n;
    }
    EXPECT_EQ(book.entry(1).nickname.str(), c.nickname_of_first);
    // The position stays 1, because Replace keeps the position of the sample entry that was
    // current.
    EXPECT_EQ(book.current(), 1);
  }
}

TEST_F(AddressBookFileTest, Version2PhoneAndVersion1SecondLineLandInPlace) {
  WriteFile({"v2", Columns({{1, "Bart"}, {21, "b"}, {31, "note"}, {81, "1 Main St"},
                            {114, "Springfield"}, {213, "555-1234"}}),
             "b@y"});
  AddressBook book;
  ASSERT_TRUE(Load(book, Path()).ok());
  EXPECT_EQ(book.Current().comments.str(), "note");
  EXPECT_EQ(book.Current().address[0].str(), "1 Main St");
  EXPECT_EQ(book.Current().address[1].str(), "Springfield");
  EXPECT_EQ(book.Current().phone.str(), "555-1234");
  // Saved as version 3, the name takes columns 1-30 and the nickname 31-40.
  ASSERT_TRUE(Save(book, Path()).ok());
  // Offset 4 skips "v3\r\n"; the next 242 characters are the record line.
  const std::string record = FileBytes().substr(4, 242);
  EXPECT_EQ(record.substr(0, 30), "Bart" + std::string(26, ' '));
  EXPECT_EQ(record.substr(30, 10), "b" + std::string(9, ' '));
  // Offset 222 is column 223, where the phone starts; it is padded to 20 characters.
  EXPECT_EQ(record.substr(222), "555-1234" + std::string(12, ' '));

  // A version 1 second line holds four address lines of 33 columns, at columns 1, 34, 67 and 100,
  // with the phone at 133.
  WriteFile({Columns({{1, "Cy"}}), Columns({{1, "a1"}, {34, "a2"}, {67, "a3"}, {100, "a4"},
                                           {133, "555"}})});
  ASSERT_TRUE(Load(book, Path()).ok());
  EXPECT_EQ(book.Current().address[3].str(), "a4");
  EXPECT_EQ(book.Current().phone.str(), "555");
}

TEST_F(AddressBookFileTest, SaveAndLoadGiveTheSameBook) {
  AddressBook book;
  ASSERT_TRUE(book.AddBlank());
  AddressEntry& e = book.Current();
  // Each field is filled to its full width (30, 10, 50, 33 and 20 columns), so the round trip
  // shows that nothing is cut.
  e.real_name = "A Name That Is Exactly Thirty!";
  e.nickname = "tennnnnnnn";
  e.comments = std::string(50, 'c');
  for (int i = 0; i < kAddressLines; ++i) e.address[i] = std::string(33, char('1' + i));
  e.phone = std::string(20, '9');
  e.mailbox = std::string(255, 'm');
  ASSERT_TRUE(Save(book, Path()).ok());
  const std::string bytes = FileBytes();
  EXPECT_EQ(bytes.substr(0, 4), "v3\r\n");
  // 4 bytes for "v3\r\n", two 242-character record lines plus CR LF each, CR LF for each of the
  // two mailbox lines, then the sample's mailbox and the 255-byte one.
  EXPECT_EQ(bytes.size(), 4u + 2 * (242 + 2) + 2 * 2 + SampleEntry().mailbox.size() + 255);

  AddressBook loaded;
  auto outcome = Load(loaded, Path());
  ASSERT_TRUE(outcome.ok());
  ASSERT_EQ(loaded.count(), 2);
  EXPECT_EQ(loaded.entry(1), SampleEntry());
  EXPECT_EQ(loaded.entry(2), e);
}

TEST_F(AddressBookFileTest, MissingFileLeavesTheSampleEntry) {
  AddressBook book;
  bool prompted = false;
  // The prompt must not run when there is no file.
  auto outcome = Load(book, Path(), {[&] { return prompted = true; }, {}});
  ASSERT_TRUE(outcome.ok());
  EXPECT_FALSE(outcome->found);
  EXPECT_FALSE(prompted);
  EXPECT_EQ(book.count(), 1);
  EXPECT_EQ(book.Current(), SampleEntry());
}

// A file of more than 100 entries: the book holds 100, the rest is kept and
// written back, so nothing is lost by loading and saving.
TEST_F(AddressBookFileTest, EntriesBeyondTheCapacityAreKept) {
  std::vector<std::string> lines{"v3"};
  for (int i = 1; i <= 105; ++i) {
    lines.push_back(Columns({{1, "Person " + std::to_string(i)}}));
    lines.push_back("p" + std::to_string(i) + "@x");
  }
  WriteFile(lines);
  AddressBook book;
  auto outcome = Load(book, Path());
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(book.count(), kBookCapacity);
  EXPECT_EQ(outcome->beyond_capacity, 5);
  // The book is full at 100 entries, so AddBlank refuses.
  EXPECT_FALSE(book.AddBlank());
  ASSERT_TRUE(Save(book, Path()).ok());
  // ReadForAddressing reads every pair in the saved file, so 105 entries shows the 5 beyond the
  // capacity were written after the hundred.
  auto reread = ReadForAddressing(Path());
  ASSERT_TRUE(reread.ok());
  ASSERT_EQ(reread->size(), 105u);
  EXPECT_EQ((*reread)[104].mailbox.str(), "p105@x");
}

TEST_F(AddressBookFileTest, EmptyBookSavesTheVersionLineAlone) {
  AddressBook book;
  // Deleting the sample empties the book, so the saved file is the version line with no pair after
  // it.
  book.DeleteCurrent();
  ASSERT_TRUE(Save(book, Path()).ok());
  EXPECT_EQ(FileBytes(), "v3\r\n");
}

TEST_F(AddressBookFileTest, FailedSaveIsReportedAndLeavesNoTemporaryFile) {
  // With a folder at the name the replacement fails; afterwards that folder must still be the only
  // thing in dir_, meaning no temporary file was left.
  fs::create_directory(dir_ / "namedeck.dat");  // the new file cannot take the name
  AddressBook book;
  EXPECT_FALSE(Save(book, Path()).ok());
  EXPECT_TRUE(fs::is_directory(dir_ / "namedeck.dat"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  EXPECT_FALSE(Save(book, (dir_ / "missing" / "namedeck.dat").string()).ok());
}

// A name planted in the book's folder is replaced, never written through,
// and a new book is private to its owner.
TEST_F(AddressBookFileTest, SaveReplacesALinkAndMakesAPrivateFile) {
  { std::ofstream(dir_ / "victim") << "keep"; }
  fs::create_symlink(dir_ / "victim", dir_ / "namedeck.dat");
  AddressBook book;
  ASSERT_TRUE(Save(book, Path()).ok());
  // The link itself was replaced rather than written through, so its target still reads "keep".
  EXPECT_FALSE(fs::is_symlink(dir_ / "namedeck.dat"));
  std::ifstream victim(dir_ / "victim");
  std::string kept;
  victim >> kept;
  EXPECT_EQ(kept, "keep");
  // With the file removed, the second Save creates it anew, and its mode must be owner read and
  // write alone.
  fs::remove(dir_ / "namedeck.dat");
  ASSERT_TRUE(Save(book, Path()).ok());
  EXPECT_EQ(fs::status(dir_ / "namedeck.dat").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// The file's lines end in LF alone, so Load reports kLf, and passing that to Save keeps every CR
// out.
TEST_F(AddressBookFileTest, ABookWrittenWithLfAloneKeepsItsLineEnds) {
  { std::ofstream(dir_ / "namedeck.dat", std::ios::binary) << "v3\n" << Columns({{1, "Ann"}}) << "\nann@x\n"; }
  AddressBook book;
  auto outcome = Load(book, Path());
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome->line_ends, LineEnds::kLf);
  ASSERT_TRUE(Save(book, Path(), outcome->line_ends).ok());
  EXPECT_EQ(FileBytes().substr(0, 3), "v3\n");
  EXPECT_EQ(FileBytes().find('\r'), std::string::npos);
}

TEST_F(AddressBookFileTest, DeclinedConversionLeavesTheBookAlone) {
  // "V3" is version 1 to LayoutOf, so the prompt runs; answering false returns before the
  // converting hook and before Replace.
  WriteFile({"V3", "x"});
  AddressBook book;
  bool converting = false;
  auto outcome = Load(book, Path(), {[] { return false; }, [&] { converting = true; }});
  ASSERT_TRUE(outcome.ok());
  EXPECT_TRUE(outcome->declined);
  EXPECT_FALSE(converting);
  EXPECT_EQ(book.Current(), SampleEntry());
}

}  // namespace
}  // namespace pelk::namedeck
