// Alt-R: the forwarding address in redirect.dat, "@" and HOST added to a
// local name, the file removed when the field is cleared.

#include "mail/launchers/redirect.h"

#include <gtest/gtest.h>

#include "mail/context/command_test_fixture.h"

namespace pelk::mail {
namespace {

class RedirectTest : public testing::ComposeTest {
 protected:
  RedirectTest() {
    // While ReadLine waits for keys, screen rows 9..16 are copied into box_[0..7]. On 25 rows the
    // box top is row 9, so box_[0] is the title row.
    tk_->SetIdle([this] {
      for (int row = 9; row <= 16; ++row) box_[row - 9] = Text(1, row, 80);
    });
  }
  void Edit() {
    CommandContext ctx = Context();
    EditRedirect(ctx);
  }
  std::string box_[8];
};

TEST(RedirectAddressTest, LocalNamesGetTheHost) {
  struct Case {
    const char* typed;
    const char* stored;
  } cases[] = {
      {"bob", "bob@pelk.test"},
      {"  bob  ", "bob@pelk.test"},
      {"bob@far.test", "bob@far.test"},
      {"   ", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(RedirectAddress(c.typed, "pelk.test"), c.stored);
  }
}

TEST_F(RedirectTest, ALocalNameIsStoredWithTheHostAndClearingRemovesTheFile) {
  Keys().Wait(std::chrono::milliseconds(1)).Type("bob");
  Enter();
  Edit();
  EXPECT_EQ(MailFile("redirect.dat"), "bob@pelk.test\r\n");
  EXPECT_EQ(box_[0].substr(30, 17), " Mail Redirector ") << box_[0];
  // Index 9 is column 10, the box's left edge kLeft.
  EXPECT_EQ(static_cast<uint8_t>(box_[0][9]), 218) << "a single-line box from column 10";
  EXPECT_EQ(box_[2].substr(11, 16), "Mailbox address:");
  EXPECT_NE(box_[4].find("Currently your mail is not being redirected"), std::string::npos);
  EXPECT_FALSE(modal_);
  EXPECT_FALSE(tk_->SlotUsed(1));

  // Again: the address is offered; Backspace clears it, Esc takes that.
  Keys().Wait(std::chrono::milliseconds(1));
  for (int i = 0; i < 13; ++i) Keys().Key(0x0E, 8);
  Esc();
  Edit();
  // Column 29 is index 28, where the offered address begins.
  EXPECT_EQ(box_[2].substr(28, 13), "bob@pelk.test");
  EXPECT_NE(box_[4].find("Edit or Delete the address shown above"), std::string::npos);
  EXPECT_FALSE(MailFileExists("redirect.dat"));
}

TEST_F(RedirectTest, AFileKeepsItsLineEndsAndAnAddressWithAHostStaysAsItIs) {
  WriteMailFile("REDIRECT.DAT", "ann@far.test\n");
  Keys().Key(0x0E, 8).Key(0x0E, 8).Key(0x0E, 8).Key(0x0E, 8).Type("x.org");
  Enter();
  Edit();
  // The old file ended in LF alone, so the rewrite ends in LF too.
  EXPECT_EQ(MailFile("REDIRECT.DAT"), "ann@far.x.org\n") << "the file found in any case";
  // A successful save leaves no temporary file next to redirect.dat.
  EXPECT_FALSE(MailFileExists("redirect.dat.tmp"));
}

}  // namespace
}  // namespace pelk::mail
