// Two users writing to each other with the real programs: on one fresh
// volume, Ann's and Bob's mailers run in tmux windows of their own, `dr`
// is the editor and `pelk-deliver` carries the queue jobs between them;
// mail piped in from the host's mail system; and a message printed to a
// file. Skipped when tmux or a program is
// missing.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "tests/tmux_harness.h"

namespace {

namespace fs = std::filesystem;
using pelk::testing::Lines;
using pelk::testing::Quote;
using pelk::testing::ReadFile;
using pelk::testing::TmuxServer;

// The host name `pelkadm init` gives a volume when none is named.
constexpr char kHost[] = "pelk.invalid";
constexpr int kLooksPerSecond = 1000 / TmuxServer::kLookMilliseconds;
// The separator line between the header and the text of a compose file.
const std::string kSeparator(78, '=');

struct User {
  std::string login;
  std::string full_name;
  fs::path mail_dir;
};

class ComposeE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pelk::testing::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    bin_ = pelk::testing::BinDir();
    for (const char* program : {"pelkadm", "mail", "dr", "pelk-deliver"}) {
      if (!fs::exists(bin_ / program)) GTEST_SKIP() << program << " not built in " << bin_;
    }
    std::string pattern = (fs::temp_directory_path() / "pelk-compose-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    volume_ = folder_ / "vol";
    ASSERT_EQ(Command("pelkadm", "init"), "0\n");
    SetInterval(1);
    AddUser(ann_);
    AddUser(bob_);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
  }

  // A command line that sees only this volume, whatever the test runs in.
  std::string Environment() const {
    return "env -u PELK_SERVER -u PELK_CONNECTION -u PELK_HOME -u COMSPEC PELKROOT=" +
           Quote(volume_.string()) + " TERM=xterm ";
  }
  // Runs one of the programs; its output is dropped, its exit code returned.
  std::string Command(const std::string& program, const std::string& args) const {
    return pelk::testing::Run(Environment() + Quote((bin_ / program).string()) + " " + args +
                              " >/dev/null 2>&1; echo $?");
  }
  void AddUser(User& user) {
    std::string said = pelk::testing::Run(Environment() + Quote((bin_ / "pelkadm").string()) +
                                          " useradd " + user.login + " " + Quote(user.full_name));
    const std::string marker = "mail directory ";
    size_t at = said.find(marker);
    ASSERT_NE(at, std::string::npos) << said;
    user.mail_dir = Lines(said.substr(at + marker.size())).front();
  }
  std::string Deliver() const {
    return Command("pelk-deliver", "--once --volume " + Quote(volume_.string()));
  }

  // The user's mailer in an 80x25 window of its own, past the first-run
  // notice, with `extra` variables set.
  std::unique_ptr<TmuxServer> Mailer(const User& user, const std::string& extra = "") const {
    auto tmux = std::make_unique<TmuxServer>(
        80, 25,
        Environment() + "PELK_LOGIN=" + user.login + " " + extra + Quote((bin_ / "mail").string()) +
            "; echo rc=$?; sleep 600");
    EXPECT_TRUE(tmux->WaitFor("Press ENTER to continue"));
    tmux->SendKeys("Enter");
    EXPECT_TRUE(tmux->WaitFor(user.login + ".MSG"));
    return tmux;
  }

  // A short new-mail period in the site configuration keeps the walk
  // quick; the users' configurations are copied from it on the first run.
  void SetInterval(int seconds) const {
    const fs::path site = volume_ / "PELK" / "default.cfg";
    std::string text;
    for (const std::string& line : Lines(ReadFile(site))) {
      text += line.rfind("Interval:", 0) == 0 ? "Interval:  " + std::to_string(seconds) + "\r" : line;
      text += "\n";
    }
    std::ofstream(site, std::ios::binary) << text;
  }
  // The new-mail check's period from the site configuration.
  int Interval() const {
    for (const std::string& line : Lines(ReadFile(volume_ / "PELK" / "default.cfg"))) {
      if (line.rfind("Interval:", 0) == 0) return std::atoi(line.c_str() + 9);
    }
    return 5;
  }
  // Waits for `text` in the list for at most the check's period and one
  // second more, in looks.
  ::testing::AssertionResult ListedSoon(const TmuxServer& tmux, const std::string& text) const {
    return tmux.WaitFor(text, (Interval() + 1) * kLooksPerSecond);
  }

  // The envelope of the one finished queue job in `user`'s folder, or
  // nothing while there is none.
  static std::vector<std::string> QueuedEnvelope(const User& user) {
    std::vector<std::string> envelope;
    for (const auto& entry : fs::directory_iterator(user.mail_dir)) {
      fs::path lock = entry.path();
      if (entry.path().extension() != ".wrk" || fs::exists(lock.replace_extension(".lck"))) continue;
      envelope = Lines(ReadFile(entry.path()));
      for (std::string& line : envelope) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
      }
    }
    return envelope;
  }

  // Leaves `dr` saving the changed text, through Alt-X and "Save changes?".
  static void SaveAndLeaveEditor(const TmuxServer& tmux) {
    tmux.SendKeys("M-x");
    ASSERT_TRUE(tmux.WaitFor("Save changes?"));
    tmux.SendKeys("y");
    ASSERT_TRUE(tmux.WaitFor("OK to send ?"));
  }

  fs::path bin_, folder_, volume_;
  User ann_{"ANN", "Ann Lee", {}};
  User bob_{"BOB", "Bob Stone", {}};
};

TEST_F(ComposeE2eTest, AnnWritesToBobAndBobsReplyReachesAnn) {
  std::unique_ptr<TmuxServer> ann = Mailer(ann_);
  std::unique_ptr<TmuxServer> bob = Mailer(bob_);
  ASSERT_TRUE(bob->WaitFor("No Mail for BOB"));

  ann->SendKeys("F2");
  ASSERT_TRUE(ann->WaitFor("     To:"));
  ann->SendLiteral("bob");
  ann->SendKeys("Enter");
  ASSERT_TRUE(ann->WaitFor("Subject:"));
  ann->SendLiteral("Lunch plans");
  ann->SendKeys("Enter");

  // dr on Ann's compose file, the cursor on the first line of text.
  ASSERT_TRUE(ann->WaitFor("<*** End of File ***>"));
  EXPECT_NE(ann->Row(1).find("ANN.NEW"), std::string::npos) << ann->Row(1);
  EXPECT_EQ(ann->Row(2).rfind("Date: ", 0), 0u) << ann->ScreenText();
  EXPECT_EQ(ann->Row(3), std::string("From: \"Ann Lee\" <ANN@") + kHost + ">");
  EXPECT_EQ(ann->Row(4), std::string("To: <bob@") + kHost + ">");
  EXPECT_EQ(ann->Row(5), "Subject: Lunch plans");
  EXPECT_EQ(ann->Row(7), kSeparator);
  EXPECT_EQ(ann->Cursor(), std::make_pair(0, 8));
  ann->SendLiteral("Noon at the usual place?");
  ASSERT_NO_FATAL_FAILURE(SaveAndLeaveEditor(*ann));
  ann->SendKeys("Enter");
  ASSERT_TRUE(ann->WaitUntil([&] { return !QueuedEnvelope(ann_).empty(); })) << ann->ScreenText();
  // The mailer has its whole screen back, with nothing of the editor left.
  ASSERT_TRUE(ann->WaitFor("No Mail for ANN"));
  EXPECT_EQ(ann->ScreenText().find("End of File"), std::string::npos) << ann->ScreenText();
  EXPECT_EQ(QueuedEnvelope(ann_),
            (std::vector<std::string>{kHost, std::string("ANN@") + kHost, std::string("bob@") + kHost}));

  ASSERT_EQ(Deliver(), "0\n");
  EXPECT_NE(ReadFile(bob_.mail_dir / "BOB.MSG").find("Noon at the usual place?"), std::string::npos);
  ASSERT_TRUE(ListedSoon(*bob, "Lunch plans"));
  EXPECT_NE(bob->ScreenText().find(std::string("\"Ann Lee\" <ANN@") + kHost + ">"), std::string::npos);

  // Bob answers: dr opens on the reply with Ann's text quoted.
  bob->SendKeys("F10");
  ASSERT_TRUE(bob->WaitFor("<*** End of File ***>"));
  EXPECT_NE(bob->Row(1).find("BOB.NEW"), std::string::npos) << bob->Row(1);
  EXPECT_EQ(bob->Row(4), std::string("To: \"Ann Lee\" <ANN@") + kHost + ">");
  EXPECT_EQ(bob->Row(5), "Subject: Re: Lunch plans");
  EXPECT_NE(bob->ScreenText().find("\n> Noon at the usual place?\n"), std::string::npos)
      << bob->ScreenText();
  EXPECT_EQ(bob->Cursor(), std::make_pair(0, 8));
  bob->SendLiteral("Yes, see you there.");
  ASSERT_NO_FATAL_FAILURE(SaveAndLeaveEditor(*bob));
  bob->SendKeys("Enter");
  ASSERT_TRUE(bob->WaitUntil([&] { return !QueuedEnvelope(bob_).empty(); })) << bob->ScreenText();
  EXPECT_EQ(QueuedEnvelope(bob_),
            (std::vector<std::string>{kHost, std::string("BOB@") + kHost, std::string("ANN@") + kHost}));

  ASSERT_EQ(Deliver(), "0\n");
  ASSERT_TRUE(ListedSoon(*ann, "Re: Lunch plans"));
  std::string box = ReadFile(ann_.mail_dir / "ANN.MSG");
  EXPECT_NE(box.find("Yes, see you there."), std::string::npos) << box;
  EXPECT_NE(box.find("> Noon at the usual place?"), std::string::npos) << box;
}

// Mail from the host's mail system, piped into `pelk-deliver --local`,
// reaches Bob's running mailer within the new-mail period.
TEST_F(ComposeE2eTest, MailPipedInFromTheHostShowsInTheRunningMailer) {
  std::unique_ptr<TmuxServer> bob = Mailer(bob_);
  ASSERT_TRUE(bob->WaitFor("No Mail for BOB"));
  const std::string exit_code = pelk::testing::Run(
      "printf 'From: Carol <carol@far.org>\\r\\nSubject: News from outside\\r\\n\\r\\n"
      "Hello from far away.\\r\\n' | " +
      Environment() + Quote((bin_ / "pelk-deliver").string()) + " --local bob; echo $?");
  ASSERT_EQ(exit_code, "0\n");
  ASSERT_TRUE(ListedSoon(*bob, "News from outside"));
  EXPECT_NE(bob->ScreenText().find("Carol <carol@far.org>"), std::string::npos);
  bob->SendKeys("Enter");
  EXPECT_TRUE(bob->WaitFor("Hello from far away."));
}

TEST_F(ComposeE2eTest, PrintsTheMessageToTheFileOfItsPort) {
  const fs::path printout = folder_ / "lpt1.txt";
  std::ofstream(ann_.mail_dir / "ANN.MSG", std::ios::binary)
      << "From bob@example.org Sat Dec 12 10:00:00 2026\n"
         "From: Bob <bob@example.org>\n"
         "Subject: minutes\n"
         "\n"
         "The minutes of the meeting.\n";
  std::unique_ptr<TmuxServer> ann = Mailer(ann_, "PELK_LPT1=" + Quote(printout.string()) + " ");
  ASSERT_TRUE(ann->WaitFor("1 message"));

  ann->SendKeys("F4");
  ASSERT_TRUE(ann->WaitUntil(
      [&] { return ReadFile(printout).find("The minutes of the meeting.") != std::string::npos; }))
      << ann->ScreenText();
  std::vector<std::string> lines = Lines(ReadFile(printout));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), " \r");
  EXPECT_EQ(ReadFile(printout).find('\f'), std::string::npos) << "no form feed unless EJECT is Y";
}

}  // namespace
