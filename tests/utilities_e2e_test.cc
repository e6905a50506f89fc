// The mailer's utilities as a user meets them in an 80x25 tmux window:
// Alt-S saves into NOTES.MSG twice, F7 opens NOTES.MSG and goes back to
// the mailbox, F1 shows the volume's help file, Alt-D gives a shell under
// its title row and exit returns to the list. Skipped when tmux is missing.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/tmux_harness.h"

namespace {

namespace fs = std::filesystem;
using pelk::testing::ReadFile;
using pelk::testing::TestVolume;
using pelk::testing::TmuxServer;

constexpr const char* kMailbox =
    "From bob@pelk.invalid Sat Dec 12 10:00:00 2026\r\nFrom: bob@pelk.invalid\r\nSubject: first one\r\n"
    "\r\nHello Alice.\r\n\r\n"
    "From bob@pelk.invalid Sat Dec 12 11:00:00 2026\r\nFrom: bob@pelk.invalid\r\nSubject: second one\r\n"
    "\r\nAgain.\r\n\r\n";

class UtilitiesE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pelk::testing::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_TRUE(volume_.ready());
    mail_dir_ = volume_.AddUser("ALICE", "Alice Doe");
    ASSERT_FALSE(mail_dir_.empty());
    std::ofstream(mail_dir_ / "ALICE.MSG", std::ios::binary) << kMailbox;
    std::ofstream(mail_dir_ / "MAILER.CFG", std::ios::binary) << "COLOR Y\r\n";
    tmux_ = std::make_unique<TmuxServer>(
        80, 25, volume_.Environment() + "SHELL=/bin/sh PELK_LOGIN=ALICE mail; echo rc=$?; sleep 600");
    ASSERT_TRUE(tmux_->WaitFor("2 messages", 400)) << tmux_->ScreenText();
  }
  void TearDown() override { tmux_.reset(); }

  bool WaitForFile(const std::string& name, const std::string& text) {
    return tmux_->WaitUntil([&] { return ReadFile(mail_dir_ / name).find(text) != std::string::npos; });
  }
  bool RowHas(int row, const std::string& text) const { return tmux_->Row(row).find(text) != std::string::npos; }
  ::testing::AssertionResult WaitForRow(int row, const std::string& text) {
    if (tmux_->WaitUntil([&] { return RowHas(row, text); })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "row " << row << " never showed " << text << ":\n" << tmux_->ScreenText();
  }

  TestVolume volume_{"pelk-utils"};
  fs::path mail_dir_;
  std::unique_ptr<TmuxServer> tmux_;
};

TEST_F(UtilitiesE2eTest, SaveOpenTheFolderHelpAndTheShell) {
  // Alt-S twice: the newest message, then the older one, into NOTES.
  tmux_->SendKeys("M-s");
  ASSERT_TRUE(tmux_->WaitFor("Enter Filename, or just hit ENTER to cancel"));
  tmux_->SendKeys("NOTES Enter");
  ASSERT_TRUE(WaitForFile("NOTES.MSG", "Subject: second one"));
  tmux_->SendKeys("Down M-s");
  ASSERT_TRUE(tmux_->WaitFor("Filename:"));
  tmux_->SendKeys("NOTES Enter");
  ASSERT_TRUE(WaitForFile("NOTES.MSG", "Subject: first one"));
  EXPECT_NE(ReadFile(mail_dir_ / "NOTES.MSG").find("From bob@pelk.invalid Sat Dec 12 11:00:00 2026\r\n"),
            std::string::npos);

  // F7: NOTES.MSG is the newest file; Enter opens it, the mailbox comes back.
  fs::last_write_time(mail_dir_ / "ALICE.MSG", fs::file_time_type::clock::now() - std::chrono::hours(1));
  tmux_->SendKeys("F7");
  ASSERT_TRUE(WaitForRow(11, "NOTES.MSG"));
  EXPECT_TRUE(RowHas(12, "ALICE.MSG")) << tmux_->ScreenText();
  tmux_->SendKeys("Enter");
  ASSERT_TRUE(WaitForRow(2, "NOTES.MSG"));
  tmux_->SendKeys("F7");
  ASSERT_TRUE(WaitForRow(12, "ALICE.MSG"));
  tmux_->SendKeys("Down Enter");
  ASSERT_TRUE(WaitForRow(2, "ALICE.MSG"));

  // F1: the index, a link followed, the next page, back to the list.
  tmux_->SendKeys("F1");
  ASSERT_TRUE(tmux_->WaitFor("Pelk mail help")) << tmux_->ScreenText();
  EXPECT_TRUE(tmux_->WaitFor("[ESC] = Exit"));
  tmux_->SendKeys("Enter");
  ASSERT_TRUE(tmux_->WaitFor("the newest message")) << tmux_->ScreenText();
  tmux_->SendKeys("PgDn");
  ASSERT_TRUE(tmux_->WaitFor("Where a terminal cannot send")) << tmux_->ScreenText();
  tmux_->SendKeys("Escape");
  ASSERT_TRUE(WaitForRow(7, "second one"));

  // Alt-D: the shell under its title row; exit returns to the same list.
  tmux_->SendKeys("M-d");
  ASSERT_TRUE(WaitForRow(1, "DOS Shell:  Type EXIT to return to the PELK mail system"));
  tmux_->SendKeys("echo 'shell here' Enter");
  ASSERT_TRUE(tmux_->WaitFor("shell here"));
  tmux_->SendKeys("exit Enter");
  ASSERT_TRUE(WaitForRow(7, "second one"));
  EXPECT_TRUE(RowHas(2, "ALICE.MSG"));

  tmux_->SendKeys("F3");
  ASSERT_TRUE(tmux_->WaitFor("rc=0")) << tmux_->ScreenText();
}

}  // namespace
