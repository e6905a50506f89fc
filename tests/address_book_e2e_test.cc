// The address book from the mailer, as a user meets it in an 80x25 tmux
// window: F6 draws namedeck's window over the mailer's screen, an entry
// added there is in the book the mailer reads, and the next composition to
// its nickname writes the entry's name and mailbox into the To: line.
// Skipped when tmux is missing.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/tmux_harness.h"

namespace {

namespace fs = std::filesystem;
using pelk::testing::Quote;
using pelk::testing::ReadFile;
using pelk::testing::TestVolume;
using pelk::testing::TmuxServer;

class AddressBookE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pelk::testing::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    volume_ = std::make_unique<TestVolume>("pelk-deck");
    ASSERT_TRUE(volume_->ready());
    mail_dir_ = volume_->AddUser("ANN", "Ann Lee");
    ASSERT_FALSE(mail_dir_.empty());
  }
  void TearDown() override {
    tmux_.reset();
    volume_.reset();
  }

  // A command line of the volume's programs that sees only this volume.
  std::string Environment() const { return volume_->Environment(); }
  std::string Run(const std::string& command) const { return volume_->Run(command); }

  std::unique_ptr<TestVolume> volume_;
  fs::path mail_dir_;
  std::unique_ptr<TmuxServer> tmux_;
};

TEST_F(AddressBookE2eTest, AnEntryAddedFromTheMailerAddressesTheNextMessage) {
  tmux_ = std::make_unique<TmuxServer>(
      80, 25, Environment() + "PELK_LOGIN=ANN mail; echo rc=$?; sleep 600");
  ASSERT_TRUE(tmux_->WaitFor("Press ENTER to continue", 400));
  tmux_->SendKeys("Enter");
  ASSERT_TRUE(tmux_->WaitFor("ANN.MSG"));

  tmux_->SendKeys("F6");
  ASSERT_TRUE(tmux_->WaitFor("Personal Address Database", 400)) << tmux_->ScreenText();
  // Only its window: the mailer's title row and function keys stay.
  EXPECT_NE(tmux_->Row(2).find("ANN.MSG"), std::string::npos) << tmux_->ScreenText();
  EXPECT_NE(tmux_->Row(24).find("f6: Namedeck"), std::string::npos) << tmux_->ScreenText();
  tmux_->SendKeys("F2");
  ASSERT_TRUE(tmux_->WaitFor("Key in the required information"));
  tmux_->SendKeys("bobby Enter");
  tmux_->SendLiteral("Bob Stone");
  tmux_->SendKeys("Enter");
  for (int i = 0; i < 5; ++i) tmux_->SendKeys("Enter");
  tmux_->SendKeys("BOB Enter Enter");
  ASSERT_TRUE(tmux_->WaitFor("2/2"));
  tmux_->SendKeys("F3");
  ASSERT_TRUE(tmux_->WaitUntil([&] {
    return tmux_->ScreenText().find("Personal Address Database") == std::string::npos;
  })) << tmux_->ScreenText();
  EXPECT_NE(ReadFile(mail_dir_ / "namedeck.dat").find("\r\nBOB\r\n"), std::string::npos);

  tmux_->SendKeys("F2");
  ASSERT_TRUE(tmux_->WaitFor("     To:"));
  tmux_->SendKeys("bobby Enter");
  ASSERT_TRUE(tmux_->WaitFor("Subject:"));
  tmux_->SendKeys("hello Enter");
  ASSERT_TRUE(tmux_->WaitFor("ANN.NEW", 400)) << tmux_->ScreenText();
  EXPECT_EQ(tmux_->Row(4), "To: \"Bob Stone\" <BOB@pelk.invalid>");
}

}  // namespace
