// The programs the mailer starts: their paths and switches, the screen
// around them, MAILER.CFG read again after those that may change it, the
// add-on applications, the DOS shell and the file transfer.

#include "mail/launchers/outside_programs.h"

#include <gtest/gtest.h>

#include "mail/context/command_test_fixture.h"
#include "mail/launchers/dos_shell.h"
#include "mail/launchers/file_transfer.h"
#include "mail/launchers/program_start.h"

namespace pelk::mail {
namespace {

// Remembers what the screen showed whenever a program was started.
class WatchingLauncher : public dos::FakeLauncher {
 public:
  // Called before the fake launcher records the call, so the test sees the screen exactly as the
  // started program would find it.
  std::function<void()> on_start;
  dos::Result<int> Exec(std::string_view program, std::string_view tail) override {
    if (on_start) on_start();
    return FakeLauncher::Exec(program, tail);
  }
  dos::Result<int> RunCommandInterpreter(std::string_view tail) override {
    if (on_start) on_start();
    return FakeLauncher::RunCommandInterpreter(tail);
  }
};

class OutsideProgramsTest : public testing::ComposeTest {
 protected:
  OutsideProgramsTest() {
    dos::SetLauncher(&launcher_);
    // A snapshot of rows 1, 16 and 25 is taken at each start. These are the rows where the loading
    // text and the add-on status line appear.
    launcher_.on_start = [this] {
      row1_ = Text(1, 1, 80);
      row16_ = Text(1, 16, 80);
      row25_ = Text(1, 25, 80);
    };
    // Dots fill the whole screen, so ScreenPutBack can tell whether the mailer's screen was
    // restored. Starting the cursor at 40,12 makes the final GotoXY(1,1) visible.
    tk_->Fill(1, 1, 80, 25, 7, 0, '.');
    tk_->GotoXY(40, 12);
  }
  const dos::FakeLauncher::Call& Last() const { return launcher_.calls().back(); }
  // Only the top and bottom rows are compared. Those are the rows RunAddOn writes FILE and DESC
  // into.
  bool ScreenPutBack() const { return Text(1, 1, 80) == std::string(80, '.') && Text(1, 25, 80) == std::string(80, '.'); }

  WatchingLauncher launcher_;
  std::string row1_, row16_, row25_;
};

TEST(ProgramSwitchesTest, ByColourAndWindowMode) {
  // This table mirrors the one in program_start.h. COLOR "A" stands for every value other than "Y"
  // or "N".
  struct Case {
    OutsideProgram program;
    const char* color;
    bool window;
    const char* want;
  } cases[] = {
      {OutsideProgram::kAddOnManager, "Y", false, "/C /A /N"},
      {OutsideProgram::kAddOnManager, "N", true, "/B /A /N /W"},
      {OutsideProgram::kConfigurationPage, "A", false, "/A /N"},
      {OutsideProgram::kConfigurationPage, "Y", true, "/C /A /N /W"},
      {OutsideProgram::kAddressDatabase, "N", true, "/A /B /N"},
      {OutsideProgram::kAddressDatabase, "A", false, "/A /N"},
      {OutsideProgram::kAddOnApplication, "Y", true, "/A /C"},
      {OutsideProgram::kAddOnApplication, "N", false, "/A /B"},
      {OutsideProgram::kAddOnApplication, "A", false, "/A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    config::Configuration config;
    config.color = c.color;
    config.window_mode = c.window;
    EXPECT_EQ(ProgramSwitches(c.program, config), c.want);
  }
}

TEST_F(OutsideProgramsTest, TheAddOnManagerAndTheConfigurationPageAreFollowedByAReading) {
  config_.color = "N";
  int reloads = 0;
  CommandContext ctx = Context();
  RunAddOnManager(ctx, [&] {
    ++reloads;
    // Here the screen must already be the dotted one, proving the restore came before the reload.
    EXPECT_TRUE(ScreenPutBack()) << "read with the mailer's screen back";
  });
  EXPECT_EQ(Last().program, "Z:\\PELK\\ADD-ON.EXE");
  EXPECT_EQ(Last().tail, "/B /A /N");
  EXPECT_EQ(row16_.substr(27, 24), " Loading ADD-ON Manager ");
  EXPECT_EQ(reloads, 1);
  EXPECT_TRUE(ScreenPutBack());
  EXPECT_FALSE(tk_->SlotUsed(1));
  EXPECT_EQ(tk_->WhereX(), 1);
  EXPECT_EQ(tk_->WhereY(), 1);

  // COLOR is still "N" here, so window mode turns the tail into "/B /A /N /W".
  config_.window_mode = true;
  RunConfigurationPage(ctx, [&] { ++reloads; });
  EXPECT_EQ(Last().program, "Z:\\PELK\\SETPAGE.EXE");
  EXPECT_EQ(Last().tail, "/B /A /N /W");
  EXPECT_EQ(row16_.substr(25, 28), " Loading Configuration Page ");
  EXPECT_EQ(reloads, 2);
}

TEST_F(OutsideProgramsTest, AProgramThatCannotStartIsToldAndTheFileReadAllTheSame) {
  // Every start now fails. The queued Enter answers the shell-error box, and the idle hook copies
  // the box text from row 18 while it waits.
  launcher_.set_result(dos::Status(dos::kFileNotFound));
  Keys().Wait(std::chrono::milliseconds(1)).Key(0x1C, 13);
  std::string box;
  tk_->SetIdle([&] { box = Text(25, 18, 31); });
  int reloads = 0;
  CommandContext ctx = Context();
  RunConfigurationPage(ctx, [&] { ++reloads; });
  EXPECT_NE(box.find("SHELL ERROR #2"), std::string::npos) << box;
  // The reload still happens after a failed start, and the modal flag is released once the box
  // closes.
  EXPECT_EQ(reloads, 1);
  EXPECT_FALSE(modal_);
}

TEST_F(OutsideProgramsTest, AddOnsRunThroughTheInterpreterWithTheirSwitches) {
  // Each case fills slot 3, which is add_ons[2]. The first case shows that no blank is put between
  // PARM and the switches. The last shows that an empty FILE still runs the interpreter, with the
  // tail "/c  ".
  struct Case {
    const char* file;
    const char* parm;
    const char* comp;
    const char* color;
    const char* tail;
  } cases[] = {
      {"C:\\TOOLS\\X.EXE", "/Q", "Y", "Y", "/c C:\\TOOLS\\X.EXE /Q/A /C"},
      {"calc", "-x 2", "N", "Y", "/c calc -x 2"},
      {"calc", "", "Y", "A", "/c calc /A"},
      {"", "", "N", "A", "/c  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    config_.color = c.color;
    config::AddOnEntry& slot = config_.add_ons[2];
    slot.file = c.file;
    slot.desc = "Calculator";
    slot.parm = c.parm;
    slot.comp = c.comp;
    EXPECT_EQ(AddOnCommandTail(config_, 3), c.tail);
    CommandContext ctx = Context();
    RunAddOn(ctx, 3);
    EXPECT_TRUE(Last().interpreter);
    EXPECT_EQ(Last().tail, c.tail);
    // The 12-character " Calculator " is centred on row 25 of 80 columns, which puts it at index
    // 33.
    EXPECT_EQ(row25_.substr(33, 12), " Calculator ");
    EXPECT_TRUE(ScreenPutBack());
    EXPECT_FALSE(tk_->SlotUsed(1));
  }
}

TEST_F(OutsideProgramsTest, TheDosShellStartsUnderItsTitleRowAndTheScreenComesBack) {
  int applied = 0;
  CommandContext ctx = Context();
  DosShell(ctx, [&] { ++applied; });
  // The shell is a single interpreter call with the tail " ".
  ASSERT_EQ(launcher_.calls().size(), 1u);
  EXPECT_TRUE(Last().interpreter);
  EXPECT_EQ(Last().tail, " ");
  // ShownToChild gives the screen handed to the shell. The test expects the title at index 11 of
  // row 0, a blank row 1, and the cursor at column 0 of row 1.
  const console::Screen& shown = backend_->ShownToChild();
  ASSERT_EQ(shown.Rows(), 25);
  std::string top;
  for (int col = 0; col < 80; ++col) top += static_cast<char>(shown.Get(col, 0).ch);
  EXPECT_EQ(top.substr(11, kDosShellTitle.size()), kDosShellTitle);
  EXPECT_EQ(static_cast<uint8_t>(top[0]), 176);
  EXPECT_EQ(shown.Get(5, 1).ch, ' ');
  EXPECT_EQ(shown.cursor().col, 0);
  EXPECT_EQ(shown.cursor().row, 1);
  EXPECT_EQ(applied, 1);
  EXPECT_TRUE(ScreenPutBack());
  EXPECT_FALSE(tk_->SlotUsed(1));
}

class FileTransferTest : public OutsideProgramsTest {
 protected:
  void Transfer() {
    config_.edit = "\\PELK\\dr";
    CommandContext ctx = Context();
    FileTransfer(ctx);
  }
};

TEST_F(FileTransferTest, TheTransferProgramGetsTheJobOfThisComposition) {
  // The first Enter picks Send a file. Then come the recipient, the subject and the editor's end,
  // and the last Enter takes the OK to send prompt's default answer.
  Keys().Wait(std::chrono::milliseconds(1)).Key(0x1C, 13);  // Send a file
  Keys().Type("ann");
  Enter().Type("the file");
  Enter();
  Enter();  // OK to send ? Y
  std::string box;
  tk_->SetIdle([&] {
    // The copy is taken only at the first idle, while the menu box is still up. It holds rows 9
    // and 10 of the title and row 13 of the first item.
    if (box.empty()) box = Text(27, 9, 27) + "|" + Text(27, 10, 27) + "|" + Text(32, 13, 17);
  });
  Transfer();
  EXPECT_EQ(box, "      File Transfer        |         Utility           | Send a file     ");
  ASSERT_EQ(launcher_.calls().size(), 2u) << "the editor, then the transfer program";
  EXPECT_EQ(Last().program, "Z:\\SPOOL\\transfer.EXE");
  // The tail is the host path of this composition's job text, then " /C /A /S", the colour-display
  // form.
  EXPECT_EQ(Last().tail, (MailDir() / "1.TXT").string() + " /C /A /S");
  EXPECT_TRUE(MailFileExists("1.TXT"));
}

TEST_F(FileTransferTest, NothingIsTransferredWithoutAJobOfItsOwn) {
  // SEQUENCE.SEQ is seeded with 7 so that earlier jobs exist. Starting the transfer here would
  // mean taking a job this run did not queue.
  WriteMailFile("SEQUENCE.SEQ", "7\r\n");  // jobs of earlier compositions
  struct Case {
    const char* name;
    std::function<void()> keys;
  } cases[] = {
      {"Esc in the menu", [this] { Esc(); }},
      {"Return to Pelk", [this] { Keys().Key(0x50, 0).Key(0x50, 0).Key(0x1C, 13); }},
      {"the message thrown away", [this] {
         Enter().Type("ann");
         Enter().Type("x");
         // Answering "n" to the OK to send question throws the message away, so no job of this
         // composition is queued.
         Enter().Type("n");
         Enter();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The snapshot hook is cleared, so repeated runs do not overwrite rows captured by other
    // tests.
    launcher_.on_start = {};
    c.keys();
    const std::size_t before = launcher_.calls().size();
    Transfer();
    // Any call after `before` must be an interpreter run, which is the editor. An Exec here would
    // be the transfer program.
    for (std::size_t i = before; i < launcher_.calls().size(); ++i) {
      EXPECT_TRUE(launcher_.calls()[i].interpreter) << "only the editor ran";
    }
  }
}

}  // namespace
}  // namespace pelk::mail
