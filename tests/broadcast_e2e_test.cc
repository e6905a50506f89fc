// broadcast with the real programs, as a user meets it in an 80x25 tmux
// window on a fresh volume: Alice sends a message file to a list of Bob and
// Carol (both files named by host paths), then a message she writes in
// `dr`; `pelk-deliver` delivers both, and each recipient's mailer lists
// them, the list's description as the first line of the text. Skipped when
// tmux or a program is missing.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/tmux_harness.h"

namespace {

namespace fs = std::filesystem;
using pelk::testing::Lines;
using pelk::testing::Quote;
using pelk::testing::ReadFile;
using pelk::testing::TmuxServer;

constexpr char kDescription[] = "Third floor staff";
// Longer than the 255 characters a DOS line reader kept.
const std::string kLongLine = "Leave by the east stairs" + std::string(260, '.') + "and gather outside.";

class BroadcastE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pelk::testing::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    bin_ = pelk::testing::BinDir();
    for (const char* program : {"pelkadm", "broadcast", "mail", "dr", "pelk-deliver"}) {
      if (!fs::exists(bin_ / program)) GTEST_SKIP() << program << " not built in " << bin_;
    }
    std::string pattern = (fs::temp_directory_path() / "pelk-bcast-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    volume_ = folder_ / "vol";
    home_ = folder_ / "home";
    fs::create_directories(home_);
    ASSERT_EQ(Command("pelkadm init"), "0\n");
    for (const char* user : {"ALICE", "BOB", "CAROL"}) {
      ASSERT_EQ(Command(std::string("pelkadm useradd ") + user), "0\n");
    }
    // Alice has run the mailer once: her MAILER.CFG is the site default.
    fs::copy_file(volume_ / "PELK" / "default.cfg", MailDir(1) / "MAILER.CFG");
    Write(home_ / "memo.txt", "Hello all,\n" + kLongLine + "\n");
    Write(home_ / "staff.lst", std::string(kDescription) + "\nBOB\n\n   CAROL  \n");
  }
  void TearDown() override {
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
  }

  static void Write(const fs::path& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs(text.c_str(), file);
    std::fclose(file);
  }
  // The mail directory of the n-th user added (object IDs count from
  // 1000001).
  fs::path MailDir(int n) const { return volume_ / "MAIL" / std::to_string(1000000 + n); }

  // A command line that sees only this volume and finds the programs.
  std::string Environment() const {
    return "env -u PELK_SERVER -u PELK_CONNECTION -u PELK_HOME -u COMSPEC PELKROOT=" +
           Quote(volume_.string()) + " TERM=xterm PATH=" + Quote(bin_.string()) + ":$PATH ";
  }
  std::string Command(const std::string& command) const {
    return pelk::testing::Run(Environment() + command + " >/dev/null 2>&1; echo $?");
  }
  // `program` for `login` in a window of its own, started from Alice's
  // home folder.
  std::unique_ptr<TmuxServer> Window(const std::string& login, const std::string& program) const {
    return std::make_unique<TmuxServer>(80, 25,
                                        "cd " + Quote(home_.string()) + " && " + Environment() +
                                            "PELK_LOGIN=" + login + " " + program +
                                            "; echo rc=$?; sleep 600");
  }

  static void Type(const TmuxServer& tmux, const std::string& text) {
    tmux.SendLiteral(text);
    tmux.SendKeys("Enter");
  }

  fs::path bin_, folder_, volume_, home_;
};

TEST_F(BroadcastE2eTest, AliceBroadcastsAFileAndAComposedMessageToBobAndCarol) {
  std::unique_ptr<TmuxServer> alice = Window("ALICE", "broadcast");
  ASSERT_TRUE(alice->WaitFor("Multiple Message Broadcast Utility", 400));
  Type(*alice, (home_ / "memo.txt").string());
  Type(*alice, (home_ / "staff.lst").string());
  Type(*alice, "Fire drill");
  ASSERT_TRUE(alice->WaitFor("Messages will be sent to 2 users."));
  EXPECT_NE(alice->ScreenText().find("List Description: Third floor staff"), std::string::npos);
  alice->SendKeys("Enter");
  ASSERT_TRUE(alice->WaitFor("rc=0"));

  alice = Window("ALICE", "broadcast");
  ASSERT_TRUE(alice->WaitFor("Multiple Message Broadcast Utility", 400));
  alice->SendKeys("Enter");  // no message file: compose one
  Type(*alice, (home_ / "staff.lst").string());
  Type(*alice, "Canteen hours");
  ASSERT_TRUE(alice->WaitFor("OK to send? E"));
  alice->SendKeys("Enter");
  ASSERT_TRUE(alice->WaitFor("<*** End of File ***>", 400));
  EXPECT_NE(alice->Row(1).find("$$JUNK$$.TXT"), std::string::npos) << alice->Row(1);
  alice->SendLiteral("The canteen closes early on Friday.");
  alice->SendKeys("M-x");
  ASSERT_TRUE(alice->WaitFor("Save changes?"));
  alice->SendKeys("y");
  ASSERT_TRUE(alice->WaitFor("OK to send? Y", 400));
  alice->SendKeys("Enter");
  ASSERT_TRUE(alice->WaitFor("rc=0"));
  EXPECT_FALSE(fs::exists(MailDir(1) / "$$JUNK$$.TXT"));

  ASSERT_EQ(Command("pelk-deliver --once --volume " + Quote(volume_.string())), "0\n");
  EXPECT_EQ(ReadFile(MailDir(1) / "SEQUENCE.SEQ"), "4\r\n");
  const std::string bobs = ReadFile(MailDir(2) / "BOB.MSG");
  EXPECT_NE(bobs.find("\r\n" + kLongLine + "\r\n"), std::string::npos) << bobs;

  for (const std::string login : {"BOB", "CAROL"}) {
    SCOPED_TRACE(login);
    std::unique_ptr<TmuxServer> mail = Window(login, "mail");
    ASSERT_TRUE(mail->WaitFor("Press ENTER to continue", 400));  // the first run
    mail->SendKeys("Enter");
    ASSERT_TRUE(mail->WaitFor("Canteen hours"));
    EXPECT_NE(mail->ScreenText().find("Fire drill"), std::string::npos) << mail->ScreenText();
    EXPECT_NE(mail->ScreenText().find("<ALICE@pelk.invalid>"), std::string::npos);
    mail->SendKeys("Enter");  // the newest: the composed one
    ASSERT_TRUE(mail->WaitFor("The canteen closes early on Friday."));
    const std::vector<std::string> rows = mail->Screen();
    EXPECT_EQ(rows.at(1), "From: <ALICE@pelk.invalid>");
    EXPECT_EQ(rows.at(2).substr(0, 4 + login.size() + 13), "To: " + login + "@pelk.invalid");
    EXPECT_EQ(rows.at(3), "Subject: Canteen hours");
    EXPECT_EQ(rows.at(4), "");
    EXPECT_EQ(rows.at(5), kDescription);
    EXPECT_EQ(rows.at(6), "");
    EXPECT_EQ(rows.at(7), "The canteen closes early on Friday.");
  }
}

}  // namespace
