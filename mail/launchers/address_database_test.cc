// F6 starts the address book program from the program directory with the
// switches COLOR asks for, over the mailer's screen, which comes back.

#include "mail/launchers/address_database.h"

#include <gtest/gtest.h>

#include "mail/context/command_test_fixture.h"

namespace pelk::mail {
namespace {

using testing::ComposeTest;

TEST_F(ComposeTest, AddressDatabaseStartsWithTheColourSwitches) {
  struct Case {
    const char* color;
    const char* tail;
  } cases[] = {{"Y", "/A /C /N"}, {"N", "/A /B /N"}, {"A", "/A /N"}};
  tk_->WriteAt(1, 23, 7, 0, "the mailer's row 23");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.color);
    config_.color = c.color;
    CommandContext ctx = Context();
    RunAddressDatabase(ctx);
    ASSERT_FALSE(launcher_.calls().empty());
    EXPECT_EQ(launcher_.calls().back().program, "Z:\\PELK\\namedeck.exe");
    EXPECT_EQ(launcher_.calls().back().tail, c.tail);
    EXPECT_EQ(Text(1, 23, 19), "the mailer's row 23");
    EXPECT_FALSE(tk_->SlotUsed(1));
  }
}

TEST_F(ComposeTest, AddressDatabaseThatCannotStartIsShownInTheShellErrorBox) {
  launcher_.set_result(dos::Status(dos::kFileNotFound));
  Enter();
  CommandContext ctx = Context();
  RunAddressDatabase(ctx);
  EXPECT_EQ(launcher_.calls().size(), 1u);
  EXPECT_FALSE(modal_);
  EXPECT_TRUE(Keys().ScriptDone());  // the box waited for its key
}

}  // namespace
}  // namespace pelk::mail
