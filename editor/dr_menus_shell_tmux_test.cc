// dr run for real in tmux, beyond the text: the menu bar and its toggle
// entries, the help screen, a printout on a file printer, and a shell that
// runs while a swap file exists and that comes back to the same text.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "editor/dr_tmux_fixture.h"
#include "tests/tmux_harness.h"

namespace pelk::editor {
namespace {

namespace fs = std::filesystem;
using pelk::testing::Quote;
using pelk::testing::ReadFile;
using pelk::testing::TmuxServer;

class DrOutsideTmuxTest : public DrTmuxTest {
 protected:
  // dr on `file` in the server's folder, with `env` (NAME=value words).
  void StartDr(TmuxServer& tmux, const std::string& file, const std::string& env = "") {
    tmux.Start(80, 25, "cd " + Quote(tmux.Dir().string()) + " && " + env + " " + Quote(Dr()) + " " + file +
                           "; sleep 60");
    ASSERT_TRUE(tmux.WaitFor("/" + file));  // the status line names it
  }

  // Esc on its own, then waits until `text` is shown (or, with `gone`,
  // no longer shown): a key right after Esc would make Alt + that key.
  static void Escape(TmuxServer& tmux, const std::string& text, bool gone = false) {
    tmux.SendKeys("Escape");
    if (!gone) {
      ASSERT_TRUE(tmux.WaitFor(text));
      return;
    }
    ASSERT_TRUE(tmux.WaitUntil([&] { return tmux.ScreenText().find(text) == std::string::npos; }))
        << tmux.ScreenText();
  }
};

TEST_F(DrOutsideTmuxTest, MenuWalksTheBarAndTogglesSayWhatTheyDo) {
  TmuxServer tmux;
  std::ofstream(tmux.Dir() / "a.txt") << "text\n";
  StartDr(tmux, "a.txt");
  Escape(tmux, "Changename");  // the File menu
  for (const char* shows : {"Resize", "uNmark", "Again", "print All", "Write macro", "Splitline",
                            "set Autoindent off", "Exit all files", "Changename"}) {
    tmux.SendKeys("Right");
    ASSERT_TRUE(tmux.WaitFor(shows));
  }
  tmux.SendKeys("Left");
  ASSERT_TRUE(tmux.WaitFor("Quit all files"));
  tmux.SendKeys("Left");
  ASSERT_TRUE(tmux.WaitFor("set Swap on "));
  tmux.SendKeys("a");  // set Autoindent off
  ASSERT_TRUE(tmux.WaitUntil([&] { return tmux.Row(1).substr(19, 2) == " W"; })) << tmux.ScreenText();
  Escape(tmux, "set Autoindent on ");
  Escape(tmux, "set Insert", true);  // back in the bar
  Escape(tmux, "Editing", true);     // and out of the menu
  tmux.SendKeys("F1");
  ASSERT_TRUE(tmux.WaitFor("Selected Drabo Commands By Function"));
  EXPECT_EQ(tmux.Row(25).substr(58), "RepeatCmd      ^QQ");
  tmux.SendKeys("x");
  ASSERT_TRUE(tmux.WaitUntil([&] { return tmux.Row(2) == "text"; })) << tmux.ScreenText();
}

TEST_F(DrOutsideTmuxTest, PrintoutInPagesOnAFilePrinter) {
  TmuxServer tmux;
  std::string text, expected = "\r\n\r\n\r\n";
  for (int i = 1; i <= 120; ++i) {
    text += "line " + std::to_string(i) + "\n";
    expected += "line " + std::to_string(i) + "\r\n";
    if (i % 50 == 0) expected += "\f\r\n\r\n\r\n";
  }
  expected += "\f";
  std::ofstream(tmux.Dir() / "long.txt") << text;
  fs::path printout = tmux.Dir() / "printout.txt";
  StartDr(tmux, "long.txt", "PELK_LPT1=" + Quote(printout.string()));
  Escape(tmux, "Changename");
  Escape(tmux, "Changename", true);
  tmux.SendKeys("p");
  tmux.SendKeys("t");
  ASSERT_TRUE(tmux.WaitFor("Printer top margin [0..200]:"));
  tmux.SendKeys("3 Enter");
  Escape(tmux, "set print bOttom margin");
  tmux.SendKeys("o");
  ASSERT_TRUE(tmux.WaitFor("Printer bottom margin [0..200]:"));
  tmux.SendKeys("2 Enter");
  Escape(tmux, "print All");
  tmux.SendKeys("a");
  ASSERT_TRUE(tmux.WaitUntil([&] { return ReadFile(printout) == expected; }))
      << ReadFile(printout).size() << " bytes\n" << tmux.ScreenText();
}

TEST_F(DrOutsideTmuxTest, ShellWithASwapFileComesBackToTheSameText) {
  TmuxServer tmux;
  fs::path drive = tmux.Dir() / "drive";
  fs::create_directory(drive);
  fs::permissions(drive, fs::perms::owner_all);
  std::ofstream(tmux.Dir() / "a.txt") << "private text\n";
  StartDr(tmux, "a.txt", "PELK_DRIVE_D=" + Quote(drive.string()) + " PELK_DR_SWAP=1D");
  tmux.SendKeys("End");
  tmux.SendKeys("!");
  tmux.SendKeys("F9");
  ASSERT_TRUE(tmux.WaitFor("Type EXIT to return to the editor."));
  std::vector<fs::path> swap;
  for (const auto& entry : fs::directory_iterator(drive)) swap.push_back(entry.path());
  ASSERT_EQ(swap.size(), 1u);
  EXPECT_EQ(swap[0].extension(), ".swp");
  EXPECT_EQ(fs::status(swap[0]).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_NE(ReadFile(swap[0]).find("private text!"), std::string::npos);
  tmux.SendKeys("exit Enter");
  ASSERT_TRUE(tmux.WaitFor("private text!"));
  EXPECT_TRUE(fs::is_empty(drive));
  EXPECT_EQ(tmux.Row(1).substr(33, 1), "*");  // still the changed text

  // A command: its output stays in sight until a key.
  tmux.SendKeys("M-F9");
  ASSERT_TRUE(tmux.WaitFor("Execute what:"));
  tmux.SendKeys("'echo from the command' Enter");
  ASSERT_TRUE(tmux.WaitFor("Press any key to continue..."));
  EXPECT_NE(tmux.ScreenText().find("from the command"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(drive));
  tmux.SendKeys("x");
  ASSERT_TRUE(tmux.WaitFor("private text!"));

  // Ctrl-C ends the command, not the editor; at the key it is the key.
  tmux.SendKeys("M-F9");
  ASSERT_TRUE(tmux.WaitFor("Execute what:"));
  tmux.SendKeys("C-y 'sleep 30' Enter");
  ASSERT_TRUE(tmux.WaitUntil([&] { return tmux.Row(1).find("L 1") == std::string::npos; }));
  tmux.SendKeys("C-c");
  ASSERT_TRUE(tmux.WaitFor("Press any key to continue..."));
  tmux.SendKeys("C-c");
  ASSERT_TRUE(tmux.WaitFor("private text!"));
}

}  // namespace
}  // namespace pelk::editor
