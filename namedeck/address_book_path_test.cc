/*
 * Tests the path choices against fixed inputs: the order of preference for the book, when an own
 * book exists, and where MAILER.CFG is looked for.
 */
#include "namedeck/address_book_path.h"

#include <gtest/gtest.h>

namespace pelk::namedeck {
namespace {

TEST(AddressBookPath, NetworkModeThenEnvironmentThenOwnBookThenDefault) {
  const std::optional<std::string> own = "Z:\\mail\\2B\\namedeck.dat";
  struct Case {
    bool network;
    std::optional<std::string> env;
    std::optional<std::string> own_book;
    const char* want;
  } cases[] = {
      {true, "C:\\x\\book.dat", own, "/srv/pelk\\mail\\1A\\namedeck.dat"},
      {false, "C:\\x\\book.dat", own, "C:\\x\\book.dat"},
      {false, "", own, "Z:\\mail\\2B\\namedeck.dat"},
      {false, "", std::nullopt, "\\spool\\namedeck.dat"},
      {false, std::nullopt, std::nullopt, "\\spool\\namedeck.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    // Mail root and object ID stay fixed, so only the first case, in network mode, can yield the
    // mail-directory path, and it does so even with NAMEDECK and an own book present.
    EXPECT_EQ(AddressBookPath(c.network, c.env, "/srv/pelk", "1A", c.own_book), c.want);
  }
}

TEST(AddressBookPath, OwnBookNeedsALogin) {
  EXPECT_EQ(OwnBookPath("/srv/pelk", "1A"), "/srv/pelk\\mail\\1A\\namedeck.dat");
  // An empty volume root falls back to "Z:".
  EXPECT_EQ(OwnBookPath("", "1A"), "Z:\\mail\\1A\\namedeck.dat");
  EXPECT_EQ(OwnBookPath("/srv/pelk", "0"), std::nullopt);
}

TEST(AddressBookPath, ConfigurationLiesBesideTheBook) {
  const std::string long_root = "/home/jsmith/.local/share/pelk\\mail\\1A\\namedeck.dat";
  EXPECT_EQ(ConfigPathBeside(long_root), "/home/jsmith/.local/share/pelk\\mail\\1A\\MAILER.CFG");
  EXPECT_EQ(ConfigPathBeside("\\spool\\namedeck.dat"), "\\spool\\MAILER.CFG");
  EXPECT_EQ(ConfigPathBeside("/home/ann/book.dat"), "/home/ann/MAILER.CFG");
  // A drive colon counts as a separator, so a drive-relative book keeps its drive.
  EXPECT_EQ(ConfigPathBeside("C:book.dat"), "C:MAILER.CFG");
  EXPECT_EQ(ConfigPathBeside("namedeck.dat"), "MAILER.CFG");
}

}  // namespace
}  // namespace pelk::namedeck
