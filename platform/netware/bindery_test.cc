/*
 * Tests ParseBindery on good and damaged lines, FormatBindery by reading its output back, the
 * login and full name rules at their edge lengths and characters, and the code page 437
 * conversion. Each damaged case sits between two good lines, so a test sees both the reported line
 * number and that parsing goes on after it.
 */
#include "platform/netware/bindery.h"

#include <gtest/gtest.h>

#include "platform/netware/text_codec.h"

namespace pelk::netware::emu {
namespace {

TEST(BinderyTest, ReadsUsersWithAndWithoutFullName) {
  // The text mixes CRLF and LF endings, a comment, a blank line and a lower-case login. All must
  // be accepted, and the name is stored upper-cased.
  Bindery bindery = ParseBindery(
      "# heading\r\n"
      "\n"
      "jsmith\t0A00001F\t1\tJohn Smith\r\n"
      "NOPROP\t20\t1\n"
      "EMPTY\t21\t1\t\n");
  ASSERT_TRUE(bindery.damaged.empty());
  ASSERT_EQ(bindery.users.size(), 3u);
  // The object ID text is read as hexadecimal, and a leading zero is accepted on input.
  EXPECT_EQ(bindery.users[0], (BinderyUser{"JSMITH", 0x0A00001F, 1, "John Smith"}));
  EXPECT_EQ(bindery.users[1], (BinderyUser{"NOPROP", 0x20, 1, std::nullopt}));
  // A trailing tab with nothing after it still makes four fields, so the property exists with an
  // empty value instead of being absent.
  EXPECT_EQ(bindery.users[2].full_name, "");  // a property with an empty value
  // Find matches whatever the case and returns a pointer into users, so the test compares
  // addresses.
  EXPECT_EQ(bindery.Find("JSmith"), &bindery.users[0]);
  EXPECT_EQ(bindery.FindObject(0x20), &bindery.users[1]);
  EXPECT_EQ(bindery.Find("NOBODY"), nullptr);
}

TEST(BinderyTest, FormatReadsBackTheSameUsers) {
  std::vector<BinderyUser> users = {{"JSMITH", 0x0A00001F, 1, "Jos\xC3\xA9 Smith"},
                                    {"B.O_B-2", 1, 1, std::nullopt}};
  std::string text = FormatBindery(users);
  // The formatted line carries the object ID padded to eight hex digits, and the check pins that
  // exact line.
  EXPECT_NE(text.find("JSMITH\t0A00001F\t1\tJos\xC3\xA9 Smith\n"), std::string::npos);
  Bindery bindery = ParseBindery(text);
  EXPECT_TRUE(bindery.damaged.empty());
  // Comparing the whole vector also checks order, and that a user without a full name comes back
  // as nullopt.
  EXPECT_EQ(bindery.users, users);
}

TEST(BinderyTest, DamagedLinesAreReportedWithTheirNumbersAndSkipped) {
  // The last two cases rely on the first line, FIRST with ID 1. "0001" counts as a repeat because
  // IDs are compared as numbers, not as text.
  struct Case {
    const char* line;
    const char* reason;
  } cases[] = {
      {"ONLY\t1", "expected 3 or 4 tab-separated fields, found 2"},
      {"A\t1\t1\tname\textra", "expected 3 or 4 tab-separated fields, found 5"},
      {"BAD/NAME\t1\t1", "the login name must not contain path separators"},
      {"\t1\t1", "the login name is empty"},
      {"BOB\tXYZ\t1", "object ID \"XYZ\" is not 1 to 8 hex digits (not 0)"},
      {"BOB\t0\t1", "object ID \"0\" is not 1 to 8 hex digits (not 0)"},
      {"BOB\t123456789\t1", "object ID \"123456789\" is not 1 to 8 hex digits (not 0)"},
      {"BOB\t1\tuser", "object type \"user\" is not a number 0-65535"},
      {"BOB\t1\t1\tbad\x01name", "the full name must not contain control characters"},
      {"FIRST\t2\t1", "login name FIRST is already on an earlier line"},
      {"OTHER\t0001\t1", "object ID 1 is already on an earlier line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Bindery bindery = ParseBindery(std::string("FIRST\t1\t1\n# note\n") + c.line + "\nLAST\t3\t1\n");
    ASSERT_EQ(bindery.damaged.size(), 1u);
    EXPECT_EQ(bindery.damaged[0], (DamagedLine{3, c.reason}));
    // Both neighbours survive, which shows that a damaged line is skipped and does not stop the
    // parse.
    ASSERT_EQ(bindery.users.size(), 2u);
    EXPECT_EQ(bindery.users[1].login_name, "LAST");
  }
}

TEST(BinderyTest, LoginNameRules) {
  struct Case {
    std::string name;
    const char* problem;
  } cases[] = {
      {"JSMITH", ""},
      {"j.smith-2_x", ""},
      {std::string(47, 'A'), ""},
      {"", "the login name is empty"},
      {std::string(48, 'A'), "the login name is longer than 47 characters"},
      {"JOHN SMITH", "the login name must not contain blanks"},
      {"A\\B", "the login name must not contain path separators"},
      {"..", "the login name must start with a letter or digit"},
      {"-x", "the login name must start with a letter or digit"},
      {"A*", "the login name may hold only letters, digits, - _ and ."},
      {"J\xC3\xB6RG", "the login name may hold only letters, digits, - _ and ."},
  };
  // At the edges, 47 characters pass and 48 fail. Names of dots fail on their first character
  // before the character-set check, and non-ASCII bytes fail the character-set check.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoginNameProblem(c.name), c.problem);
  }
}

TEST(BinderyTest, FullNameRules) {
  EXPECT_EQ(FullNameProblem("Ana Mar\xC3\xAD" "a O'Neil (Sales)"), "");
  EXPECT_EQ(FullNameProblem(std::string(127, 'x')), "");
  // 127 characters pass and 128 fail, so the limit is inclusive.
  EXPECT_EQ(FullNameProblem(std::string(128, 'x')), "the full name is longer than 127 characters");
  EXPECT_EQ(FullNameProblem("tab\there"), "the full name must not contain control characters");
  EXPECT_EQ(FullNameProblem("bad \xFF byte"), "the full name is not valid UTF-8");
}

TEST(TextCodecTest, Utf8BecomesCodePage437) {
  EXPECT_EQ(Utf8ToCp437("Jos\xC3\xA9 \xE2\x94\x80"), "Jos\x82 \xC4");
  EXPECT_EQ(Utf8ToCp437("\xE2\x82\xAC \xFF"), "? ?");  // no euro sign; invalid byte
  EXPECT_EQ(Cp437ToUtf8("Jos\x82"), "Jos\xC3\xA9");
}

}  // namespace
}  // namespace pelk::netware::emu
