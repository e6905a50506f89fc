// Today's mail in the real mailer: a mailbox of MIME messages on a fresh
// volume in an 80x25 tmux window. The list shows a decoded subject, Enter
// the decoded text and the attachment lines, F10 quotes the decoded text
// into dr, F4 prints it, and F8 in the pager saves the attachment into the
// folder the mailer was started in. Skipped when tmux or a program is
// missing.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "mail/mime/test_mime_messages.h"
#include "tests/tmux_harness.h"

namespace {

namespace fs = std::filesystem;
namespace fixtures = pelk::mime::testing;
using pelk::testing::Lines;
using pelk::testing::Quote;
using pelk::testing::ReadFile;
using pelk::testing::TmuxServer;

class MimeE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pelk::testing::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    bin_ = pelk::testing::BinDir();
    for (const char* program : {"pelkadm", "mail", "dr"}) {
      if (!fs::exists(bin_ / program)) GTEST_SKIP() << program << " not built in " << bin_;
    }
    std::string pattern = (fs::temp_directory_path() / "pelk-mime-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    fs::create_directories(folder_ / "home");
    ASSERT_EQ(pelk::testing::Run(Environment() + Quote((bin_ / "pelkadm").string()) +
                                 " init >/dev/null 2>&1; echo $?"),
              "0\n");
    std::string said = pelk::testing::Run(Environment() + Quote((bin_ / "pelkadm").string()) +
                                          " useradd ANN 'Ann Lee'");
    const std::string marker = "mail directory ";
    std::size_t at = said.find(marker);
    ASSERT_NE(at, std::string::npos) << said;
    mail_dir_ = Lines(said.substr(at + marker.size())).front();
  }
  void TearDown() override {
    tmux_.reset();
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
  }

  std::string Environment() const {
    return "env -u PELK_SERVER -u PELK_CONNECTION -u PELK_HOME -u COMSPEC PELKROOT=" +
           Quote((folder_ / "vol").string()) + " TERM=xterm ";
  }
  // Ann's mailer, started in her home folder, past the first-run notice.
  void StartMailer() {
    tmux_ = std::make_unique<TmuxServer>(
        80, 25,
        "cd " + Quote((folder_ / "home").string()) + " && " + Environment() +
            "PELK_LOGIN=ANN PELK_LPT1=" + Quote((folder_ / "lpt1.txt").string()) + " " +
            Quote((bin_ / "mail").string()) + "; echo rc=$?; sleep 600");
    ASSERT_TRUE(tmux_->WaitFor("Press ENTER to continue"));
    tmux_->SendKeys("Enter");
    ASSERT_TRUE(tmux_->WaitFor("ANN.MSG"));
  }
  // Leaves dr without saving and throws the reply away.
  void DropReply() {
    tmux_->SendKeys("F3");
    ASSERT_TRUE(tmux_->WaitUntil([&] {
      const std::string screen = tmux_->ScreenText();
      return screen.find("Lose changes?") != std::string::npos ||
             screen.find("OK to send ?") != std::string::npos;
    })) << tmux_->ScreenText();
    if (tmux_->ScreenText().find("Lose changes?") != std::string::npos) tmux_->SendKeys("y");
    ASSERT_TRUE(tmux_->WaitFor("OK to send ?"));
    tmux_->SendKeys("n");
    tmux_->SendKeys("Enter");
    ASSERT_TRUE(tmux_->WaitUntil(
        [&] { return tmux_->ScreenText().find("OK to send ?") == std::string::npos; }));
  }

  fs::path bin_, folder_, mail_dir_;
  std::unique_ptr<TmuxServer> tmux_;
};

TEST_F(MimeE2eTest, ReadsQuotesPrintsAndSavesTodaysMail) {
  const std::string mailbox = fixtures::InMailbox(fixtures::TextWithPdfAttachment()) +
                              fixtures::InMailbox(fixtures::HtmlOnly()) +
                              fixtures::InMailbox(fixtures::Utf8QuotedPrintable());
  std::ofstream(mail_dir_ / "ANN.MSG", std::ios::binary) << mailbox;
  ASSERT_NO_FATAL_FAILURE(StartMailer());
  ASSERT_TRUE(tmux_->WaitFor("3 messages"));
  EXPECT_NE(tmux_->Row(7).find("Jürgen Müller <juergen@example"), std::string::npos)
      << tmux_->ScreenText();
  EXPECT_NE(tmux_->Row(7).find("Grüße aus Köln"), std::string::npos) << tmux_->Row(7);

  // The newest: its text decoded.
  tmux_->SendKeys("Enter");
  ASSERT_TRUE(tmux_->WaitFor("Das Café am Dom ist reserviert - um 15")) << tmux_->ScreenText();
  EXPECT_NE(tmux_->ScreenText().find("Subject: Grüße aus Köln"), std::string::npos);
  tmux_->SendKeys("Enter");
  ASSERT_TRUE(tmux_->WaitFor("3 messages"));

  // F10 quotes the decoded text.
  tmux_->SendKeys("F10");
  ASSERT_TRUE(tmux_->WaitFor("ANN.NEW")) << tmux_->ScreenText();
  EXPECT_NE(tmux_->ScreenText().find("\n> wir sehen uns nächste Woche in Köln."), std::string::npos)
      << tmux_->ScreenText();
  ASSERT_NO_FATAL_FAILURE(DropReply());
  ASSERT_TRUE(tmux_->WaitFor("3 messages"));

  // F4 prints it decoded, in the PC's code page.
  tmux_->SendKeys("F4");
  ASSERT_TRUE(tmux_->WaitUntil([&] {
    return ReadFile(folder_ / "lpt1.txt").find("n\x84" "chste Woche in K\x94ln") != std::string::npos;
  })) << ReadFile(folder_ / "lpt1.txt") << tmux_->ScreenText();

  // The oldest: the text and its attachment; F8 saves it.
  tmux_->SendKeys("End");
  tmux_->SendKeys("Enter");
  ASSERT_TRUE(tmux_->WaitFor("[attachment 2: Bericht für Köln.pdf, application/pdf, 314 bytes]"))
      << tmux_->ScreenText();
  ASSERT_TRUE(tmux_->WaitFor("Press ENTER to continue, F8 to save an attachment"));
  tmux_->SendKeys("F8");
  ASSERT_TRUE(tmux_->WaitFor("Save attachment number:"));
  tmux_->SendKeys("Enter");
  ASSERT_TRUE(tmux_->WaitFor("File name: Bericht für Köln.pdf"));
  tmux_->SendKeys("Enter");
  ASSERT_TRUE(tmux_->WaitFor("Saved Bericht für Köln.pdf, 314 bytes")) << tmux_->ScreenText();
  EXPECT_EQ(ReadFile(folder_ / "home" / "Bericht für Köln.pdf"), fixtures::ReportPdfBytes());
  tmux_->SendKeys("Enter");
  ASSERT_TRUE(tmux_->WaitFor("Press ENTER to continue, F8 to save an attachment"));
  tmux_->SendKeys("Enter");
  ASSERT_TRUE(tmux_->WaitFor("3 messages"));

  tmux_->SendKeys("F3");
  ASSERT_TRUE(tmux_->WaitFor("rc=0")) << tmux_->ScreenText();
  // The marks are written back; the messages themselves stay as they came.
  std::string box = ReadFile(mail_dir_ / "ANN.MSG");
  std::string without_marks;
  for (const std::string& line : Lines(box)) {
    if (line != "Status: Read") without_marks += line + "\n";
  }
  EXPECT_EQ(without_marks, mailbox);
}

}  // namespace
