// The user list file: its description, the addressees trimmed, blank lines
// left out, whatever the line ends.

#include "broadcast/user_list.h"

#include <gtest/gtest.h>

#include "platform/dos/test_temp_tree.h"

namespace pelk::broadcast {
namespace {

// The cases cover a description kept with its blanks, empty and tab-only lines dropped, LF endings
// with no end on the last line, and a 300-character line cut to 255 by the reader.
TEST(UserList, DescriptionThenTrimmedAddresseesWithoutBlankLines) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string description;
    std::vector<std::string> addressees;
  } cases[] = {
      {"DOS lines, blanks and tabs",
       "  Third floor  \r\nbob\r\n\r\n   \r\n\t\r\n  carol \r\nann@relay@far.org\r\n",
       "  Third floor  ",
       {"bob", "carol", "ann@relay@far.org"}},
      {"Linux lines, no end on the last", "Staff\nbob smith\n\tdan", "Staff", {"bob smith", "dan"}},
      {"description only", "Nobody yet\r\n", "Nobody yet", {}},
      {"empty file", "", "", {}},
      {"a line past 255 characters", "d\n" + std::string(300, 'x') + "\n", "d",
       {std::string(255, 'x')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh tree per case, so every list is read from its own file.
    dos::TempTree tree;
    const auto path = tree.Write("STAFF.LST", c.bytes);
    dos::Result<UserList> list = ReadUserList(path.string());
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(list->description, c.description);
    EXPECT_EQ(list->addressees, c.addressees);
  }
}

// A missing list is an error carrying kFileNotFound, not an empty list.
TEST(UserList, MissingFileIsAnError) {
  dos::TempTree tree;
  EXPECT_EQ(ReadUserList((tree / "none.lst").string()).error(), dos::kFileNotFound);
}

}  // namespace
}  // namespace pelk::broadcast
