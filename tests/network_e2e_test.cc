// NetWare broadcast messages, the LAN status screen and the main menu as a
// user meets them in an 80x25 tmux window, with NETCHECK on: a message sent
// with `pelkadm send` opens the box over the list, Enter brings the list
// back, ? counts the one mailer running, / then F3 ends the program.
// Skipped when tmux is missing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/tmux_harness.h"

namespace {

namespace fs = std::filesystem;
using pelk::testing::TestVolume;
using pelk::testing::TmuxServer;

class NetworkE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pelk::testing::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    volume_ = std::make_unique<TestVolume>("pelk-net");
    ASSERT_TRUE(volume_->ready());
    mail_dir_ = volume_->AddUser("ALICE", "Alice Liddell");
    ASSERT_FALSE(mail_dir_.empty());
  }
  void TearDown() override {
    tmux_.reset();
    volume_.reset();
  }
  bool Shows(const std::string& text) const {
    return tmux_->ScreenText().find(text) != std::string::npos;
  }

  std::unique_ptr<TestVolume> volume_;
  fs::path mail_dir_;
  std::unique_ptr<TmuxServer> tmux_;
};

TEST_F(NetworkE2eTest, ABroadcastOpensTheBoxEnterClearsItAndTheMenuQuits) {
  std::ofstream(mail_dir_ / "MAILER.CFG", std::ios::binary) << "NetCheck:  Yes\r\n";
  tmux_ = std::make_unique<TmuxServer>(
      80, 25, volume_->Environment() + "PELK_LOGIN=ALICE mail; echo rc=$?; sleep 600");
  ASSERT_TRUE(tmux_->WaitFor("No Mail for ALICE", 400));

  volume_->Run("pelkadm send ALICE 'Meeting at ten'");
  ASSERT_TRUE(tmux_->WaitFor("Incoming Novell Network Message", 400));
  EXPECT_TRUE(Shows("Meeting at ten"));
  EXPECT_TRUE(Shows(" Press Control-Enter to clear "));
  EXPECT_NE(tmux_->Row(13).find("Meeting at ten"), std::string::npos) << tmux_->ScreenText();
  tmux_->SendKeys("Enter");
  ASSERT_TRUE(tmux_->WaitUntil([&] { return !Shows("Incoming Novell"); }, 400))
      << tmux_->ScreenText();
  EXPECT_TRUE(Shows("No Mail for ALICE"));

  tmux_->SendKeys("?");
  ASSERT_TRUE(tmux_->WaitFor("Number of copies of Email in use: 1", 400));
  EXPECT_TRUE(Shows("Novell Network Setup for Alice Liddell"));
  EXPECT_TRUE(Shows("Userid:  ALICE"));
  tmux_->SendKeys("Enter");
  ASSERT_TRUE(tmux_->WaitUntil([&] { return !Shows("Number of copies"); }, 400));

  tmux_->SendKeys("/");
  ASSERT_TRUE(tmux_->WaitFor(" Main Menu ", 400));
  tmux_->SendKeys("F3");
  ASSERT_TRUE(tmux_->WaitFor("rc=0", 400)) << tmux_->ScreenText();
}

}  // namespace
