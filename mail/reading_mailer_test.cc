// Reading MIME mail through the mailer: the list's decoded senders and
// subjects, the pager's decoded text and attachment lines, and F8.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "mail/mime/test_mime_messages.h"
#include "mail/test_mailer_fixture.h"

namespace pelk::mail::testing {
namespace {

using namespace std::chrono_literals;
namespace fixtures = mime::testing;
namespace tkc = toolkit;

// Keyboard scan codes passed to the backend along with the character: 0 for F8, 13 for Enter, 27
// for Esc.
constexpr uint8_t kF8Scan = 0x42;
constexpr uint8_t kEnterScan = 0x1C;
constexpr uint8_t kEscScan = 0x01;

class ReadingTest : public MailerTest {
 protected:
  // The mailbox is written before Start so that the mailer indexes it at start-up. Attachments are
  // saved under dir_/home.
  void StartWith(const std::string& mailbox_text) {
    WriteFile(mailbox(), mailbox_text);
    Start();
    mailer_->set_save_directory(dir_ / "home");
    std::filesystem::create_directories(dir_ / "home");
  }
  // Keys come after a pause, so that the screen can be looked at while
  // each one is awaited.
  void Enter() { backend_->Wait(100ms).Key(kEnterScan, 13); }
  void F8() { backend_->Wait(100ms).Key(kF8Scan, 0); }
  void Esc() { backend_->Wait(100ms).Key(kEscScan, 27); }
  void Type(std::string_view text) { backend_->Wait(100ms).Type(text); }
  void Backspaces(int count) {
    // Scan code 0x0E with character 8 is Backspace.
    for (int i = 0; i < count; ++i) backend_->Wait(100ms).Key(0x0E, 8);
  }
  // Every text the bottom row showed while a key was awaited, once each in
  // order, and the pager's first screen rows.
  void WatchPager() {
    // Runs while a key is awaited. Row 25 is the bottom row, and a row is recorded only when it
    // differs from the last one recorded.
    tk_->SetIdle([this] {
      const std::string bottom = Row(25);
      if (bottom_rows_.empty() || bottom_rows_.back() != bottom) bottom_rows_.push_back(bottom);
      // page_ is filled only once, at the first wait, so it keeps the pager's first screen and not
      // later parts.
      if (page_.empty()) {
        for (int row = 1; row <= 24; ++row) page_.push_back(Row(row));
      }
    });
  }
  bool BottomShowed(std::string_view text) const {
    for (const std::string& row : bottom_rows_) {
      if (row.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::vector<std::string> bottom_rows_;
  std::vector<std::string> page_;
};

// Pads with blanks to `width`, or cuts a longer text down to it.
std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

TEST_F(ReadingTest, TheListShowsSendersAndSubjectsDecodedAndCutAfterwards) {
  const std::string long_subject = "=?UTF-8?Q?Sommerfest_=E2=80=93_Anmeldung_und_Programm_f=C3=BCr_" 
                                   "alle_Kolleginnen?=";
  // The list shows the messages in reverse of the mailbox's order: bob, the last one, is on row 7
  // and the first message is on row 9.
  StartWith(fixtures::InMailbox(fixtures::Utf8QuotedPrintable()) +
            fixtures::InMailbox("From: =?ISO-8859-1?Q?Fran=E7ois_Dupont-Lef=E8vre_de_la_Tour?= <f@x.fr>\n"
                     "Subject: " + long_subject + "\nMIME-Version: 1.0\n\nx\n") +
            Message("bob"));
  EXPECT_EQ(Text(12, 7, 30), Padded("bob@example.org", 30)) << "plain mail as it stands";
  EXPECT_EQ(Text(44, 7, 35), Padded("about bob", 35));
  // The 30-column sender is cut from the decoded text, so it ends mid-name with a blank at column
  // 30 instead of in an encoded word.
  EXPECT_EQ(Text(12, 8, 30), "Fran\x87ois Dupont-Lef\x8Avre de la ");
  EXPECT_EQ(Text(44, 8, 35), "Sommerfest - Anmeldung und Programm");
  EXPECT_EQ(Text(12, 9, 30), "J\x81rgen M\x81ller <juergen@example");
  EXPECT_EQ(Text(44, 9, 35), Padded("Gr\x81\xE1" "e aus K\x94ln", 35));
  // Two Downs reach row 9. The header window on rows 20 and 21 then shows that message's full
  // texts at 77 columns.
  Keys({tkc::kDown, tkc::kDown});
  EXPECT_EQ(Text(3, 20, 77), Padded("J\x81rgen M\x81ller <juergen@example.de>", 77))
      << "the header window too";
  EXPECT_EQ(Text(3, 21, 77), Padded("Gr\x81\xE1" "e aus K\x94ln", 77));
}

TEST_F(ReadingTest, EnterShowsTheTextAndAttachmentsAndF8SavesOne) {
  // The keys below are only queued, each after a pause. The Enter given to Keys opens the message,
  // and the queued keys then answer the pager's waits in order.
  StartWith(fixtures::InMailbox(fixtures::TextWithPdfAttachment()));
  WatchPager();
  F8();
  Enter();                                            // the number offered: 2
  Enter();                                            // the name offered
  // Any key dismisses the "Saved" notice. The Enter that follows then leaves the pager at its end.
  Type("x");                                          // past "Saved ..."
  Enter();                                            // leaves the pager
  Keys({tkc::kEnter});
  ASSERT_FALSE(page_.empty());
  const std::vector<std::string> expected_page = {
      "From: Ann Lee <ann@example.com>", "To: bob@example.com", "Subject: Report",
      "MIME-Version: 1.0", "Content-Type: multipart/mixed;",
      " boundary=\"------------x5Yq8EYQdOxFH0r7yQnLlTbH\"", "", "Here is the report.", "",
      "[attachment 2: Bericht f\x81r K\x94ln.pdf, application/pdf, 314 bytes]", ""};
  // Rows come back 80 wide, so each expected row is padded to 80.
  for (std::size_t i = 0; i < expected_page.size(); ++i) {
    EXPECT_EQ(page_[i], Padded(expected_page[i], 80));
  }
  EXPECT_TRUE(BottomShowed(" Press ENTER to continue, F8 to save an attachment "));
  EXPECT_TRUE(BottomShowed("Save attachment number: 2"));
  EXPECT_TRUE(BottomShowed("File name: Bericht f\x81r K\x94ln.pdf"));
  EXPECT_TRUE(BottomShowed(" Saved Bericht f\x81r K\x94ln.pdf, 314 bytes "));
  EXPECT_TRUE(backend_->ScriptDone());
  // The file on disk has the name decoded from the attachment, while the screen shows the same
  // name in code page 437.
  const std::filesystem::path saved = dir_ / "home" / "Bericht für Köln.pdf";
  EXPECT_EQ(ReadFile(saved), fixtures::ReportPdfBytes());
  EXPECT_TRUE(mailer_->shown_message().raw.empty()) << "the message's bytes are let go";
  EXPECT_EQ(ReadFile(mailbox()), fixtures::InMailbox(fixtures::TextWithPdfAttachment()))
      << "the mailbox is never written decoded";
}

TEST_F(ReadingTest, F8AsksBeforeReplacingAndTellsWhatWentWrong) {
  StartWith(fixtures::InMailbox(fixtures::TextWithPdfAttachment()));
  WriteFile(dir_ / "home" / "r.pdf", "mine");
  WatchPager();
  // One F8 round: replace the offered number with `number`, clear the offered name with 40
  // Backspaces, and type `name`.
  auto save_as = [&](std::string_view number, std::string_view name) {
    F8();
    Backspaces(1);  // over the number offered
    Type(number);
    Enter();
    Backspaces(40);
    Type(name);
    Enter();
  };
  save_as("2", "r.pdf");
  Type("n");  // keep mine
  F8();
  Backspaces(1);
  Type("7");  // no such part
  Enter();
  // Any key dismisses the error line about part 7.
  Type("x");
  save_as("2", "r.pdf");
  Type("y");  // replace it
  Type("x");
  save_as("2", "nodir/r.pdf");
  Type("x");
  F8();
  Esc();  // leaves the dialog
  Enter();
  Keys({tkc::kEnter});
  EXPECT_TRUE(backend_->ScriptDone());
  EXPECT_TRUE(BottomShowed(" r.pdf exists. Replace it (Y/N)? "));
  EXPECT_TRUE(BottomShowed(" There is no attachment 7 "));
  EXPECT_TRUE(BottomShowed(" Cannot save nodir/r.pdf: No such file or directory "));
  // The file holds the report only because of the "y" answer. The "n" before it left "mine" in
  // place.
  EXPECT_EQ(ReadFile(dir_ / "home" / "r.pdf"), fixtures::ReportPdfBytes());
}

// F8's questions in a pager of 50 rows when the terminal shrinks to 25:
// the part is drawn again and the question over it on the new bottom row
// at once, and the key typed answers it.
TEST_F(ReadingTest, F8sQuestionFollowsTheTerminalWhenItShrinks) {
  WriteFile(mailbox(), fixtures::InMailbox(fixtures::TextWithPdfAttachment()));
  // EGAMODE Y together with Start(50) gives a 50-row screen, which later shrinks to 25 rows.
  WriteFile(mail_dir() / "MAILER.CFG", "EGAMODE Y\r\n");
  Start(50);
  mailer_->set_save_directory(dir_ / "home");
  std::filesystem::create_directories(dir_ / "home");
  WriteFile(dir_ / "home" / "r.pdf", "mine");
  F8();
  Backspaces(1);
  Type("2");
  // Each Snapshot records the screen right after the resize. This first one is taken while the
  // number field is still open.
  backend_->Resize({80, 25}).Snapshot();  // at the part's number
  Enter();
  Backspaces(40);
  Type("r.pdf");
  Enter();
  // Growing and then shrinking again while the replace question waits must still show the question
  // on the new bottom row.
  backend_->Resize({80, 50});
  backend_->Resize({80, 25}).Snapshot();  // at the question
  Type("y");
  Type("x");
  Enter();
  Keys({tkc::kEnter});
  const std::vector<console::Screen>& shown = backend_->Snapshots();
  ASSERT_EQ(shown.size(), 2u);
  // `r` is 1-based like the rows above, but Screen::Get takes 0-based coordinates.
  auto row = [](const console::Screen& s, int r) {
    std::string out;
    for (int col = 0; col < 80; ++col) out += static_cast<char>(s.Get(col, r - 1).ch);
    return out;
  };
  EXPECT_EQ(row(shown[0], 25).substr(1, 25), "Save attachment number: 2");
  // The cursor row is 0-based, so 24 is the bottom row, row 25.
  EXPECT_EQ(shown[0].cursor().row, 24) << "in the field";
  EXPECT_NE(row(shown[1], 25).find(" r.pdf exists. Replace it (Y/N)? "), std::string::npos);
  EXPECT_NE(row(shown[1], 1).find("From"), std::string::npos) << "the part under it";
  EXPECT_EQ(ReadFile(dir_ / "home" / "r.pdf"), fixtures::ReportPdfBytes()) << "y answered it";
  EXPECT_TRUE(backend_->ScriptDone());
}

TEST_F(ReadingTest, MailThatIsNotMimeIsShownAsItAlwaysWasAndF8IsAnyKey) {
  // A 30-line message needs more than one part. The first F8 lands at " MORE...", and the second
  // lands at the end.
  StartWith(Message("bob", 30));
  WatchPager();
  F8();  // at " MORE...": the next part
  F8();  // at the end
  Keys({tkc::kEnter});
  EXPECT_TRUE(backend_->ScriptDone());
  EXPECT_EQ(page_[0].substr(0, 21), "From: bob@example.org");
  EXPECT_TRUE(BottomShowed(" Press ENTER to continue "));
  // Without parts, F8 is never offered in the prompt.
  EXPECT_FALSE(BottomShowed("F8"));
}

// A Ctrl-Z inside a message is one of its characters: the pager shows the
// text after it, plain or decoded (where the decoder shows it as "?").
class CtrlZReadingTest : public ReadingTest {
 protected:
  void ExpectWholeTextShown(const std::string& header) {
    // 0x1A is Ctrl-Z. It is placed mid-line, so that whatever follows it must still be read.
    StartWith(fixtures::InMailbox(header + "From: bob@example.org\nSubject: z\n\nbefore\x1A" "after\nlast line\n"));
    WatchPager();
    Enter();
    Keys({tkc::kEnter});
    EXPECT_TRUE(backend_->ScriptDone());
    EXPECT_NE(std::find(page_.begin(), page_.end(), Padded("last line", 80)), page_.end());
    // "before" is six characters, so the Ctrl-Z takes column 6 as one character and "after" starts
    // at column 7.
    EXPECT_NE(std::find_if(page_.begin(), page_.end(),
                           [](const std::string& row) { return row.starts_with("before") && row.find("after ") == 7; }),
              page_.end());
  }
};

TEST_F(CtrlZReadingTest, PlainMessage) { ExpectWholeTextShown(""); }

TEST_F(CtrlZReadingTest, MimeMessage) {
  ExpectWholeTextShown("MIME-Version: 1.0\nContent-Type: text/plain; charset=us-ascii\n");
}

TEST_F(ReadingTest, SaveMsgsExtractKeepsTheMessageAsItStands) {
  StartWith(fixtures::InMailbox(fixtures::Utf8QuotedPrintable()));
  // With the envelope kept, ExtractMessage copies the message unchanged instead of extracting it
  // for reading.
  mailer_->set_keep_envelope(true);
  ASSERT_TRUE(mailer_->ExtractMessage());
  const std::string extract = ReadFile(mail_dir() / "JO.TMP");
  EXPECT_NE(extract.find("From sender@example.com"), std::string::npos);
  // The extract has CRLF line endings, yet the encoded subject and quoted-printable body are left
  // undecoded.
  EXPECT_NE(extract.find("Subject: =?UTF-8?B?R3LDvMOfZSBhdXMgS8O2bG4=?=\r\n"), std::string::npos);
  EXPECT_NE(extract.find("wir sehen uns n=C3=A4chste Woche"), std::string::npos);
}

}  // namespace
}  // namespace pelk::mail::testing
