// namedeck run for real in tmux: a user adds an entry, finds it by a piece
// of its mailbox, keeps it at Delete, prints it and quits; the book holds
// it and the printout has its 14 lines. The contact commands run without a
// terminal.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "namedeck/test_deck_rig.h"
#include "platform/dos/help_version.h"
#include "platform/netware/file_server.h"
#include "tests/tmux_harness.h"

namespace pelk::namedeck {
namespace {

namespace fs = std::filesystem;
using pelk::testing::HaveTmux;
using pelk::testing::Quote;
using pelk::testing::ReadFile;
using pelk::testing::TmuxServer;

// The namedeck binary from the test build's bin folder; every caller quotes the path before
// handing it to a shell.
std::string Program() { return (pelk::testing::BinDir() / "namedeck").string(); }

// One tmux session drives the whole run. Each key step waits for the screen text it should produce
// before the next step, so the keys never get ahead of the program.
TEST(NamedeckInTmux, AddFindKeepPrintAndQuit) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxServer server;
  const std::string d = server.Dir().string();
  // NAMEDECK points the book at the session's folder and PELK_LPT1 sends printing to a file. The
  // shell then writes stderr and the exit status to files, and the sleep keeps the pane alive
  // after the program ends.
  const std::string command = "NAMEDECK=" + Quote(d + "/namedeck.dat") + " PELK_LPT1=" +
                              Quote(d + "/lpt1.txt") + " " + Quote(Program()) + " 2>" + d +
                              "/stderr; echo $? >" + d + "/exit; sleep 60";
  server.Start(80, 25, command);
  ASSERT_TRUE(server.WaitFor("Personal Address Database"));
  // The position counter reads "1/1", so the list is up before F2 opens the add form.
  ASSERT_TRUE(server.WaitFor("1/1"));
  server.SendKeys("F2");
  ASSERT_TRUE(server.WaitFor("Key in the required information"));
  // Each field is typed and closed with Enter. Quoting 'Bob Stone' makes tmux send the blank as
  // part of the name.
  server.SendKeys("bobby Enter");
  server.SendKeys("'Bob Stone' Enter");
  // Five fields are left empty.
  for (int i = 0; i < 5; ++i) server.SendKeys("Enter");
  // The mailbox is typed in capitals so that the lower-case search below shows the find ignores
  // case.
  server.SendKeys("BOB@example.com Enter");
  server.SendKeys("'a friend' Enter");
  ASSERT_TRUE(server.WaitFor("F1=Help"));
  // The counter reads "2/2", so the new entry stands second of two.
  ASSERT_TRUE(server.WaitFor("2/2"));

  server.SendKeys("Home");
  ASSERT_TRUE(server.WaitFor("1/2"));
  server.SendKeys("F4");
  ASSERT_TRUE(server.WaitFor("Enter search text:"));
  server.SendKeys("ob@ex Enter");
  ASSERT_TRUE(server.WaitFor("2/2"));
  server.SendKeys("F5");
  ASSERT_TRUE(server.WaitFor("Do you want to remove this entry (Y/N)?"));
  // Answering "n" keeps the entry, and the main screen's F1=Help line comes back.
  server.SendKeys("n");
  ASSERT_TRUE(server.WaitFor("F1=Help"));
  server.SendKeys("M-p");
  // Alt-P prints. The test polls the printer file until bytes appear rather than waiting for
  // screen text.
  ASSERT_TRUE(server.WaitUntil([&] { return ReadFile(d + "/lpt1.txt").size() > 0; }));
  server.SendKeys("F3");
  // F3 quits. The run counts as done only when the exit file holds "0\n", and the captured stderr
  // is shown if that never happens.
  ASSERT_TRUE(server.WaitUntil([&] { return ReadFile(d + "/exit") == "0\n"; }))
      << ReadFile(d + "/stderr");

  const std::string book = ReadFile(d + "/namedeck.dat");
  // The book opens with a "v3" line ending in CR LF.
  EXPECT_EQ(book.substr(0, 4), "v3\r\n");
  // The record line is fixed width: "Bob Stone" is padded to 30 columns, then "bobby" to 10, then
  // the note.
  EXPECT_NE(book.find("Bob Stone                     bobby     a friend"), std::string::npos);
  // The mailbox is stored as typed, capitals kept, on its own CR LF line.
  EXPECT_NE(book.find("\r\nBOB@example.com\r\n"), std::string::npos);
  const std::string printout = ReadFile(d + "/lpt1.txt");
  EXPECT_EQ(pelk::testing::Lines(printout).size(), 14u);
  EXPECT_NE(printout.find(" Email: BOB@example.com, (bobby)\r\n"), std::string::npos);
}

// Every run here reads stdin from /dev/null, so each command must finish with no terminal at all.
TEST(NamedeckInTmux, HelpVersionImportAndExportNeedNoTerminal) {
  testing::TempFolder folder;
  const std::string d = folder.path().string();
  const std::string env = "NAMEDECK=" + Quote(d + "/namedeck.dat") + " ";
  EXPECT_NE(pelk::testing::Run(Quote(Program()) + " --help </dev/null").find("--import FILE"),
            std::string::npos);
  // The version output must equal the shared DOS version line for the program name.
  EXPECT_EQ(pelk::testing::Run(Quote(Program()) + " --version </dev/null"), dos::VersionLine("namedeck"));
  // The card is a minimal vCard 3.0 with a formatted name, a nickname and one mailbox.
  folder.Write("in.vcf",
               "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nNICKNAME:ann\r\nEMAIL:ann@x\r\nEND:VCARD\r\n");
  // Stdout and the echoed exit status are checked together: one report line, then "0".
  EXPECT_EQ(pelk::testing::Run(env + Quote(Program()) + " --import " + Quote(d + "/in.vcf") +
                               " </dev/null; echo $?"),
            "namedeck: 1 of 1 contact imported into " + d + "/namedeck.dat\n0\n");
  EXPECT_EQ(pelk::testing::Run(env + Quote(Program()) + " --export " + Quote(d + "/out.vcf") +
                               " </dev/null; echo $?"),
            "namedeck: 1 entry exported to " + d + "/out.vcf\n0\n");
  // The nickname survives the import-then-export round trip.
  EXPECT_NE(folder.Read("out.vcf").find("NICKNAME:ann\r\n"), std::string::npos);
  // An unknown option exits with status 2, and its message is discarded.
  EXPECT_EQ(pelk::testing::Run(Quote(Program()) + " --bogus 2>/dev/null; echo $?"), "2\n");
}

// A login the volume does not know ends every use of the user's own book
// with one line naming the login and the volume, not a book of no one's;
// a book NAMEDECK names needs no login.
TEST(NamedeckInTmux, AnUnknownLoginIsToldWithTheVolume) {
  testing::TempFolder folder;
  const fs::path root = folder.path() / "vol";
  fs::create_directories(root);
  std::string error;
  // This is an emulated server volume whose bindery knows only JO, whose mail folder is named 1A
  // after that id.
  netware::emu::FileServer server(root / "SYSTEM");
  ASSERT_TRUE(server.Create(error)) << error;
  ASSERT_TRUE(server.StoreBindery({{"JO", 0x1A, 1, "Jo Smith"}}, error)) << error;
  fs::create_directories(root / "MAIL" / "1A");
  // The login is NOBODY, a name the bindery lacks.
  const std::string env = "PELKROOT=" + Quote(root.string()) + " PELK_LOGIN=NOBODY ";
  const std::string line = "namedeck: the volume " + root.string() +
                           " has no user NOBODY that you may log in as; add the user with: "
                           "pelkadm useradd NOBODY \"FULL NAME\"\n1\n";
  const std::string out = Quote(folder.path().string() + "/out.vcf");
  // Export, export after /N, and a plain start with no arguments must each end with the same
  // single line and status 1.
  for (const std::string& args : {" --export " + out, " /N --export " + out, std::string()}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(pelk::testing::Run(env + Quote(Program()) + args + " </dev/null 2>&1; echo $?"), line);
  }
  // Once NAMEDECK names the book, the unknown login is not checked. The failure is instead the
  // missing book.
  const std::string named = "NAMEDECK=" + Quote(folder.path().string() + "/namedeck.dat") + " ";
  EXPECT_EQ(pelk::testing::Run(named + env + Quote(Program()) + " --export " + out + " 2>&1; echo $?"),
            "namedeck: there is no book at " + folder.path().string() + "/namedeck.dat\n1\n");
}

}  // namespace
}  // namespace pelk::namedeck
