// The utilities through the mailer's keys: Alt-S with new mail arriving
// while the name is typed, Alt-Z with pending marks, F7 switching mail
// files, F1, F5 and Alt-A with MAILER.CFG read again, the add-on hot keys.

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

// The message as the extraction copies it: CR LF lines.
std::string Saved(std::string_view tag) {
  // Puts a CR before each LF, so "x\ny\n" becomes "x\r\ny\r\n".
  std::string out;
  for (char ch : Message(tag)) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

// A launcher whose programs do something to the volume when they run.
class ActingLauncher : public dos::FakeLauncher {
 public:
  std::function<void(std::string_view program)> act;
  // act runs before FakeLauncher records the call, so whatever the program changes on the volume
  // is there when Exec returns to the mailer.
  dos::Result<int> Exec(std::string_view program, std::string_view tail) override {
    if (act) act(program);
    return FakeLauncher::Exec(program, tail);
  }
};

class UtilitiesTest : public MailerTest {
 protected:
  // The launcher is installed for the test's lifetime and cleared again in the destructor.
  UtilitiesTest() { dos::SetLauncher(&launcher_); }
  ~UtilitiesTest() override { dos::SetLauncher(nullptr); }
  // Keys for the next key reads (before the main loop's key runs them).
  void Then(std::string_view typed) { backend_->Wait(std::chrono::milliseconds(10)).Type(typed); }
  // Each scripted key comes 10 ms after the one before it, giving the idle handler a pass between
  // keys.
  void ThenKey(uint8_t scan, uint8_t ch) { backend_->Wait(std::chrono::milliseconds(10)).Key(scan, ch); }

  ActingLauncher launcher_;
};

TEST_F(UtilitiesTest, SaveMsgKeepsTheMessageChosenWhileNewMailArrives) {
  WriteFile(mailbox(), Message("a") + Message("b"));
  Start();
  Keys({k::kDown});  // the older message, a
  bool appended = false;
  // When the "Filename:" prompt shows on row 23, a newer message is added to the mailbox once; the
  // appended flag keeps it from being written again.
  tk_->SetIdle([&] {
    if (!appended && Text(3, 23, 9) == "Filename:") {
      WriteFile(mailbox(), Message("a") + Message("b") + Message("late"));
      appended = true;
    }
    mailer_->IdleHandler();
  });
  // Seven seconds pass at the prompt before NOTES is typed, so the new mail lands while the name
  // is still being entered.
  backend_->Wait(std::chrono::seconds(7)).Type("NOTES");
  ThenKey(0x1C, 13);
  Keys({k::AltLetter('S')});
  ASSERT_TRUE(appended);
  // Only message a is written, with its envelope line and CR LF lines, not the message the bar
  // would be on after the mailbox is read again.
  EXPECT_EQ(ReadFile(mail_dir() / "NOTES.MSG"), Saved("a")) << "the envelope line kept";
  EXPECT_FALSE(std::filesystem::exists(mail_dir() / "JO.TMP"));
  // Only after this idle time does the mailer read the three messages.
  IdleFor(6);  // now the new mail is read
  EXPECT_EQ(mailer_->index().MessageCount(), 3);
  EXPECT_EQ(mailer_->position().current, 1) << "the bar stays on a";

  // The second save goes to the same NOTES.MSG and is added after a.
  Keys({k::kHome});  // the newest, late
  backend_->Type("NOTES");
  ThenKey(0x1C, 13);
  Keys({k::AltLetter('S')});
  EXPECT_EQ(ReadFile(mail_dir() / "NOTES.MSG"), Saved("a") + Saved("late")) << "appended";
}

TEST_F(UtilitiesTest, FlushCtrlZKeepsTheMarksAndShowsTheMailAfterTheCtrlZ) {
  // The reader stops at the Ctrl-Z, so only a and b are counted, as the next assert checks.
  WriteFile(mailbox(), Message("a") + Message("b") + "\x1A" + Message("c"));
  Start();
  ASSERT_EQ(mailer_->index().MessageCount(), 2);
  Keys({k::kDown, k::kDel});  // a marked for deletion
  Keys({k::AltLetter('Z')});
  // Message a is gone because its deletion mark was written first, and the Ctrl-Z is now a CR in
  // front of c.
  std::string expected = Message("b") + "\r" + Message("c");
  EXPECT_EQ(ReadFile(mailbox()), expected);
  EXPECT_FALSE(mailer_->changes_pending());
  EXPECT_EQ(Text(3, 3, 15), "1 message      ");
  // After the flush the lock file is removed and screen slot 1 is freed.
  EXPECT_FALSE(std::filesystem::exists(lock_file()));
  EXPECT_FALSE(tk_->SlotUsed(1));
}

TEST_F(UtilitiesTest, MailFilesSwitchesToAFolderAndBack) {
  WriteFile(mailbox(), Message("own"));
  WriteFile(mail_dir() / "NOTES.MSG", Message("n1") + Message("n2"));
  // The mailbox is dated an hour back, so NOTES.MSG is the newest file and comes first in the
  // list.
  std::filesystem::last_write_time(mailbox(), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  Start();
  std::string listed;
  // The idle callback copies two list rows while the picker waits for its key.
  tk_->SetIdle([&] { listed = Text(15, 11, 9) + "|" + Text(15, 12, 9); });
  ThenKey(0x1C, 13);  // the newest: NOTES.MSG
  Keys({'7'});
  EXPECT_EQ(listed, "NOTES.MSG|JO.MSG   ");
  EXPECT_EQ(config_.mailbox_name, "NOTES.MSG");
  EXPECT_EQ(Text(3, 2, 9), "NOTES.MSG");
  EXPECT_EQ(Text(3, 3, 15), "2 messages     ");
  EXPECT_EQ(mailer_->LockPath().filename(), "NOTES.LCK");

  // Scan 0x50 is the down arrow; it moves to JO.MSG, the second entry.
  ThenKey(0x50, 0);
  ThenKey(0x1C, 13);
  Keys({k::kF7});
  EXPECT_EQ(config_.mailbox_name, "JO.MSG");
  EXPECT_FALSE(config_.other_mail_file);
  EXPECT_EQ(Text(3, 3, 15), "1 message      ");

  // Escape closes the picker and leaves the current mailbox in place.
  ThenKey(0x01, 27);  // Esc leaves the mailbox as it is
  Keys({k::kF7});
  EXPECT_EQ(config_.mailbox_name, "JO.MSG");
}

TEST_F(UtilitiesTest, NoMailFilesIsToldAndNothingChanges) {
  Start();
  std::string row13;
  tk_->SetIdle([&] { row13 = Row(13); });
  // A space dismisses the notice; ScriptDone then shows that the notice read that key.
  ThenKey(0x39, ' ');
  Keys({k::kF7});
  EXPECT_NE(row13.find(" No Mail Files "), std::string::npos) << row13;
  EXPECT_TRUE(backend_->ScriptDone());
  EXPECT_EQ(Text(5, 7, 15), "No Mail for JO ");
}

TEST_F(UtilitiesTest, HelpOpensOnTheIndexAndEscReturnsToTheList) {
  WriteFile(mailbox(), Message("a"));
  std::filesystem::create_directories(dir_.path() / "PELK");
  // A help file with a single topic, Help_Index, whose text is checked on row 6.
  WriteFile(dir_.path() / "PELK" / "LAN_PELK.HLP", "~B,Help_Index\nThe index of Pelk's help.\n~E\n");
  Start();
  const std::string list_row = Row(7);
  std::string shown;
  tk_->SetIdle([&] { shown = Text(2, 6, 25); });
  ThenKey(0x01, 27);
  Keys({k::kF1});
  EXPECT_EQ(shown, "The index of Pelk's help.");
  // Closing help restores the list row exactly as it was.
  EXPECT_EQ(Row(7), list_row);
}

TEST_F(UtilitiesTest, TheConfigurationPageComesBackInTheNewColoursAndMode) {
  WriteFile(mailbox(), Message("a"));
  WriteFile(mail_dir() / "MAILER.CFG", "COLOR Y\r\n");
  Start(50);
  // A 50-row start still gives 25 rows while the configuration has no EGAMODE Y.
  ASSERT_EQ(mailer_->rows(), 25);
  ASSERT_EQ(mailer_->palette(), screen::kColorPalette);
  // SETPAGE.EXE rewrites MAILER.CFG when it runs, so F5 must read the configuration again to pick
  // up mono colours and 50 rows.
  launcher_.act = [&](std::string_view program) {
    if (program.ends_with("SETPAGE.EXE")) WriteFile(mail_dir() / "MAILER.CFG", "COLOR N\r\nEGAMODE Y\r\n");
  };
  Keys({k::kF5});
  EXPECT_EQ(launcher_.calls().back().program, dir_.path().string() + "\\PELK\\SETPAGE.EXE");
  EXPECT_EQ(launcher_.calls().back().tail, "/C /A /N");
  EXPECT_EQ(mailer_->palette(), screen::kMonoPalette);
  EXPECT_EQ(mailer_->rows(), 50);
  EXPECT_EQ(Text(4, 48, 8), "f1: Help") << "the frame drawn anew at 50 rows";
  EXPECT_EQ(CellAt(12, 7).attr, screen::kMonoPalette.status.Attr()) << "the list in the new colours";
}

TEST_F(UtilitiesTest, AddOnsByTheirHotKeysAndTheManagersChangesReadAgain) {
  WriteFile(mailbox(), Message("a"));
  WriteFile(mail_dir() / "MAILER.CFG",
            "COLOR N\r\nADD-ON: FILE 2 calc\r\nADD-ON: PARM 2 -q\r\nADD-ON: COMP 2 Y\r\n"
            "ADD-ON: FILE 3 notes\r\nADD-ON: SCAN 3 120\r\n");
  Start();
  // Alt-F2 starts slot 2, which runs through the command interpreter with its PARM after the file
  // name.
  Keys({k::AltFunctionKey(2)});
  ASSERT_EQ(launcher_.calls().size(), 1u);
  EXPECT_TRUE(launcher_.calls()[0].interpreter);
  EXPECT_EQ(launcher_.calls()[0].tail, "/c calc -q/A /B");
  // Slot 3's SCAN 120 is the key code of 'x', so that key starts notes.
  Keys({'x'});
  EXPECT_EQ(launcher_.calls().back().tail, "/c notes ");
  Keys({k::AltFunctionKey(1)});
  // Slot 1 has no FILE, yet its hot key still runs the interpreter with an empty program.
  EXPECT_EQ(launcher_.calls().back().tail, "/c  ") << "an empty slot still runs the interpreter";

  // ADD-ON.EXE adds a slot 4 entry to MAILER.CFG, which Alt-A must read back in.
  launcher_.act = [&](std::string_view program) {
    if (program.ends_with("ADD-ON.EXE")) {
      WriteFile(mail_dir() / "MAILER.CFG", ReadFile(mail_dir() / "MAILER.CFG") + "ADD-ON: FILE 4 clock\r\n");
    }
  };
  Keys({k::AltLetter('A')});
  EXPECT_EQ(launcher_.calls().back().tail, "/B /A /N");
  // add_ons is 0-based, so index 3 holds slot 4.
  EXPECT_EQ(config_.add_ons[3].file, "clock");
  mailer_->StartAddOn(4);  // as the Add-On Applications menu starts it
  EXPECT_EQ(launcher_.calls().back().tail, "/c clock ");
}

TEST_F(UtilitiesTest, RedirectAndTheShellFromTheirKeys) {
  WriteFile(mailbox(), Message("a"));
  Start();
  // The name is scripted before Alt-R, so it is read at the redirect prompt and written with the
  // domain added.
  Then("bob");
  ThenKey(0x1C, 13);
  Keys({k::AltLetter('R')});
  EXPECT_EQ(ReadFile(mail_dir() / "redirect.dat"), "bob@pelk.invalid\r\n");
  const std::string list_row = Row(7);
  Keys({k::AltLetter('D')});
  // The DOS shell runs the interpreter with a tail of a single space.
  EXPECT_EQ(launcher_.calls().back().tail, " ");
  EXPECT_TRUE(launcher_.calls().back().interpreter);
  EXPECT_EQ(Row(7), list_row) << "the same list afterwards";
}

TEST_F(UtilitiesTest, TheMenusItemsRunTheUtilities) {
  WriteFile(mailbox(), Message("a"));
  WriteFile(mail_dir() / "MAILER.CFG", "ADD-ON: FILE 5 calc\r\nADD-ON: DESC 5 Calculator\r\n");
  Start();
  // The letters are read by the '/' menu: u opens Utilities and r picks Redirect mail.
  Then("ur");  // Utilities, Redirect mail
  Then("ann");
  ThenKey(0x1C, 13);
  Keys({'/'});
  EXPECT_EQ(ReadFile(mail_dir() / "redirect.dat"), "ann@pelk.invalid\r\n");

  Then("ud");  // Utilities, DOS Shell
  Keys({'/'});
  ASSERT_FALSE(launcher_.calls().empty());
  EXPECT_EQ(launcher_.calls().back().tail, " ");

  // The first entry in add-On apps is the manager, so one down arrow reaches slot 5.
  Then("o");  // add-On apps: the manager, then slot 5
  ThenKey(0x50, 0);
  ThenKey(0x1C, 13);
  Keys({'/'});
  EXPECT_EQ(launcher_.calls().back().tail, "/c calc ");
}

}  // namespace
}  // namespace pelk::mail
