// dr run for real in tmux: a Linux file edited and saved changes only the
// byte typed; --help and --version answer without opening anything; the
// block keys as a terminal sends them (Alt-K, the keypad's grey minus, the
// Ctrl-B substitutes, WriteBlock and ReadBlock); a replacement through the
// whole file and a keyboard macro written to a file and loaded again.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "editor/dr_tmux_fixture.h"
#include "tests/tmux_harness.h"

namespace pelk::editor {
namespace {

namespace fs = std::filesystem;
using pelk::testing::BinDir;
using pelk::testing::HaveTmux;
using pelk::testing::Quote;
using pelk::testing::ReadFile;
using pelk::testing::TmuxServer;


TEST_F(DrTmuxTest, ShellScriptKeepsItsLineEndsAndEveryOtherByte) {
  TmuxServer tmux;
  const std::string script = "#!/bin/sh\n# a comment\necho \"hello\"\n\texit 0\n";
  fs::path path = tmux.Dir() / "script.sh";
  std::ofstream(path, std::ios::binary) << script;
  fs::permissions(path, fs::perms::owner_all);
  tmux.Start(80, 25, "cd " + Quote(tmux.Dir().string()) + " && " + Quote(Dr()) + " script.sh; sleep 60");
  ASSERT_TRUE(tmux.WaitFor("<*** End of File ***>"));
  tmux.SendKeys("Down");
  tmux.SendLiteral("!");
  tmux.SendKeys("C-k");
  tmux.SendKeys("s");
  ASSERT_TRUE(tmux.WaitUntil([&] { return ReadFile(path) != script; })) << tmux.ScreenText();
  EXPECT_EQ(ReadFile(path), "#!/bin/sh\n!# a comment\necho \"hello\"\n\texit 0\n");
  EXPECT_EQ(ReadFile(tmux.Dir() / "script.bak"), script);
  EXPECT_TRUE((fs::status(path).permissions() & fs::perms::owner_exec) != fs::perms::none);
}

TEST_F(DrTmuxTest, HelpAndVersionOpenNothing) {
  TmuxServer folder;  // only its folder: the working directory of the runs
  std::string in = "cd " + Quote(folder.Dir().string()) + " && " + Quote(Dr());
  std::string help = pelk::testing::Run(in + " --help; echo \"exit $?\"");
  EXPECT_EQ(help.rfind("Usage: dr ", 0), 0u) << help;
  EXPECT_NE(help.find("\nexit 0\n"), std::string::npos) << help;
  std::string version = pelk::testing::Run(in + " --version </dev/null; echo \"exit $?\"");
  // The same version as every other program of the build.
  std::string keys = pelk::testing::Run(Quote((pelk::testing::BinDir() / "pelk-keys").string()) + " --version");
  ASSERT_EQ(keys.rfind("pelk-keys (Pelk) ", 0), 0u) << keys;
  EXPECT_EQ(version, "dr" + keys.substr(std::string("pelk-keys").size()) + "exit 0\n");
  EXPECT_TRUE(fs::is_empty(folder.Dir())) << "a file was made";
}

TEST_F(DrTmuxTest, ColumnBlockCutPastedWrittenAndReadBack) {
  TmuxServer tmux;
  fs::path path = tmux.Dir() / "demo.txt";
  std::ofstream(path, std::ios::binary) << "a | one | z\r\nb | two | z\r\nend\r\n";
  tmux.Start(80, 25, "cd " + Quote(tmux.Dir().string()) + " && " + Quote(Dr()) + " demo.txt; sleep 60");
  ASSERT_TRUE(tmux.WaitFor("<*** End of File ***>"));
  tmux.SendKeys("Right Right Right Right M-k Down Right Right M-k");
  tmux.SendKeys("KP-");
  ASSERT_TRUE(tmux.WaitFor("a |  | z"));
  EXPECT_EQ(tmux.Row(3), "b |  | z");
  tmux.SendKeys("C-PgDn End C-b v");
  ASSERT_TRUE(tmux.WaitFor("endone"));
  EXPECT_EQ(tmux.Row(5), "   two");

  fs::path out = tmux.Dir() / "out.txt";
  tmux.SendKeys("M-w");
  ASSERT_TRUE(tmux.WaitFor("File to write:"));
  tmux.SendLiteral(out.string());
  tmux.SendKeys("Enter");
  ASSERT_TRUE(tmux.WaitFor("Writing: " + out.string()));
  EXPECT_EQ(ReadFile(out), "one\r\ntwo\r\n");

  tmux.SendKeys("M-u C-PgUp M-r");
  ASSERT_TRUE(tmux.WaitFor("File to insert:"));
  tmux.SendLiteral(out.string());
  tmux.SendKeys("Enter");
  // The file goes in at the cursor; the rest of the line follows it.
  ASSERT_TRUE(tmux.WaitUntil([&] { return tmux.Row(2) == "one"; })) << tmux.ScreenText();
  EXPECT_EQ(tmux.Row(3), "two");
  EXPECT_EQ(tmux.Row(4), "a |  | z");
}

// Search and replace and keyboard macros as a terminal sends their keys: a
// word replaced in the whole file with "gn", a macro recorded on F10
// (Ctrl-Q M), played ten times more with RepeatCmd, written to a file
// (Ctrl-Q W) and played again by a new dr that loads it with -L.
TEST_F(DrTmuxTest, ReplaceEverywhereAndAMacroKeptInAFile) {
  TmuxServer tmux;
  fs::path path = tmux.Dir() / "fruit.txt";
  std::string text;
  for (int i = 1; i <= 14; ++i) text += "apple " + std::to_string(i) + " apple\n";
  std::ofstream(path, std::ios::binary) << text;
  std::string in = "cd " + Quote(tmux.Dir().string()) + " && " + Quote(Dr());
  tmux.Start(80, 25, in + " fruit.txt; " + in + " fruit.txt -L" + Quote((tmux.Dir() / "keys.mac").string()) +
                         "; sleep 60");
  // Waits for a question and types its answer.
  auto answer = [&](const std::string& question, const std::string& reply) {
    ::testing::AssertionResult asked = tmux.WaitFor(question);
    tmux.SendLiteral(reply);
    tmux.SendKeys("Enter");
    return asked;
  };
  ASSERT_TRUE(tmux.WaitFor("<*** End of File ***>"));
  tmux.SendKeys("C-q a");
  ASSERT_TRUE(answer("Search for:", "apple"));
  ASSERT_TRUE(answer("Replace with:", "pear"));
  ASSERT_TRUE(answer("No-prompting", "gn"));
  ASSERT_TRUE(tmux.WaitFor("28 changes made."));
  EXPECT_EQ(tmux.Row(2), "pear 1 pear");

  tmux.SendKeys("C-q m");
  ASSERT_TRUE(tmux.WaitFor("Assign to what key:"));
  tmux.SendKeys("F10");
  ASSERT_TRUE(tmux.WaitUntil([&] { return tmux.Row(1).substr(18, 4) == "IAWR"; })) << tmux.ScreenText();
  tmux.SendLiteral("#");
  tmux.SendKeys("Down Home C-q m F10 C-q q");
  ASSERT_TRUE(answer("Repeat the previous command how many times?", "10"));
  ASSERT_TRUE(tmux.WaitFor("#pear 12 pear"));
  EXPECT_EQ(tmux.Row(14), "pear 13 pear");

  tmux.SendKeys("C-q w");
  ASSERT_TRUE(answer("Macro file to write:", "keys.mac"));
  ASSERT_TRUE(tmux.WaitUntil([&] { return fs::exists(tmux.Dir() / "keys.mac"); })) << tmux.ScreenText();
  // Saved and left; the second dr loads the macro file and plays F10.
  tmux.SendKeys("C-k s M-x");
  ASSERT_TRUE(tmux.WaitUntil([&] { return ReadFile(path).rfind("#pear 1 pear\n", 0) == 0; })) << tmux.ScreenText();
  ASSERT_TRUE(tmux.WaitFor("<*** End of File ***>"));
  tmux.SendKeys("F10");
  ASSERT_TRUE(tmux.WaitFor("##pear 1 pear")) << tmux.ScreenText();
  EXPECT_EQ(tmux.Row(3), "#pear 2 pear");
}

}  // namespace
}  // namespace pelk::editor
