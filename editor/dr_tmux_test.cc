// dr run for real in tmux: a Linux file edited and saved changes only the
// byte typed; --help and --version answer without opening anything; the
// block keys as a terminal sends them (Alt-K, the keypad's grey minus, the
// Ctrl-B substitutes, WriteBlock and ReadBlock).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/tmux_harness.h"

namespace pelk::editor {
namespace {

namespace fs = std::filesystem;
using pelk::testing::BinDir;
using pelk::testing::HaveTmux;
using pelk::testing::Quote;
using pelk::testing::ReadFile;
using pelk::testing::TmuxServer;

class DrTmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    if (!fs::exists(BinDir() / "dr")) GTEST_SKIP() << "dr not built in " << BinDir();
  }
  std::string Dr() const { return (BinDir() / "dr").string(); }
};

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
  EXPECT_EQ(version, "dr (Pelk) 1.0\nexit 0\n");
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

}  // namespace
}  // namespace pelk::editor
