// The mailer's screen and keys over a headless console: the list, the
// movement keys, the header window toggle, showing a message and the marks
// it leaves in the mailbox.

#include <gtest/gtest.h>

#include "mail/test_mailer_fixture.h"
#include "platform/dos/exec.h"
#include "screen/palette.h"

namespace pelk::mail {
namespace {

namespace k = toolkit;
using testing::MailerTest;
using testing::Message;
using testing::ReadFile;
using testing::WriteFile;

// Entry i is the message from "m<i>", with m1 first in the file, so the newest entry is the last
// one written and is drawn on row 7.
std::string Messages(int count, int body_lines = 2) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += Message("m" + std::to_string(i), body_lines);
  return text;
}

// With user JO and no mail, the frame still shows JO.MSG, the title and the key rows, but the
// count on row 3 and the header window on row 19 stay blank.
TEST_F(MailerTest, AnEmptyMailboxShowsOnlyNoMailFor) {
  Start();
  EXPECT_EQ(Text(5, 7, 15), "No Mail for JO ");
  EXPECT_EQ(Text(3, 3, 10), "          ");
  EXPECT_EQ(Text(3, 19, 10), "          ") << "no header window contents";
  EXPECT_EQ(Text(29, 2, 23), "Pelk - Email for Novell");
  EXPECT_EQ(Text(3, 2, 6), "JO.MSG");
  EXPECT_EQ(Text(5, 5, 5), "Lines");
  EXPECT_EQ(Text(4, 23, 8), "f1: Help");
  // At 25 rows the lower key row is row 24, that is rows - 1.
  EXPECT_EQ(Text(65, 24, 13), "f10: Reply-to");
  // Movement, Del, 9 and 0 do nothing on an empty mailbox.
  Keys({k::kDown, k::kUp, k::kDel, k::kHome, k::kPgUp, '9', '0'});
  EXPECT_EQ(Text(5, 7, 15), "No Mail for JO ");
  EXPECT_FALSE(mailer_->changes_pending());
}

// With three messages the list puts entry 3 on top, and the bar starts on it.
TEST_F(MailerTest, ThreeMessagesNewestOnTopUnderTheBar) {
  WriteFile(mailbox(), Messages(3));
  Start();
  const screen::Palette& p = mailer_->palette();
  EXPECT_EQ(Text(3, 3, 15), "3 messages     ");
  EXPECT_EQ(mailer_->position().low, 1);
  EXPECT_EQ(mailer_->position().high, 3);
  EXPECT_EQ(mailer_->position().current, 3);
  for (int row = 7; row <= 9; ++row) {
    SCOPED_TRACE(row);
    // Column 3 counts list rows from the top rather than entry numbers: row 7 reads 1 although it
    // shows entry 3.
    EXPECT_EQ(Text(3, row, 1), std::to_string(row - 6));
    EXPECT_EQ(CellAt(6, row).ch, 7) << "unread bullet";
  }
  // The Lines column reads 6 for each of these messages.
  EXPECT_EQ(Text(7, 7, 1), "6");
  EXPECT_EQ(Text(12, 7, 15), "m3@example.org ");
  EXPECT_EQ(Text(44, 7, 10), "about m3  ");
  EXPECT_EQ(CellAt(2, 7).ch, 222);
  EXPECT_EQ(CellAt(79, 7).ch, 221);
  // Only the row under the bar takes the status colours; every other row shows its number
  // highlighted and its sender in the normal colours.
  EXPECT_EQ(CellAt(3, 7).attr, p.status.Attr()) << "the bar";
  EXPECT_EQ(CellAt(3, 8).attr, p.highlight.Attr());
  EXPECT_EQ(CellAt(12, 8).attr, p.normal.Attr());
  // The header window shows the current message.
  EXPECT_EQ(Text(3, 20, 16), "m3@example.org  ");
  EXPECT_EQ(Text(3, 21, 10), "about m3  ");
}

// LINEMODE 1 drops the header window, so the page size is 15: with 40 entries high is 40 and low
// is 40 - 15 + 1 = 26, and the 15th row (row 21) shows m26.
TEST_F(MailerTest, FortyMessagesShowTheNewestFifteen) {
  WriteFile(mailbox(), Messages(40));
  WriteFile(mail_dir() / "MAILER.CFG", "LINEMODE 1\r\n");
  Start();
  EXPECT_EQ(Text(3, 3, 15), "40 messages    ");
  EXPECT_EQ(mailer_->position().low, 26);
  EXPECT_EQ(mailer_->position().high, 40);
  EXPECT_EQ(Text(12, 7, 4), "m40@");
  EXPECT_EQ(Text(3, 21, 2), "15");
  EXPECT_EQ(Text(12, 21, 4), "m26@");
  EXPECT_EQ(CellAt(3, 7).attr, mailer_->palette().status.Attr());
}

TEST_F(MailerTest, MovementKeys) {
  WriteFile(mailbox(), Messages(40, 0));
  Start();  // header window on: page size 11
  struct Step {
    int key;
    int low, high, current;
  };
  // Each step starts from the position the step before it left, so the table must run in order.
  // Down at 40 sets high to 39 and low to 39 - 11 + 1 = 29, and each PgDn moves current 11 entries
  // older.
  const Step steps[] = {
      {k::kUp, 30, 40, 40},     // the newest: Up leaves the cursor
      {k::kDown, 29, 39, 39},   // the window moves with the bar
      {k::kPgDn, 18, 28, 28},
      {k::kPgDn, 7, 17, 17},
      {k::kPgDn, 1, 11, 6},     // LowEntry 7 - 15 < 1: straight to 1
      {k::kEnd, 1, 11, 1},
      {k::kDown, 1, 11, 1},     // the oldest: Down leaves the cursor
      {k::kUp, 2, 12, 2},
      {k::kHome, 30, 40, 40},
      {k::kPgUp, 30, 40, 40},
      {k::kLeft, 30, 40, 40},   // Left is Up
      {k::kMouseDown, 29, 39, 39},
      {k::kRight, 28, 38, 38},  // Right is Down
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.key);
    Keys({s.key});
    EXPECT_EQ(mailer_->position().low, s.low);
    EXPECT_EQ(mailer_->position().high, s.high);
    EXPECT_EQ(mailer_->position().current, s.current);
  }
}

// Low 13 minus 15 is -2, which is below 1, so PgDn goes straight to the oldest entry, as it does
// from low 7 in the test above.
TEST_F(MailerTest, PgDnWithLowEntryBetween12And15GoesToTheStart) {
  WriteFile(mailbox(), Messages(30, 0));
  Start();
  mailer_->position().low = 13;
  mailer_->position().current = 20;
  Keys({k::kPgDn});
  EXPECT_EQ(mailer_->position().low, 1);
}

// With three messages, End puts the oldest entry, entry 1, under the bar on row 9. Del then marks
// it at column 11 and the bar stays put, and a second Del clears the mark.
TEST_F(MailerTest, DelTogglesTheMarkAndKeepsTheOldestCurrent) {
  WriteFile(mailbox(), Messages(3));
  Start();
  Keys({k::kEnd, k::kDel});
  EXPECT_TRUE(mailer_->index().Entry(1).delete_mark);
  EXPECT_EQ(mailer_->position().current, 1);
  EXPECT_EQ(CellAt(11, 9).ch, 254);
  EXPECT_TRUE(mailer_->changes_pending());
  Keys({k::kDel});
  EXPECT_FALSE(mailer_->index().Entry(1).delete_mark);
  EXPECT_EQ(CellAt(11, 9).ch, ' ');
}

// Del on the newest message followed by ExitMailbox leaves the file holding exactly m1's message.
// Once that last message is marked too, Alt-U leaves no mailbox file at all and the list shows No
// Mail.
TEST_F(MailerTest, DelThenQuitRemovesTheMessageAndDeletingAllLeavesNoFile) {
  WriteFile(mailbox(), Messages(2));
  Start();
  Keys({k::kDel});  // the newest
  mailer_->ExitMailbox();
  EXPECT_EQ(ReadFile(mailbox()), Message("m1"));

  mailer_->ReadMailbox();
  Keys({k::kDel});
  Keys({k::AltLetter('U')});
  EXPECT_FALSE(std::filesystem::exists(mailbox()));
  EXPECT_EQ(Text(5, 7, 15), "No Mail for JO ");
}

// F3, '3' and Alt-X each end the loop; F8, whose key-bar slot is blank, and F4 return true.
TEST_F(MailerTest, QuitKeysEndTheLoopAndF8DoesNothing) {
  Start();
  for (int key : {k::kF3, int{'3'}, k::AltLetter('X')}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(mailer_->RunKey(key));
  }
  EXPECT_TRUE(mailer_->RunKey(k::kF8));
  EXPECT_TRUE(mailer_->RunKey(k::kF4));
}

// Alt-F switches line mode 2 to 1 and back again. Switching to 1 blanks row 18's rule and the
// header window, and writes MAILER.CFG with CRLF line ends.
TEST_F(MailerTest, AltFTogglesTheHeaderWindowAndSavesTheConfiguration) {
  WriteFile(mailbox(), Messages(3));
  Start();
  EXPECT_EQ(CellAt(2, 18).ch, 196) << "separator line";
  Keys({k::AltLetter('F')});
  EXPECT_EQ(config_.line_mode, 1);
  EXPECT_EQ(CellAt(2, 18).ch, ' ');
  EXPECT_EQ(Text(3, 20, 10), "          ");
  std::string saved = ReadFile(mail_dir() / "MAILER.CFG");
  EXPECT_NE(saved.find("\r\nLinemode:  1   (No header display window)\r\n"), std::string::npos);
  EXPECT_NE(saved.find("\r\nUsername:  JO\r\n"), std::string::npos);
  Keys({k::AltLetter('F')});
  EXPECT_EQ(config_.line_mode, 2);
  EXPECT_EQ(CellAt(2, 18).ch, 196);
  EXPECT_EQ(Text(3, 20, 4), "m3@e");
}

// An envelope line, a folded Received header, Message-ID and Lines all come before From and
// Subject; the filtered view shows only From and Subject, a blank row, then the body.
const std::string kFiltered =
    "From ann@x Sat Dec 12 10:00:00 2026\n"
    "Received: from a\n"
    "\tby b\n"
    "Message-ID: <1@a>\n"
    "Lines: 1\n"
    "From: ann@x\n"
    "Subject: hello\n"
    "\n"
    "Hi there\n";

TEST_F(MailerTest, EnterPagesTheFilteredMessageAndMarksItRead) {
  WriteFile(mailbox(), kFiltered);
  Start();
  EXPECT_EQ(CellAt(6, 7).ch, 7);
  bool paged = false;
  // Look at the pager's screen while it waits for that key.
  tk_->SetIdle([&] {
    if (paged) return;
    paged = true;
    EXPECT_EQ(Text(1, 1, 11), "From: ann@x");
    EXPECT_EQ(Text(1, 2, 14), "Subject: hello");
    EXPECT_EQ(Text(1, 4, 8), "Hi there");
    EXPECT_EQ(CellAt(1, 1).attr, console::Attr::Of(screen::kGreen, screen::kBlack));
    EXPECT_EQ(Text(28, 25, 25), " Press ENTER to continue ");
  });
  // Scripted ahead of Enter: after 100 ms the pager gets "x" as its last key.
  backend_->Wait(std::chrono::milliseconds(100)).Type("x");
  Keys({k::kEnter});
  EXPECT_TRUE(paged);
  EXPECT_EQ(CellAt(6, 7).ch, ' ') << "the bullet goes";
  EXPECT_EQ(Text(12, 7, 5), "ann@x");
  // The extract file is gone once the message has been shown; the read mark is written back at
  // exit as a "Status: Read" header after the other headers.
  EXPECT_FALSE(std::filesystem::exists(mail_dir() / "JO.TMP"));
  EXPECT_TRUE(mailer_->changes_pending());
  mailer_->ExitMailbox();
  EXPECT_NE(ReadFile(mailbox()).find("Subject: hello\nStatus: Read\n\nHi there\n"),
            std::string::npos);
}

TEST_F(MailerTest, ALongMessagePausesWithMoreEveryRowsLessTwoLines) {
  std::string text = "From a@x d\n\n";
  for (int i = 3; i <= 60; ++i) text += "line " + std::to_string(i) + "\n";
  WriteFile(mailbox(), text);  // unfiltered, the extract holds all 60 lines
  WriteFile(mail_dir() / "MAILER.CFG", "FILTER N\r\n");
  Start();
  int mores = 0;
  std::vector<std::string> last_lines;
  tk_->SetIdle([&] {
    if (Text(73, 1, 8) == " MORE...") {
      ++mores;
      last_lines.push_back(Text(1, 23, 8) + "|" + Text(1, 24, 8));
    }
  });
  // "a" and "b" answer the two MORE pauses and "c" the prompt after the last part; ScriptDone
  // confirms that all three keys were read.
  backend_->Wait(std::chrono::milliseconds(100)).Type("a");
  backend_->Wait(std::chrono::milliseconds(100)).Type("b");
  backend_->Type("c");
  Keys({k::kEnter});
  EXPECT_EQ(mores, 2);
  EXPECT_EQ(last_lines,
            (std::vector<std::string>{"line 23 |        ", "line 45 |line 46 "}));
  EXPECT_TRUE(backend_->ScriptDone());
}

// The VIEW setting runs through the command interpreter with the extract's bare name appended, and
// the message then counts as read.
TEST_F(MailerTest, ViewRunsThroughTheCommandInterpreter) {
  WriteFile(mailbox(), Messages(1));
  WriteFile(mail_dir() / "MAILER.CFG", "VIEW less -R\r\n");
  Start();
  dos::FakeLauncher launcher;
  dos::SetLauncher(&launcher);
  Keys({k::kLeftClick});
  ASSERT_EQ(launcher.calls().size(), 1u);
  EXPECT_TRUE(launcher.calls()[0].interpreter);
  EXPECT_EQ(launcher.calls()[0].tail, "/C less -R JO.TMP");
  EXPECT_EQ(mailer_->index().Entry(1).read_flag, 1);

  // A failed start shows the shell-error box; the message is still read.
  mailer_->index().Entry(1).read_flag = 0;
  // The launcher now fails with kFileNotFound; the idle hook watches row 18 for the error box,
  // which reads "#2".
  launcher.set_result(dos::Status(dos::kFileNotFound));
  bool boxed = false;
  tk_->SetIdle([&] { boxed = boxed || Row(18).find("   SHELL ERROR #2  ") != std::string::npos; });
  backend_->Wait(std::chrono::milliseconds(100)).Type("x");
  Keys({k::kEnter});
  dos::SetLauncher(nullptr);
  EXPECT_TRUE(boxed);
  EXPECT_EQ(mailer_->index().Entry(1).read_flag, 1);
}

// IdleFor(3) moves the fixture's clock three seconds on from 10:00:00.
TEST_F(MailerTest, ClockTicksAtColumn71) {
  Start();
  IdleFor(3);
  EXPECT_EQ(Text(71, 3, 8), "10:00:03");
}

// /w turns window mode on: the border cells are blank and no clock appears at column 71.
TEST_F(MailerTest, WindowModeHasABlankBorderAndNoClock) {
  args_ = {"/x", "/w"};
  Start();
  EXPECT_TRUE(config_.window_mode);
  EXPECT_EQ(CellAt(1, 1).ch, ' ');
  EXPECT_EQ(CellAt(40, 25).ch, ' ');
  IdleFor(2);
  EXPECT_EQ(Text(71, 3, 8), "        ");
}

// At 43 rows the page holds 43 - 14 = 29 entries with the header window and 33 without it. The key
// rows are 41 and 42, and the 29th list row is row 35.
TEST_F(MailerTest, FortyThreeRowsHoldTwentyNineOrThirtyThreeEntries) {
  WriteFile(mailbox(), Messages(40, 0));
  WriteFile(mail_dir() / "MAILER.CFG", "EGAMODE Y\r\n");
  Start(43);
  ASSERT_EQ(mailer_->rows(), 43);
  EXPECT_EQ(mailer_->position().page_size, 29);
  EXPECT_EQ(Text(4, 41, 3), "f1:");
  EXPECT_EQ(Text(3, 35, 2), "29");
  Keys({k::AltLetter('F')});
  EXPECT_EQ(mailer_->position().page_size, 33);
}

TEST_F(MailerTest, NoReReadingWhileAMessageIsShown) {
  WriteFile(mailbox(), Messages(2));
  Start();
  // Down puts the older message, entry 1, under the bar, so that Enter shows it.
  Keys({k::kDown});  // the older message
  // New mail arrives while the pager waits for its last key.
  tk_->SetIdle([&] {
    // The hook appends a third message once and runs the mailer's idle work on every call. While
    // the pager waits for 7 seconds the index is not re-read, so the count stays 2 and only entry
    // 1 is marked read.
    static bool appended = false;
    if (!appended) WriteFile(mailbox(), Messages(2) + Message("late"));
    appended = true;
    mailer_->IdleHandler();
  });
  backend_->Wait(std::chrono::seconds(7)).Type("x");
  Keys({k::kEnter});
  EXPECT_EQ(mailer_->index().MessageCount(), 2);
  EXPECT_EQ(mailer_->index().Entry(1).read_flag, 1) << "the message shown";
  EXPECT_EQ(mailer_->index().Entry(2).read_flag, 0);
}

}  // namespace
}  // namespace pelk::mail

namespace pelk::mail {
namespace {

TEST_F(MailerTest, ChoosingAnotherMailFileReadsItUnderItsOwnLock) {
  WriteFile(mailbox(), testing::Message("own"));
  WriteFile(mail_dir() / "SAVED.MSG", testing::Message("a") + testing::Message("b"));
  Start();
  // An empty choice is a cancel; then SAVED.MSG becomes the display name and, without its
  // extension, the lock name, so its lock is SAVED.LCK and the next read lists its two messages.
  mailer_->ChooseMailFile("");  // cancelled: nothing changes
  EXPECT_EQ(config_.mailbox_name, "JO.MSG");
  mailer_->ChooseMailFile("SAVED.MSG");
  EXPECT_EQ(config_.display_name, "SAVED.MSG");
  EXPECT_EQ(config_.lock_name, "SAVED");
  EXPECT_EQ(mailer_->LockPath().filename(), "SAVED.LCK");
  mailer_->ReadMailbox();
  EXPECT_EQ(Text(3, 3, 15), "2 messages     ");
  EXPECT_EQ(Text(3, 2, 9), "SAVED.MSG");
}

TEST_F(MailerTest, TheDiagnosticDisplayShowsThePositionThriceAndGoesWhenTurnedOff) {
  WriteFile(mailbox(), testing::Message("a"));
  Start();
  // '~' turns the diagnostic display on, and after Down the heading row shows the position three
  // times. One second of idle puts the heap line on row 4, and a second '~' brings back the
  // heading, row 4's rule and the count.
  Keys({'~', k::kDown});
  // Before the correction, then twice after it, one after the other.
  EXPECT_EQ(Text(5, 5, 24), "0 1 0   1 1 1   1 1 1   ");
  IdleFor(1);
  EXPECT_EQ(Text(3, 4, 16), "Heap Available: ");
  Keys({'~'});
  EXPECT_EQ(Text(5, 5, 5), "Lines");
  EXPECT_EQ(CellAt(3, 4).ch, 196) << "the frame's line again";
  EXPECT_EQ(Text(3, 4, 16), std::string(16, '\xC4'));
  EXPECT_EQ(Text(3, 3, 15), "1 message      ");
}

// The host name is UTF-8. Row 2 shows it converted and cut short, so column 28 and the title keep
// their place, while MailboxPath keeps the whole name.
TEST_F(MailerTest, ALongOrAccentedMailFileNameIsShownInTheCodePageBeforeTheTitle) {
  // Host names are UTF-8 and may be long; the top row shows the code page
  // and leaves the title its place, while the file itself is the whole name.
  const std::string name = "\xC3\x9C" "berweisungen-und-Rechnungen-2024.MSG";
  WriteFile(mail_dir() / name, testing::Message("a"));
  Start();
  const std::string title = Text(28, 2, 24);  // a blank, then the title
  mailer_->ChooseMailFile(name);
  mailer_->ReadMailbox();
  EXPECT_EQ(Text(3, 3, 9), "1 message");
  EXPECT_EQ(Text(3, 2, 13), "\x9A" "berweisungen");
  EXPECT_EQ(Text(28, 2, 24), title);
  EXPECT_EQ(mailer_->MailboxPath().filename(), name);
}

TEST_F(MailerTest, TheDiagnosticDisplayShowsTheKeyAndTheEntrysLines) {
  WriteFile(mailbox(), testing::Message("a"));
  Start();
  Keys({'~'});
  EXPECT_TRUE(mailer_->diagnostic());
  // With the diagnostic display on, row 3 shows the key typed as a character and as its code ("x
  // 120"), followed by the entry and its line count.
  Keys({'x'});
  EXPECT_EQ(Text(3, 3, 10), "x 120 1 6 ");
  Keys({'~'});
  EXPECT_FALSE(mailer_->diagnostic());
}

}  // namespace
}  // namespace pelk::mail
