// The composing and printing keys through the mailer's own key loop.

#include <stdlib.h>

#include <gtest/gtest.h>

#include <chrono>

#include "mail/mime/test_mime_messages.h"
#include "mail/test_mailer_fixture.h"
#include "platform/dos/exec.h"
#include "platform/printer/printer.h"

namespace pelk::mail::testing {
namespace {

using namespace std::chrono_literals;
namespace tkc = toolkit;

// Copies the compose file at the moment the editor would start, or "<missing>" if it is absent, so
// a test can read what the editor got after the file is gone.
class CapturingEditor : public dos::FakeLauncher {
 public:
  std::filesystem::path file;
  std::string seen;
  dos::Result<int> RunCommandInterpreter(std::string_view tail) override {
    seen = std::filesystem::exists(file) ? ReadFile(file) : "<missing>";
    return FakeLauncher::RunCommandInterpreter(tail);
  }
};

class ComposeKeysTest : public MailerTest {
 protected:
  // Routes editor starts to CapturingEditor and printer status to a fake, and points the first
  // printer at a file in the test directory. The destructor undoes all three.
  ComposeKeysTest() {
    editor_.file = mail_dir() / "JO.NEW";
    dos::SetLauncher(&editor_);
    printer::SetStatusSource(&status_);
    ::setenv("PELK_LPT1", (dir_ / "lpt1.txt").c_str(), 1);
  }
  ~ComposeKeysTest() override {
    dos::SetLauncher(nullptr);
    printer::SetStatusSource(nullptr);
    ::unsetenv("PELK_LPT1");
  }
  // An empty text writes no mailbox. The editor is set to vi after Start, and vi's tail takes no
  // line argument.
  void StartWith(std::string_view mailbox_text) {
    if (!mailbox_text.empty()) WriteFile(mailbox(), mailbox_text);
    Start();
    config_.edit = "vi";
  }
  void Enter() { backend_->Key(0x1C, 13); }

  CapturingEditor editor_;
  printer::FakeStatus status_;
};

TEST_F(ComposeKeysTest, F10RepliesToTheReplyToAddressAndRestoresTheScreen) {
  StartWith(Message("bob", 1, "Reply-To: desk@far.test\n"));
  // Row 7 before the reply, compared afterwards to show the screen slot was restored.
  const std::string list_row = Row(7);
  // The answer n to "OK to send ?" is queued before F10, as the reply asks nothing else.
  backend_->Type("n");
  Enter();
  backend_->Wait(1h);
  Keys({tkc::kF10});
  EXPECT_NE(editor_.seen.find("\r\nTo: desk@far.test\r\nSubject: Re: about bob\r\n"),
            std::string::npos)
      << editor_.seen;
  EXPECT_NE(editor_.seen.find("\r\n> bob line 1\r\n"), std::string::npos);
  // Declined: no compose file stays and no sequence number is taken.
  EXPECT_FALSE(std::filesystem::exists(mail_dir() / "JO.NEW"));
  EXPECT_FALSE(std::filesystem::exists(mail_dir() / "SEQUENCE.SEQ"));
  EXPECT_EQ(Row(7), list_row);
  EXPECT_FALSE(mailer_->modal());
}

// The quote and the printout hold the decoded text, not its quoted-printable form, while the
// subject goes out still encoded.
TEST_F(ComposeKeysTest, RepliesAndPrintoutsOfMimeMailUseTheDecodedText) {
  StartWith("From j@example.de Mon Jun  3 10:15:02 2024\n" + mime::testing::Utf8QuotedPrintable());
  backend_->Type("n");
  Enter();
  backend_->Wait(1h);
  Keys({tkc::kF10});
  EXPECT_NE(editor_.seen.find("\r\nSubject: Re: =?UTF-8?B?R3LDvMOfZSBhdXMgS8O2bG4=?=\r\n"),
            std::string::npos)
      << "subject and address go out as they came";
  EXPECT_NE(editor_.seen.find("\r\n> Subject: Gr\x81\xE1" "e aus K\x94ln\r\n"),
            std::string::npos);
  EXPECT_NE(editor_.seen.find("\r\n> wir sehen uns n\x84" "chste Woche in K\x94ln. Das Caf\x82 am Dom ist "
                              "reserviert - um 15\r\n> Uhr.\r\n"),
            std::string::npos)
      << editor_.seen;
  // Searches only from the first quote line on, where no "=C3" of the encoded body may appear.
  EXPECT_EQ(editor_.seen.substr(editor_.seen.find("\r\n> ")).find("=C3"), std::string::npos)
      << "nothing of the quote is quoted-printable";

  // The same message is then printed by the character 4.
  Keys({'4'});
  const std::string printout = ReadFile(dir_ / "lpt1.txt");
  EXPECT_NE(printout.find("\r\nGr\x81\xE1" "e\r\nJ\x81rgen\r\n"), std::string::npos) << printout;
}

TEST_F(ComposeKeysTest, F2SendsIntoTheQueue) {
  // Even with an empty mailbox F2 composes; Enter at the subject and at "OK to send ?" sends,
  // leaving a job and its text file.
  StartWith("");
  backend_->Type("ann");
  Enter();
  backend_->Type("hello");
  Enter();
  Enter();
  backend_->Wait(1h);
  Keys({tkc::kF2});
  EXPECT_EQ(editor_.calls().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(mail_dir() / "1.wrk"));
  EXPECT_TRUE(std::filesystem::exists(mail_dir() / "1.TXT"));
  EXPECT_FALSE(std::filesystem::exists(mail_dir() / "JO.NEW"));
}

// The terminal shrinks from 50 rows to 25 while the To: prompt waits, and
// again while "OK to send ?" waits: each question is drawn at once on the
// rows over the bottom border of 25, and the keys typed answer it.
TEST_F(ComposeKeysTest, QuestionsFollowTheTerminalWhenItShrinks) {
  WriteFile(mail_dir() / "MAILER.CFG", "EGAMODE Y\r\n");
  Start(50);
  config_.edit = "vi";
  backend_->Resize({80, 25}).Snapshot();
  backend_->Type("ann");
  Enter();
  backend_->Type("hello");
  Enter();
  // Grows back and shrinks again while "OK to send ?" waits, each snapshot taken right after its
  // resize.
  backend_->Resize({80, 50}).Snapshot();
  backend_->Resize({80, 25}).Snapshot();
  Enter();
  Keys({tkc::kF2});
  const std::vector<console::Screen>& shown = backend_->Snapshots();
  ASSERT_EQ(shown.size(), 3u);
  auto text = [](const console::Screen& s, int row) {
    std::string out;
    for (int col = 0; col < 80; ++col) out += static_cast<char>(s.Get(col, row - 1).ch);
    return out;
  };
  // To: stands on the second row above the bottom border and "OK to send ?" on the row just above
  // it, for 25 rows as for 50.
  struct Step {
    int snapshot, rows, row;
    std::string_view question;
  } steps[] = {{0, 25, 23, "To:"}, {1, 50, 49, "OK to send ?"}, {2, 25, 24, "OK to send ?"}};
  for (const Step& step : steps) {
    SCOPED_TRACE("snapshot " + std::to_string(step.snapshot));
    const console::Screen& s = shown[static_cast<std::size_t>(step.snapshot)];
    ASSERT_EQ(s.Rows(), step.rows);
    EXPECT_NE(text(s, step.row).find(step.question), std::string::npos) << text(s, step.row);
    EXPECT_EQ(s.Get(0, step.rows - 1).ch, 200) << "bottom border";
    // Cursor rows are zero-based, one less than the question's row.
    EXPECT_EQ(s.cursor().row, step.row - 1) << "the cursor in the answer's field";
  }
  EXPECT_EQ(editor_.calls().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(mail_dir() / "1.wrk")) << "Enter answered and sent";
}

// Without a message F9 and F10 do nothing, and not even the destination file is written.
TEST_F(ComposeKeysTest, ForwardAndReplyNeedAMessage) {
  StartWith("");
  ASSERT_EQ(mailer_->index().MessageCount(), 0);
  Keys({tkc::kF9, tkc::kF10});
  EXPECT_TRUE(editor_.calls().empty());
  EXPECT_FALSE(std::filesystem::exists(mail_dir() / "JO.TO1"));
}

TEST_F(ComposeKeysTest, TheCharacter4AndF4PrintTheCurrentMessage) {
  StartWith(Message("bob", 1));
  Keys({'4'});
  EXPECT_EQ(ReadFile(dir_ / "lpt1.txt"),
            " \r\nFrom: bob@example.org\r\nSubject: about bob\r\n\r\nbob line 1\r\n");
  Keys({tkc::kF4});
  // A second print appends an equal copy: the first printout is 60 bytes, so the file reaches 120.
  EXPECT_EQ(ReadFile(dir_ / "lpt1.txt").size(), 2 * 60u);
  EXPECT_FALSE(std::filesystem::exists(mail_dir() / "JO.TMP"));
}

}  // namespace
}  // namespace pelk::mail::testing
