// The setup programs over a headless console on a temporary volume: the
// configuration page and the add-on manager change MAILER.CFG only when the
// user keeps the changes, in the mailer's own layout.

#include <gtest/gtest.h>

#include "platform/console/headless.h"
#include "platform/dos/paths.h"
#include "platform/dos/test_temp_tree.h"
#include "tools/setup/addon_manager.h"
#include "tools/setup/setpage.h"
#include "tools/setup/setup_program.h"

namespace pelk::setup {
namespace {

// Each test gets a temporary tree holding the user folder MAIL/1A and PELK, mapped as drive Z, and
// an 80x25 headless console filled with dots, so a test can check that the screen was put back.
class SetupTest : public ::testing::Test {
 protected:
  SetupTest() : drives_(Drives(tree_.root())) {
    tree_.Mkdir("MAIL/1A");
    tree_.Mkdir("PELK");
    auto backend = std::make_unique<console::HeadlessBackend>(console::Size{80, 25});
    backend_ = backend.get();
    console_ = std::make_unique<console::Console>(std::move(backend));
    tk_ = std::make_unique<toolkit::Toolkit>(*console_);
    tk_->Fill(1, 1, 80, 25, 7, 0, '.');
  }
  static dos::DriveState Drives(const std::filesystem::path& root) {
    dos::DriveMap map;
    // Z: is the temporary tree, read through paths such as Z:\MAIL\1A\MAILER.CFG; C: is the host's
    // root.
    map.Map('Z', root);
    map.Map('C', "/");
    return dos::DriveState(map);
  }
  std::string Config() const { return tree_.Read("MAIL/1A/MAILER.CFG"); }
  // The text must be followed by CR LF, so it matches only at the end of a line and not in the
  // middle of one.
  bool Has(std::string_view line) const { return Config().find(std::string(line) + "\r\n") != std::string::npos; }
  // Queues one key with its scan code and character, and returns the backend so calls can be
  // chained. Keys must be queued before Run, which reads them in order.
  console::HeadlessBackend& Key(uint8_t scan, uint8_t ch = 0) { return backend_->Key(scan, ch); }
  // The default switches give colour and no title row. The identity's object id 1A matches the
  // MAIL/1A folder the tests read, and pelkroot points the configuration at the tree.
  int Run(const Editor& edit, std::vector<std::string> args = {"/C", "/A", "/N"}) {
    SetupRun run{*tk_, ParseSetupOptions(args), {}, {"JO", "1A", "Jo Smith"}};
    run.env.pelkroot = tree_.root().string();
    std::string problem;
    int code = RunSetup(run, edit, &problem);
    // The problem text must stay empty on every run these tests expect to succeed.
    EXPECT_EQ(problem, "");
    return code;
  }

  dos::TempTree tree_;
  dos::ScopedDrives drives_;
  console::HeadlessBackend* backend_ = nullptr;
  std::unique_ptr<console::Console> console_;
  std::unique_ptr<toolkit::Toolkit> tk_;
};

constexpr uint8_t kDown = 0x50, kEnter = 0x1C, kEsc = 0x01, kF10 = 0x44;

// A lower-case /c works, and an argument like /tmp/x is ignored rather than taken as a switch.
TEST(SetupOptionsTest, TheMailersSwitches) {
  SetupOptions options = ParseSetupOptions({"/c", "/A", "/N", "/W", "/tmp/x"});
  EXPECT_EQ(options.color, true);
  EXPECT_FALSE(options.banner);
  EXPECT_EQ(ParseSetupOptions({"/B"}).color, false);
  EXPECT_EQ(ParseSetupOptions({}).color, std::nullopt);
}

TEST_F(SetupTest, TheConfigurationPageChangesTheColourAndKeepsTheRest) {
  tree_.Write("MAIL/1A/MAILER.CFG", "HOST mail.test\r\nCOLOR Y\r\nGW-GATE gate.test\r\nADD-ON: FILE 3 calc\r\n");
  // Six Downs reach the colour field; Enter steps it from Y to the next choice, which the file
  // then shows as No.
  for (int i = 0; i < 6; ++i) Key(kDown, 0);
  Key(kEnter, 13).Key(kF10, 0);
  EXPECT_EQ(Run(EditPage), 0);
  EXPECT_TRUE(Has("Color:     No  (Displayed in Black&White)")) << Config();
  EXPECT_TRUE(Has("Hostname:  mail.test"));
  EXPECT_TRUE(Has("Username:  JO"));
  EXPECT_TRUE(Has("ADD-ON: FILE 3 calc")) << "the add-ons stay";
  EXPECT_TRUE(Has("GW-GATE gate.test")) << "the gateway lines stay";
  // Cell (0, 0) still holds the fixture's dot, so the screen under the form was put back.
  EXPECT_EQ(std::string(1, static_cast<char>(tk_->screen().Get(0, 0).ch)), ".") << "the screen comes back";
}

TEST_F(SetupTest, ATextIsTypedAndEscLeavesTheFileAsItWas) {
  tree_.Write("MAIL/1A/MAILER.CFG", "HOST mail.test\r\n");
  Key(kEnter, 13);
  // Nine backspaces (scan 0x0E, character 8) clear the nine characters of "mail.test".
  for (int i = 0; i < 9; ++i) Key(0x0E, 8);
  backend_->Type("pelk.example");
  // Esc after an edit must leave the file byte for byte as it was; the same keys followed by F10
  // then save it.
  Key(kEnter, 13).Key(kEsc, 27);
  EXPECT_EQ(Run(EditPage), 0);
  EXPECT_EQ(Config(), "HOST mail.test\r\n");

  Key(kEnter, 13);
  for (int i = 0; i < 9; ++i) Key(0x0E, 8);
  backend_->Type("pelk.example");
  Key(kEnter, 13).Key(kF10, 0);
  EXPECT_EQ(Run(EditPage), 0);
  EXPECT_TRUE(Has("Hostname:  pelk.example")) << Config();
}

TEST_F(SetupTest, AControlKeyTypedIntoAFieldIsStoredAsABlank) {
  // A Ctrl-Z in MAILER.CFG ends the file for every reader, and a Ctrl-J
  // starts a line of its own: the settings after it would be lost.
  tree_.Write("MAIL/1A/MAILER.CFG", "REALNAME Jo\r\nCOLOR N\r\nADD-ON: FILE 1 clock\r\n");
  Key(kDown, 0).Key(kEnter, 13);
  // Ctrl-Z (character 26) and Ctrl-J (character 10) come after "Jo", and each becomes a blank, so
  // the field reads "Jo" followed by two blanks and then X.
  Key(0x2C, 26).Key(0x24, 10);
  backend_->Type("X");
  Key(kEnter, 13).Key(kF10, 0);
  EXPECT_EQ(Run(EditPage), 0);
  // Second run, in the add-on manager: the Ctrl-Z typed between A and B must also become a blank,
  // and no Ctrl-Z byte may reach the file.
  Key(kEnter, 13).Key(kDown, 0).Key(kEnter, 13);
  backend_->Type("A");
  Key(0x2C, 26);
  backend_->Type("B");
  Key(kEnter, 13).Key(kF10, 0).Key(kF10, 0);
  EXPECT_EQ(Run(EditAddOns), 0);
  EXPECT_TRUE(Has("Realname:  Jo  X")) << Config();
  EXPECT_TRUE(Has("ADD-ON: DESC 1 A B")) << Config();
  EXPECT_EQ(Config().find('\x1A'), std::string::npos);
  EXPECT_TRUE(Has("Color:     No  (Displayed in Black&White)"));
}

TEST_F(SetupTest, AFreshVolumeStartsFromTheSiteDefault) {
  // There is no MAILER.CFG, so the page starts from PELK/default.cfg, and its short AutoDetect
  // comes back in the mailer's long form.
  tree_.Write("PELK/default.cfg", "Editor:    \\PELK\\dr\r\nColor:     AutoDetect\r\n");
  Key(kF10, 0);
  EXPECT_EQ(Run(EditPage), 0);
  EXPECT_TRUE(Has("Editor:    \\PELK\\dr")) << Config();
  EXPECT_TRUE(Has("Color:     AutoDetect if color monitor is present"));
}

TEST_F(SetupTest, TheAddOnManagerFillsASlot) {
  tree_.Write("MAIL/1A/MAILER.CFG", "COLOR N\r\nADD-ON: FILE 1 clock\r\nADD-ON: DESC 1 The clock\r\n");
  std::string list;
  backend_->Wait(std::chrono::milliseconds(1));
  // The idle hook runs while the program waits for a key; it records columns 8 to 39 of screen row
  // 7 (index 6) once, the first list row as first drawn.
  tk_->SetIdle([&] {
    if (list.empty()) {
      for (int col = 8; col <= 39; ++col) list += static_cast<char>(tk_->screen().Get(col - 1, 6).ch);
    }
  });
  Key(kDown, 0).Key(kEnter, 13);  // slot 2
  Key(kEnter, 13);
  backend_->Type("calc -x");
  Key(kEnter, 13);
  for (int i = 0; i < 3; ++i) Key(kDown, 0);
  Key(kEnter, 13).Key(kF10, 0);  // colour switches: Y
  Key(kF10, 0);
  EXPECT_EQ(Run(EditAddOns), 0);
  EXPECT_EQ(list.substr(0, 23), " 1  The clock  -  clock");
  EXPECT_TRUE(Has("ADD-ON: FILE 2 calc -x")) << Config();
  EXPECT_TRUE(Has("ADD-ON: COMP 2 Y"));
  EXPECT_TRUE(Has("ADD-ON: SCAN 2 233"));
  EXPECT_TRUE(Has("ADD-ON: FILE 1 clock"));
  EXPECT_TRUE(Has("Color:     No  (Displayed in Black&White)"));
}

TEST_F(SetupTest, AClearedValueIsClearedForTheMailerThatReadsTheFileAgain) {
  // The mailer reads MAILER.CFG again over the values it has in memory, and
  // a key missing from the file keeps its value there: a viewer or an
  // add-on cleared here must be cleared by a line of its own, or the mailer
  // would go on using it and write it back at its next save.
  const std::string before =
      "VIEW less\r\nSIGNATURE sig.txt\r\nADD-ON: FILE 1 clock\r\nADD-ON: DESC 1 The clock\r\n"
      "ADD-ON: PARM 1 -x\r\nADD-ON: COMP 1 Y\r\nADD-ON: FILE 2 calc\r\n";
  tree_.Write("MAIL/1A/MAILER.CFG", before);
  tree_.Write("MAIL/1A/BEFORE.CFG", before);
  config::Configuration mailer;
  // The mailer's own reader fills one object first, so the second read below works over values
  // already in memory, as the mailer's does.
  ASSERT_FALSE(config::ReadConfigurationFile(mailer, "Z:\\MAIL\\1A\\BEFORE.CFG"));
  for (int i = 0; i < 4; ++i) Key(kDown, 0);
  Key(kEnter, 13);  // Viewer command
  // Four backspaces clear "less".
  for (int i = 0; i < 4; ++i) Key(0x0E, 8);
  Key(kEnter, 13).Key(kF10, 0);
  EXPECT_EQ(Run(EditPage), 0);
  ASSERT_FALSE(config::ReadConfigurationFile(mailer, "Z:\\MAIL\\1A\\MAILER.CFG"));
  // The view value was "less" in memory and is now empty, so a cleared line overwrote it; the
  // signature, which the user did not touch, keeps its value.
  EXPECT_EQ(mailer.view.str(), "") << Config();
  EXPECT_EQ(mailer.signature.str(), "sig.txt");

  Key(kEnter, 13);  // slot 1
  // Each of the first three fields of slot 1 is cleared with nine backspaces, enough for "The
  // clock", "clock" and "-x".
  for (int field = 0; field < 3; ++field) {
    Key(kEnter, 13);
    for (int i = 0; i < 9; ++i) Key(0x0E, 8);
    Key(kEnter, 13).Key(kDown, 0);
  }
  Key(kEnter, 13).Key(kF10, 0).Key(kF10, 0);  // colour switches: N
  EXPECT_EQ(Run(EditAddOns), 0);
  ASSERT_FALSE(config::ReadConfigurationFile(mailer, "Z:\\MAIL\\1A\\MAILER.CFG"));
  EXPECT_EQ(mailer.add_ons[0].file.str(), "") << Config();
  EXPECT_EQ(mailer.add_ons[0].desc.str(), "");
  EXPECT_EQ(mailer.add_ons[0].parm.str(), "");
  EXPECT_NE(mailer.add_ons[0].comp.str(), "Y");
  EXPECT_EQ(mailer.add_ons[1].file.str(), "calc");
}

TEST_F(SetupTest, AnUnreadableConfigurationIsTold) {
  tree_.Mkdir("MAIL/1A/MAILER.CFG");  // no file can be read there, whoever runs the test
  SetupRun run{*tk_, {}, {}, {"JO", "1A", "Jo Smith"}};
  run.env.pelkroot = tree_.root().string();
  std::string problem;
  // The unreadable file gives exit code 1 and a message that names MAILER.CFG.
  EXPECT_EQ(RunSetup(run, EditPage, &problem), 1);
  EXPECT_NE(problem.find("MAILER.CFG"), std::string::npos) << problem;
}

}  // namespace
}  // namespace pelk::setup
