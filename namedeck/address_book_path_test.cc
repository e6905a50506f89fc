#include "namedeck/address_book_path.h"

#include <gtest/gtest.h>

namespace pelk::namedeck {
namespace {

TEST(AddressBookPath, NetworkModeThenEnvironmentThenDefault) {
  struct Case {
    bool network;
    std::optional<std::string> env;
    const char* want;
  } cases[] = {
      {true, "C:\\x\\book.dat", "/srv/pelk\\mail\\1A\\namedeck.dat"},
      {false, "C:\\x\\book.dat", "C:\\x\\book.dat"},
      {false, "", "\\spool\\namedeck.dat"},
      {false, std::nullopt, "\\spool\\namedeck.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(AddressBookPath(c.network, c.env, "/srv/pelk", "1A"), c.want);
  }
}

}  // namespace
}  // namespace pelk::namedeck
