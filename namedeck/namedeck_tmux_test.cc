// namedeck run for real in tmux: a user adds an entry, finds it by a piece
// of its mailbox, keeps it at Delete, prints it and quits; the book holds
// it and the printout has its 14 lines. The contact commands run without a
// terminal.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "namedeck/test_deck_rig.h"
#include "platform/dos/help_version.h"
#include "tests/tmux_harness.h"

namespace pelk::namedeck {
namespace {

namespace fs = std::filesystem;
using pelk::testing::HaveTmux;
using pelk::testing::Quote;
using pelk::testing::ReadFile;
using pelk::testing::TmuxServer;

std::string Program() { return (pelk::testing::BinDir() / "namedeck").string(); }

TEST(NamedeckInTmux, AddFindKeepPrintAndQuit) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxServer server;
  const std::string d = server.Dir().string();
  const std::string command = "NAMEDECK=" + Quote(d + "/namedeck.dat") + " PELK_LPT1=" +
                              Quote(d + "/lpt1.txt") + " " + Quote(Program()) + " 2>" + d +
                              "/stderr; echo $? >" + d + "/exit; sleep 60";
  server.Start(80, 25, command);
  ASSERT_TRUE(server.WaitFor("Personal Address Database"));
  ASSERT_TRUE(server.WaitFor("1/1"));
  server.SendKeys("F2");
  ASSERT_TRUE(server.WaitFor("Key in the required information"));
  server.SendKeys("bobby Enter");
  server.SendKeys("'Bob Stone' Enter");
  for (int i = 0; i < 5; ++i) server.SendKeys("Enter");
  server.SendKeys("BOB@example.com Enter");
  server.SendKeys("'a friend' Enter");
  ASSERT_TRUE(server.WaitFor("F1=Help"));
  ASSERT_TRUE(server.WaitFor("2/2"));

  server.SendKeys("Home");
  ASSERT_TRUE(server.WaitFor("1/2"));
  server.SendKeys("F4");
  ASSERT_TRUE(server.WaitFor("Enter search text:"));
  server.SendKeys("ob@ex Enter");
  ASSERT_TRUE(server.WaitFor("2/2"));
  server.SendKeys("F5");
  ASSERT_TRUE(server.WaitFor("Do you want to remove this entry (Y/N)?"));
  server.SendKeys("n");
  ASSERT_TRUE(server.WaitFor("F1=Help"));
  server.SendKeys("M-p");
  ASSERT_TRUE(server.WaitUntil([&] { return ReadFile(d + "/lpt1.txt").size() > 0; }));
  server.SendKeys("F3");
  ASSERT_TRUE(server.WaitUntil([&] { return ReadFile(d + "/exit") == "0\n"; }))
      << ReadFile(d + "/stderr");

  const std::string book = ReadFile(d + "/namedeck.dat");
  EXPECT_EQ(book.substr(0, 4), "v3\r\n");
  EXPECT_NE(book.find("Bob Stone                     bobby     a friend"), std::string::npos);
  EXPECT_NE(book.find("\r\nBOB@example.com\r\n"), std::string::npos);
  const std::string printout = ReadFile(d + "/lpt1.txt");
  EXPECT_EQ(pelk::testing::Lines(printout).size(), 14u);
  EXPECT_NE(printout.find(" Email: BOB@example.com, (bobby)\r\n"), std::string::npos);
}

TEST(NamedeckInTmux, HelpVersionImportAndExportNeedNoTerminal) {
  testing::TempFolder folder;
  const std::string d = folder.path().string();
  const std::string env = "NAMEDECK=" + Quote(d + "/namedeck.dat") + " ";
  EXPECT_NE(pelk::testing::Run(Quote(Program()) + " --help </dev/null").find("--import FILE"),
            std::string::npos);
  EXPECT_EQ(pelk::testing::Run(Quote(Program()) + " --version </dev/null"), dos::VersionLine("namedeck"));
  folder.Write("in.vcf",
               "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nNICKNAME:ann\r\nEMAIL:ann@x\r\nEND:VCARD\r\n");
  EXPECT_EQ(pelk::testing::Run(env + Quote(Program()) + " --import " + Quote(d + "/in.vcf") +
                               " </dev/null; echo $?"),
            "namedeck: 1 of 1 contact imported into " + d + "/namedeck.dat\n0\n");
  EXPECT_EQ(pelk::testing::Run(env + Quote(Program()) + " --export " + Quote(d + "/out.vcf") +
                               " </dev/null; echo $?"),
            "namedeck: 1 entry exported to " + d + "/out.vcf\n0\n");
  EXPECT_NE(folder.Read("out.vcf").find("NICKNAME:ann\r\n"), std::string::npos);
  EXPECT_EQ(pelk::testing::Run(Quote(Program()) + " --bogus 2>/dev/null; echo $?"), "2\n");
}

}  // namespace
}  // namespace pelk::namedeck
