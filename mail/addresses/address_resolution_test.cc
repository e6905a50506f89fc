/*
 * Tests the nickname, alias and To: logic through table cases over one shared address book and
 * bindery lookup. It then runs the three file stages end to end in a temporary directory, checking
 * that each stage deletes its input and that the compose file holds exact bytes. A last test
 * checks which host the stage files get when gateway fields are set.
 */
#include "mail/addresses/address_resolution.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "namedeck/address_book_file.h"

namespace pelk::mail {
namespace {

using namedeck::AddressEntry;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

AddressEntry Entry(const std::string& name, const std::string& nickname,
                   const std::string& mailbox) {
  AddressEntry e;
  e.real_name = name;
  e.nickname = nickname;
  e.mailbox = mailbox;
  return e;
}

// Two entries share "team", "bob smith" exercises the first-word match, one entry has no real
// name, and "carl" is a mailbox without a host.
const std::vector<AddressEntry> kBook{
    Entry("Team Lead", "team", "lead@far.org"),
    Entry("Team Deputy", "team", "deputy@far.org, backup@far.org"),
    Entry("Bob Jones", "bob smith", "bob@far.org"),
    Entry("", "anon", "anon@far.org"),
    Entry("Carl", "carl", "carl"),
};

// Known logins come back in upper and in lower case so ProperCase is seen to normalise both; any
// other login has no name.
std::string Bindery(std::string_view login) {
  if (login == "JSMITH") return "JOHN SMITH";
  if (login == "ANN") return "ann lee";
  return "";
}

TEST(NicknameLines, ExpandsNicknamesFromTheAddressBook) {
  struct Case {
    const char* what;
    const char* destination;
    bool with_book;
    Lines want;
  } cases[] = {
      {"a nickname of two entries gives both mailboxes", "team", true,
       {"lead@far.org", "deputy@far.org  backup@far.org"}},
      {"the first word of a nickname matches, any case", "BOB", true, {"bob@far.org"}},
      {"the start of a nickname does not", "te", true, {"te"}},
      {"unknown words stay", "jsmith  x@y.org", true, {"jsmith", "x@y.org"}},
      {"without an address book every word is a line", "team bob", false, {"team", "bob"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<std::vector<AddressEntry>> book;
    if (c.with_book) book = kBook;
    EXPECT_EQ(NicknameLines(c.destination, book), c.want);
  }
}

TEST(AliasLines, ExpandsSiteAliasesOnce) {
  // Staff is defined twice in different case and its first line has no expansion text. "loop
  // staff" shows that an expansion naming an alias is not expanded again.
  const auto aliases = ParseAliasFile({
      "staff",
      "   ann@pelk.test  ",
      "   jsmith",
      "sales  s1@far.org s2@far.org",
      "Staff extra@far.org",
      "  loop",
      "loop staff",
  });
  EXPECT_EQ(AliasLines({"staff"}, aliases),
            (Lines{"", "ann@pelk.test", "jsmith", "extra@far.org", "loop"}));
  // The sales expansion keeps both addresses on one line, and the unknown "x@y" becomes a line of
  // its own.
  EXPECT_EQ(AliasLines({"SALES x@y"}, aliases), (Lines{"s1@far.org s2@far.org", "x@y"}));
  EXPECT_EQ(AliasLines({"a b"}, std::nullopt), (Lines{"a b"}));
}

TEST(ToBlockLines, NamesEveryAddress) {
  struct Case {
    const char* what;
    Lines second_list;
    bool with_book;
    Lines want;
  } cases[] = {
      {"three addresses: commas and indentation",
       {"lead@far.org", "", "anon@far.org  bob"},
       true,
       {"To: \"Team Lead\" <lead@far.org>,", "    anon@far.org,",
        "    \"Bob Jones\" <bob@far.org>"}},
      {"a local user gets the bindery's name in proper case", {"jsmith ann ghost"}, true,
       {"To: \"John Smith\" <jsmith@pelk.test>,", "    \"Ann Lee\" <ann@pelk.test>,",
        "    <ghost@pelk.test>"}},
      {"an address on the own host names its login too", {"JSmith@Pelk.Test x@far.org"}, true,
       {"To: \"John Smith\" <JSmith@Pelk.Test>,", "    x@far.org"}},
      {"a book mailbox without a host gets one", {"carl"}, true,
       {"To: \"Carl\" <carl@pelk.test>"}},
      {"without an address book no names", {"jsmith lead@far.org"}, false,
       {"To: <jsmith@pelk.test>,", "    lead@far.org"}},
      {"nothing at all", {""}, true, {"To: "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<std::vector<AddressEntry>> book;
    if (c.with_book) book = kBook;
    EXPECT_EQ(ToBlockLines(c.second_list, book, "pelk.test", Bindery), c.want);
  }
}

TEST(ProperCase, LowersAllButWordStarts) {
  EXPECT_EQ(ProperCase("JOHN  mcDONALD-smith"), "John  Mcdonald-smith");
}

// The three stages over their files: the address book in the mail
// directory, the site alias file under the mail root.
TEST(AddressStages, RunFromDestinationToComposeFile) {
  std::string pattern = (fs::temp_directory_path() / "pelk-address-XXXXXX").string();
  const fs::path root = ::mkdtemp(pattern.data());
  const fs::path mail_dir = root / "MAIL" / "1A";
  fs::create_directories(mail_dir);
  fs::create_directories(root / "PELK");
  // The alias file has CRLF line ends and defines staff as "ann" and "team".
  std::ofstream(root / "PELK" / "ALIAS", std::ios::binary) << "staff\r\n  ann\r\n  team\r\n";
  namedeck::AddressBook book;
  book.Replace(kBook);
  ASSERT_TRUE(namedeck::Save(book, (mail_dir / "namedeck.dat").string()).ok());

  AddressFiles files{mail_dir.string(), root.string(), "me", "pelk.test"};
  ASSERT_TRUE(ExpandNicknames(files, "staff bob").ok());
  ASSERT_TRUE(ExpandAliases(files).ok());
  EXPECT_FALSE(fs::exists(mail_dir / "me.TO1"));
  {
    // The compose file is closed inside this scope before its bytes are read below.
    auto compose = dos::TextWriter::Create((mail_dir / "me.NEW").string());
    ASSERT_TRUE(compose.ok());
    ASSERT_TRUE(WriteToBlock(files, *compose, Bindery).ok());
    ASSERT_TRUE(compose->Close().ok());
  }
  EXPECT_FALSE(fs::exists(mail_dir / "me.to2"));
  std::ifstream in(mail_dir / "me.NEW", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  // The alias stage is not fed back to the nickname stage: "team" from the
  // alias file is no longer expanded to both team mailboxes, and the To:
  // writer names it by its first entry.
  EXPECT_EQ(bytes.str(),
            "To: \"Ann Lee\" <ann@pelk.test>,\r\n"
            "    \"Team Lead\" <lead@far.org>,\r\n"
            "    \"Bob Jones\" <bob@far.org>\r\n");
  fs::remove_all(root);
}

// With gateway fields set, the stage files still carry the user's own host.
TEST(AddressFilesFrom, KeepsTheUsersOwnHostUnderTheGateway) {
  config::Configuration config;
  config.host = "pelk.test";
  config.gw_host = "gate.org";
  config.gw_force = "Y";
  EXPECT_EQ(AddressFilesFrom(config).host, "pelk.test");
}

}  // namespace
}  // namespace pelk::mail
