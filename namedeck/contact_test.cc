// The contact readers on files as address books and phones export them,
// the mapping into the book's fields, and the vCard round trip.

#include <gtest/gtest.h>

#include <sstream>

#include "namedeck/address_book_file.h"
#include "namedeck/contact.h"
#include "namedeck/contact_commands.h"
#include "namedeck/contact_exchange.h"
#include "namedeck/book_session.h"
#include "namedeck/test_deck_rig.h"

namespace pelk::namedeck {
namespace {

// A desktop address book's vCard 3.0: groups, TYPE lists with pref, an
// escaped comma and a street of two lines.
constexpr std::string_view kDesktop30 =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "PRODID:-//Example Corp.//Contacts 13.0//EN\r\n"
    "N:Lee;Ann;;;\r\n"
    "FN:Ann Lee\r\n"
    "NICKNAME:annie\r\n"
    "ORG:Acme Corp;Sales;\r\n"
    "EMAIL;type=INTERNET;type=WORK:ann.lee@acme.example\r\n"
    "EMAIL;type=INTERNET;type=HOME;type=pref:ann@example.com\r\n"
    "TEL;type=CELL;type=VOICE;type=pref:+1 555 0100\r\n"
    "item1.ADR;type=HOME;type=pref:;;12 Elm St\\nApt 4;Springfield;IL;62704;USA\r\n"
    "item1.X-ABADR:us\r\n"
    "NOTE:Met at the conference\\, 2019\r\n"
    "END:VCARD\r\n";

// A web mail export: a UTF-8 name and a NOTE folded over two lines.
constexpr std::string_view kWebMail30 =
    "BEGIN:VCARD\n"
    "VERSION:3.0\n"
    "FN:Jos\xC3\xA9 M\xC3\xBCller\n"
    "N:M\xC3\xBCller;Jos\xC3\xA9;;;\n"
    "EMAIL;TYPE=INTERNET:jose@example.org\n"
    "TEL;TYPE=CELL:+49 30 1234567\n"
    "ADR;TYPE=HOME:;;Hauptstra\xC3\x9F" "e 5;Berlin;;10115;Germany\n"
    "NOTE:Folded because this note is longer than seventy-five octets in t\n"
    " otal\n"
    "END:VCARD\n";

// A phone's export: quoted-printable with a soft line break, no FN
// escapes, and a name only in N.
constexpr std::string_view kPhone =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C3=85berg;Lars;;;\r\n"
    "TEL;CELL:+46701234567\r\n"
    "EMAIL;HOME:lars@example.se\r\n"
    "NOTE;ENCODING=QUOTED-PRINTABLE:first part=\r\n"
    ", second part\r\n"
    "END:VCARD\r\n";

// vCard 4.0: PREF=1, a tel: URI, a quoted parameter holding ":" and ";",
// two nicknames.
constexpr std::string_view kVersion40 =
    "BEGIN:VCARD\r\n"
    "VERSION:4.0\r\n"
    "FN:Dr. Gus Grissom\r\n"
    "NICKNAME:gus,virgil\r\n"
    "EMAIL:g@home.example\r\n"
    "EMAIL;PREF=1:gus@nasa.example\r\n"
    "TEL;VALUE=uri;TYPE=\"voice,cell\":tel:+1-555-555-0199\r\n"
    "ADR;LABEL=\"Office: 1 Space Rd; Houston\":;;1 Space Rd;Houston;TX;77058;\r\n"
    "END:VCARD\r\n";

// Each export must read as exactly one contact equal to `want`. The desktop card's pref EMAIL wins
// over the first one, which counts in other_emails. Its ORG components are joined with ", ", and
// locality, region and code share one line while the country gets its own.
TEST(ReadVCards, ExportsOfCommonAddressBooks) {
  struct Case {
    const char* what;
    std::string_view file;
    Contact want;
  } cases[] = {
      {"desktop 3.0", kDesktop30,
       {"annie", "Ann Lee", "ann@example.com", 1, "+1 555 0100", "Acme Corp, Sales",
        {"12 Elm St", "Apt 4", "Springfield IL 62704", "USA"}, "Met at the conference, 2019"}},
      {"web mail 3.0", kWebMail30,
       {"", "Jos\xC3\xA9 M\xC3\xBCller", "jose@example.org", 0, "+49 30 1234567", "",
        {"Hauptstra\xC3\x9F" "e 5", "Berlin 10115", "Germany"},
        "Folded because this note is longer than seventy-five octets in total"}},
      {"phone quoted-printable", kPhone,
       {"", "Lars \xC3\x85" "berg", "lars@example.se", 0, "+46701234567", "", {},
        "first part, second part"}},
      {"4.0", kVersion40,
       {"gus", "Dr. Gus Grissom", "gus@nasa.example", 1, "+1-555-555-0199", "",
        {"1 Space Rd", "Houston TX 77058"}, ""}},
  };
  // The web mail card uses LF only and joins its fold as "t" + "otal". The phone card's name comes
  // from N, given name first, and its soft break joins the note. The 4.0 card takes the PREF=1
  // mailbox, the first nickname and the number without "tel:", and ignores the quoted ":" and ";"
  // in LABEL.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Contact> cards = ReadVCards(c.file);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0], c.want);
  }
  // Cards back to back in one text, with mixed LF and CR LF endings, are read as three.
  const std::string all = std::string(kDesktop30) + std::string(kWebMail30) + std::string(kVersion40);
  EXPECT_EQ(ReadVCards(all).size(), 3u);
}

TEST(ReadContacts, AbookAndAliasFiles) {
  const std::string abook =
      "# abook addressbook file\n\n[format]\nprogram=abook\nversion=0.6.1\n\n"
      "[0]\nname=Ann Lee\nemail=ann@example.com,ann.lee@acme.example\nnick=annie\n"
      "phone=555-0100\naddress=12 Elm St\ncity=Springfield\nstate=IL\nzip=62704\n"
      "country=USA\nnotes=friend\n\n[1]\nname=Bob Stone\nemail=bob@example.com\nmobile=555-0199\n";
  // The [format] section gives no contact; [0] and [1] do.
  std::vector<Contact> a = ReadAbook(abook);
  ASSERT_EQ(a.size(), 2u);
  // The second mailbox in email= counts as other_emails 1; city, state and zip share one line.
  EXPECT_EQ(a[0], (Contact{"annie", "Ann Lee", "ann@example.com", 1, "555-0100", "",
                           {"12 Elm St", "Springfield IL 62704", "USA"}, "friend"}));
  // [1] has only mobile=, so the phone comes from it.
  EXPECT_EQ(a[1].phone, "555-0199");

  const std::string aliases =
      "# my aliases\n"
      "alias annie Ann Lee <ann@example.com>\n"
      "alias bob \"Stone, Bob\" <bob@example.com>\n"
      "alias -group work cy cy@example.com (Cy Young)\n"
      "alias team ann@example.com, bob@example.com  # both of them\n"
      "alias plain dave@example.com\n";
  // The comment line gives no contact, so five alias lines give five contacts.
  std::vector<Contact> m = ReadAliases(aliases);
  ASSERT_EQ(m.size(), 5u);
  struct Want {
    const char* nick;
    const char* name;
    const char* email;
    int others;
  } want[] = {{"annie", "Ann Lee", "ann@example.com", 0},
              {"bob", "Stone, Bob", "bob@example.com", 0},
              {"cy", "Cy Young", "cy@example.com", 0},
              {"team", "", "ann@example.com", 1},
              {"plain", "", "dave@example.com", 0}};
  // A quoted name keeps its comma, "-group work" is skipped before the key, team's two addresses
  // count one other, and its trailing "# both of them" is dropped.
  for (std::size_t i = 0; i < m.size(); ++i) {
    SCOPED_TRACE(want[i].nick);
    EXPECT_EQ(m[i].nickname, want[i].nick);
    EXPECT_EQ(m[i].full_name, want[i].name);
    EXPECT_EQ(m[i].email, want[i].email);
    EXPECT_EQ(m[i].other_emails, want[i].others);
  }
}

TEST(DetectContactFormat, ByContent) {
  EXPECT_EQ(DetectContactFormat(kPhone), ContactFormat::kVCard);
  EXPECT_EQ(DetectContactFormat("begin:vcard\nend:vcard\n"), ContactFormat::kVCard);
  EXPECT_EQ(DetectContactFormat("# x\nalias a b@c\n"), ContactFormat::kAlias);
  EXPECT_EQ(DetectContactFormat("[format]\nprogram=abook\n"), ContactFormat::kAbook);
  EXPECT_EQ(DetectContactFormat("[0]\nname=A\n"), ContactFormat::kAbook);
  // A header of comma-separated values matches no reader.
  EXPECT_EQ(DetectContactFormat("name,email\nAnn,ann@x\n"), ContactFormat::kUnknown);
}

TEST(EntryFor, CodePage437AndCountsOfWhatWasCut) {
  Contact c;
  c.nickname = "averylongnickname";
  c.full_name = "Jos\xC3\xA9 M\xC3\xBCller \xE2\x98\x83";  // a snowman has no code page form
  c.email = "jose@example.org";
  c.other_emails = 2;
  c.organisation = "Org";
  c.address_lines = {"l1", "l2", "l3", "l4", ""};
  int cut = 0;
  // The 17-character nickname is cut to 10 (one cut); é and ü become 0x82 and 0x81 and the snowman
  // "?". The organisation takes address[0], so address[3] holds l3; l4 is one cut while the final
  // empty line is not. The two other mailboxes add two.
  AddressEntry e = EntryFor(c, cut);
  EXPECT_EQ(e.nickname.str(), "averylongn");
  EXPECT_EQ(e.real_name.str(), "Jos\x82 M\x81ller ?");
  EXPECT_EQ(e.address[0].str(), "Org");
  EXPECT_EQ(e.address[3].str(), "l3");
  EXPECT_EQ(cut, 1 + 1 + 2);  // the nickname, address line l4, two more mailboxes
}

TEST(ImportContacts, SkipsDuplicateMailboxesAndStopsWhenFull) {
  AddressBook book;  // the sample entry, sample@example.com
  std::vector<Contact> contacts = {
      {"a", "A", "SAMPLE@example.com "}, {"b", "B", "b@x"}, {"b2", "B again", "B@X"},
      {"n", "No mailbox", ""}, {"n2", "No mailbox either", ""}};
  ImportReport report = ImportContacts(book, contacts);
  EXPECT_EQ(report.taken, 3);
  EXPECT_EQ(report.duplicates, 2);
  // The sample stays as entry 1, so "b" is entry 2 and the count is 1 + 3.
  EXPECT_EQ(book.count(), 4);
  EXPECT_EQ(book.entry(2).nickname.str(), "b");

  std::vector<Contact> many;
  for (int i = 0; i < 120; ++i) many.push_back({"p", "P", "p" + std::to_string(i) + "@x"});
  // 120 new mailboxes are more than the free places, so the import stops with the book exactly at
  // capacity.
  report = ImportContacts(book, many);
  EXPECT_TRUE(report.full);
  EXPECT_EQ(report.taken, kBookCapacity - 4);
  EXPECT_EQ(book.count(), kBookCapacity);
}

TEST(WriteVCards, RoundTripsEveryField) {
  AddressBook book;
  book.Replace({});
  // Entry a carries everything that needs escaping or folding: a comma in the nickname, ";" in the
  // name, inner empty address lines with a backslash and a comma, and a 132-octet mailbox.
  AddressEntry a;
  a.nickname = "ann,lee";
  a.real_name = "Ann \x84 Lee; Jr.";  // a with diaeresis
  a.phone = "+1 555 0100";
  a.address = {"", "2nd line; with \\ and ,", "", "4th"};
  a.mailbox = std::string(120, 'm') + "@example.com";
  a.comments = std::string(50, 'c');
  AddressEntry b;
  b.real_name = "Bob";
  b.mailbox = "bob@x";
  // An entry with every field empty must still come back as a card.
  AddressEntry empty;
  for (const AddressEntry& e : {a, b, empty}) {
    ASSERT_TRUE(book.AddBlank());
    book.Current() = e;
  }
  const std::string text = WriteVCards(book);
  // TextLines drops the CR LF, so each physical line, continuation space included, must be at most
  // 75 octets.
  for (std::string_view line : TextLines(text)) EXPECT_LE(line.size(), 75u) << line;
  EXPECT_NE(text.find("\r\n "), std::string::npos);  // the long mailbox was folded
  // Outside ADR a ";" is written unescaped, and 0x84 leaves as UTF-8 C3 A4.
  EXPECT_NE(text.find("FN:Ann \xC3\xA4 Lee; Jr.\r\n"), std::string::npos);

  std::vector<Contact> cards = ReadVCards(text);
  ASSERT_EQ(cards.size(), 3u);
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    int cut = 0;
    // Read back and mapped again, each card must give the stored entry without any cut.
    EXPECT_EQ(EntryFor(cards[n - 1], cut), book.entry(n));
    EXPECT_EQ(cut, 0);
  }
}

// The commands on a book in a folder, as `namedeck --import/--export` run.
class ContactCommandTest : public ::testing::Test {
 protected:
  // Each run clears both streams first, so checks see only that run's messages.
  int Run(Action action, const std::string& file) {
    NamedeckOptions options;
    options.action = action;
    options.file = file;
    out_.str("");
    err_.str("");
    const std::string book = Book();
    // Only NAMEDECK is answered, with the book path in the temporary folder; the mail identifier
    // always gives "0".
    auto env = [book](std::string_view name) {
      return name == "NAMEDECK" ? std::optional<std::string>(book) : std::nullopt;
    };
    return RunContactCommand(options, env, [] { return std::string("0"); }, out_, err_);
  }
  std::string Book() const { return (folder_.path() / "namedeck.dat").string(); }
  std::string File(const std::string& name) const { return (folder_.path() / name).string(); }

  testing::TempFolder folder_;
  std::ostringstream out_, err_;
};

TEST_F(ContactCommandTest, ImportThenExportThenImportAgain) {
  const std::string three = std::string(kDesktop30) + std::string(kWebMail30) + std::string(kVersion40);
  folder_.Write("in.vcf", three);
  ASSERT_EQ(Run(Action::kImport, File("in.vcf")), 0) << err_.str();
  // Among the four cuts are the desktop card's second mailbox and fifth address line, and the 4.0
  // card's second mailbox.
  EXPECT_EQ(out_.str(), "namedeck: 3 of 3 contacts imported into " + Book() +
                            "; 4 values cut to fit\n");
  AddressBook first;
  ASSERT_TRUE(Load(first, Book()).ok());
  ASSERT_EQ(first.count(), 3);  // no sample entry in a new book
  // The accented name comes back in code page 437: é is 0x82, ü is 0x81.
  EXPECT_EQ(first.entry(2).real_name.str(), "Jos\x82 M\x81ller");

  // Importing the same file again finds all three mailboxes and still exits 0.
  ASSERT_EQ(Run(Action::kImport, File("in.vcf")), 0);
  EXPECT_NE(out_.str().find("0 of 3 contacts imported"), std::string::npos);
  EXPECT_NE(out_.str().find("3 duplicates skipped"), std::string::npos);

  ASSERT_EQ(Run(Action::kExport, File("out.vcf")), 0) << err_.str();
  EXPECT_EQ(out_.str(), "namedeck: 3 entries exported to " + File("out.vcf") + "\n");
  // Moving the book away makes the next import start a new book from the exported file, which must
  // give the first book's entries exactly.
  std::filesystem::rename(Book(), File("first.dat"));
  ASSERT_EQ(Run(Action::kImport, File("out.vcf")), 0) << err_.str();
  AddressBook again;
  ASSERT_TRUE(Load(again, Book()).ok());
  ASSERT_EQ(again.count(), 3);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(again.entry(n), first.entry(n)) << n;
}

// A control character in an imported value would end its line in the book,
// or (Ctrl-Z) the whole book, when it is read again: every entry after it
// would be lost at the next save.
TEST_F(ContactCommandTest, ControlCharactersInContactsNeverReachTheBook) {
  // Quoted-printable decodes to 0x1A, 0x00, LF, CR and BEL inside values; each must become a blank
  // or a break between address lines, and the card after them must still be read.
  folder_.Write("in.vcf",
                "BEGIN:VCARD\r\nVERSION:2.1\r\n"
                "FN;ENCODING=QUOTED-PRINTABLE:Bad=1AName\r\n"
                "NICKNAME;ENCODING=QUOTED-PRINTABLE:b=00d\r\n"
                "EMAIL:bad@x.org\r\n"
                "ADR;ENCODING=QUOTED-PRINTABLE:;;street=0Aone=0Dtwo;;;;\r\n"
                "NOTE;ENCODING=QUOTED-PRINTABLE:bell=07here\r\n"
                "END:VCARD\r\n"
                "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:After\r\nEMAIL:after@x.org\r\nEND:VCARD\r\n");
  ASSERT_EQ(Run(Action::kImport, File("in.vcf")), 0) << err_.str();
  AddressBook book;
  ASSERT_TRUE(Load(book, Book()).ok());
  ASSERT_EQ(book.count(), 2);
  EXPECT_EQ(book.entry(1).real_name.str(), "Bad Name");
  EXPECT_EQ(book.entry(1).nickname.str(), "b d");
  EXPECT_EQ(book.entry(1).address[0].str(), "street");
  EXPECT_EQ(book.entry(1).address[1].str(), "one two");
  EXPECT_EQ(book.entry(1).comments.str(), "bell here");
  EXPECT_EQ(book.entry(2).mailbox.str(), "after@x.org");
  // No byte of the saved book below 0x20 other than CR and LF.
  const std::string bytes = folder_.Read("namedeck.dat");
  for (char ch : bytes) {
    if (ch != '\r' && ch != '\n') {
      EXPECT_GE(static_cast<unsigned char>(ch), 0x20u);
    }
  }
}

TEST_F(ContactCommandTest, ProblemsAreToldAndLeaveTheBookAlone) {
  folder_.Write("list.csv", "name,email\nAnn,ann@x\n");
  // Unknown content, a missing file and an export with no book each return 1.
  EXPECT_EQ(Run(Action::kImport, File("list.csv")), 1);
  EXPECT_EQ(err_.str(), "namedeck: " + File("list.csv") + " is not a vCard, abook or alias file\n");
  EXPECT_EQ(Run(Action::kImport, File("missing.vcf")), 1);
  EXPECT_EQ(Run(Action::kExport, File("out.vcf")), 1);
  EXPECT_EQ(err_.str(), "namedeck: there is no book at " + Book() + "\n");

  folder_.Write("in.vcf", std::string(kPhone));
  // A book file is then made and held open by another session, so the import must report it in use
  // and leave its bytes as they were.
  folder_.Write("namedeck.dat", "v3\r\n");
  BookSession open_elsewhere(Book());
  AddressBook held;
  ASSERT_TRUE(open_elsewhere.Open(held).ok());
  EXPECT_EQ(Run(Action::kImport, File("in.vcf")), 1);
  EXPECT_EQ(err_.str(), "namedeck: the book " + Book() + " is open in NameDeck; quit it first\n");
  EXPECT_EQ(folder_.Read("namedeck.dat"), "v3\r\n");
}

// Exporting onto the book, by whatever name, would put vCard text in its
// place; a link at the target is replaced, never written through.
TEST_F(ContactCommandTest, TheBookIsNeverExportedOntoAndLinksAreNotWrittenThrough) {
  folder_.Write("in.vcf", std::string(kPhone));
  ASSERT_EQ(Run(Action::kImport, File("in.vcf")), 0) << err_.str();
  const std::string before = folder_.Read("namedeck.dat");
  std::filesystem::create_hard_link(Book(), File("hard.dat"));
  std::filesystem::create_symlink(Book(), File("soft.dat"));
  // The book by its own path, through sub/.. (the folder is made so the path resolves), by a hard
  // link and by a symbolic link: each is refused and the book keeps its bytes.
  for (const std::string& target : {Book(), File("sub/../namedeck.dat"), File("hard.dat"), File("soft.dat")}) {
    SCOPED_TRACE(target);
    std::filesystem::create_directories(File("sub"));
    EXPECT_EQ(Run(Action::kExport, target), 1);
    EXPECT_EQ(err_.str(), "namedeck: " + target + " is the address book itself; export to another file\n");
    EXPECT_EQ(folder_.Read("namedeck.dat"), before);
  }
  folder_.Write("mine.txt", "keep me\n");
  // out.vcf is a symbolic link to mine.txt; the export replaces the link, so mine.txt keeps its
  // text and out.vcf holds the cards.
  std::filesystem::create_symlink(File("mine.txt"), File("out.vcf"));
  ASSERT_EQ(Run(Action::kExport, File("out.vcf")), 0) << err_.str();
  EXPECT_EQ(folder_.Read("mine.txt"), "keep me\n");
  EXPECT_NE(folder_.Read("out.vcf").find("BEGIN:VCARD"), std::string::npos);
}

TEST_F(ContactCommandTest, AReadOnlyBookIsNotImportedInto) {
  folder_.Write("in.vcf", std::string(kPhone));
  folder_.Write("namedeck.dat", "v3\r\n");
  // With only owner read permission the import meets a read-only book; it prints nothing to out
  // and leaves the file unchanged.
  std::filesystem::permissions(Book(), std::filesystem::perms::owner_read);
  EXPECT_EQ(Run(Action::kImport, File("in.vcf")), 1);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(), "namedeck: the book " + Book() + " is read-only; nothing was imported\n");
  EXPECT_EQ(folder_.Read("namedeck.dat"), "v3\r\n");
}

}  // namespace
}  // namespace pelk::namedeck
