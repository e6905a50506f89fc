// broadcast's reading of MAILER.CFG: the mailer's own file, the prefix rule
// line by line, the start values and a missing file.

#include "broadcast/broadcast_settings.h"

#include <gtest/gtest.h>

#include "platform/dos/test_temp_tree.h"

namespace pelk::broadcast {
namespace {

// The file the mailer writes, read the way broadcast reads it: the
// sender stays the login, every other key is taken from its labelled
// line, and the mailer's "No  (Displayed in Black&White)" is not "N".
TEST(BroadcastSettings, ReadsTheFileTheMailerWrites) {
  config::Configuration written;
  written.user = "MALLORY";
  written.host = "acme.com";
  written.realname = "Alice Able";
  written.edit = "\\PELK\\dr";
  written.comment = "Sent   from  the lab";
  written.signature = "sig.txt";
  written.color = "N";
  written.timezone = "EST 5 EDT";
  BroadcastSettings settings = StartingSettings("ALICE", true);
  for (const std::string& line : config::ConfigurationFileLines(written, "Tuesday September 1, 2026")) {
    ApplyBroadcastLine(settings, line);
  }
  FinishBroadcastReading(settings);
  EXPECT_EQ(settings.user, "ALICE");
  EXPECT_EQ(settings.host, "acme.com");
  EXPECT_EQ(settings.realname, "Alice Able");
  EXPECT_EQ(settings.edit, "\\PELK\\dr");
  EXPECT_EQ(settings.comment, "Sent   from  the lab");
  EXPECT_EQ(settings.signature, "sig.txt");
  EXPECT_EQ(settings.timezone, "EST 5 EDT");
  EXPECT_EQ(settings.color, "Y");
}

TEST(BroadcastSettings, PrefixRuleAndValues) {
  struct Case {
    const char* line;
    std::string BroadcastSettings::*value;
    const char* want;
  } cases[] = {
      {"Colour: N", &BroadcastSettings::color, "N"},       // COLO is enough
      {"color n", &BroadcastSettings::color, "Y"},         // only an upper-case N
      {"COLOR Nope", &BroadcastSettings::color, "Y"},      // more than the letter
      {"Hostname:  mail.acme.com", &BroadcastSettings::host, "mail.acme.com"},
      {"  Hostname: x", &BroadcastSettings::host, "pelk.invalid"},  // leading blank: inert
      {";Hostname: x", &BroadcastSettings::host, "pelk.invalid"},
      {"Username: MALLORY", &BroadcastSettings::user, "ALICE"},     // never a key
      {"TIMEZONE EST 5 EDT one two three", &BroadcastSettings::timezone, "EST 5 EDT one two"},
      {"editor", &BroadcastSettings::edit, ""},
      {"EDIT  vim  -u NONE ", &BroadcastSettings::edit, "vim  -u NONE "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    BroadcastSettings settings = StartingSettings("ALICE", false);
    ApplyBroadcastLine(settings, c.line);
    FinishBroadcastReading(settings);
    EXPECT_EQ(settings.*c.value, c.want);
  }
}

TEST(BroadcastSettings, StartsEmptyAndTheLastLineOfAKeyWins) {
  BroadcastSettings settings = StartingSettings("ALICE", false);
  EXPECT_EQ(settings.color, "N");
  EXPECT_EQ(settings.host, "pelk.invalid");
  EXPECT_EQ(settings.comment, "");
  EXPECT_EQ(settings.timezone, "");

  dos::TempTree tree;
  tree.Write("mailer.cfg", "Realname: First\r\nRealname: Second One\r\n");
  ASSERT_FALSE(ReadBroadcastConfiguration(settings, (tree / "mailer.cfg").string()));
  EXPECT_EQ(settings.realname, "Second One");
  EXPECT_EQ(settings.color, "N");

  auto missing = ReadBroadcastConfiguration(settings, (tree / "none.cfg").string());
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->code, dos::kFileNotFound);
}

}  // namespace
}  // namespace pelk::broadcast
