// broadcast through the headless console: keys in, the window's cells,
// the editor's command line and the queue jobs out. The volume is a
// folder of its own (PELKROOT), the program is started from another one.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "broadcast/broadcast_program.h"
#include "platform/console/headless.h"
#include "platform/dos/clock.h"
#include "platform/dos/exec.h"
#include "platform/dos/test_temp_tree.h"
#include "platform/toolkit/test_toolkit.h"
#include "screen/form_layout.h"

namespace pelk::broadcast {
namespace {

namespace fs = std::filesystem;
using console::HeadlessBackend;

// T on a 25-row screen.
constexpr int kT = 6;
const dos::DateTime kNow{2026, 9, 1, 2, 9, 5, 7, 0};
// The Hostname and Realname values appear in the headers of sent jobs, and the Editor value begins
// the command tail the interpreter gets.
constexpr char kConfig[] =
    ";\r\nUsername:  MALLORY\r\nHostname:  pelk.test\r\nRealname:  Alice Able\r\n"
    "Editor:    \\PELK\\dr\r\nColor:     Yes (Displayed in color)\r\nTimezone:  EST\r\n";
// The first line is the list's description. The blank line is dropped and "  carol" loses its
// spaces, so the list counts 2 users, sent as job 1 and job 2 in list order.
constexpr char kList[] = "Staff of the third floor\r\nbob\r\n\r\n  carol\r\n";

// Each helper queues a scan code with its character, as a keyboard gives them, and returns the
// backend so calls can be nested.
HeadlessBackend& Enter(HeadlessBackend& s) { return s.Key(0x1C, 13); }
HeadlessBackend& Esc(HeadlessBackend& s) { return s.Key(0x01, 27); }
HeadlessBackend& Backspace(HeadlessBackend& s) { return s.Key(0x0E, 8); }

// The editor: remembers where it was started and writes `text` into the
// file it is given, as a user who saves would.
class FakeEditor : public dos::FakeLauncher {
 public:
  // Records the directory current at the call, then writes the text in binary so CR LF stays as
  // given. The write happens before the call is handed to FakeLauncher, whose tail record and
  // result the tests read back.
  dos::Result<int> RunCommandInterpreter(std::string_view tail) override {
    directories.push_back(fs::current_path());
    if (!writes.empty()) std::ofstream(writes, std::ios::binary) << text;
    return FakeLauncher::RunCommandInterpreter(tail);
  }
  std::vector<fs::path> directories;
  fs::path writes;
  std::string text;
};

// One run of broadcast on a temporary tree with "vol" as the volume and "home" as the starting
// folder. A headless 80-column console is fed by script_, and fake clock and editor hooks are
// installed for the rig's lifetime.
class BroadcastRig {
 public:
  /// The volume is PELKROOT, or with `on_drive_z` drive Z: (PELKROOT unset).
  explicit BroadcastRig(int rows = 25, bool on_drive_z = false)
      : drives_(Drives(on_drive_z ? std::optional(tree_ / "vol") : std::nullopt)) {
    tree_.Write("vol/MAIL/1A/MAILER.CFG", kConfig);
    tree_.Mkdir("vol/PELK");
    tree_.Write("home/STAFF.LST", kList);
    tree_.Write("home/memo.txt", "Hello all,\r\nThe drill is at ten.\r\n");
    EXPECT_TRUE(dos::ChangeDirectory(Home().string()));
    // The console owns the backend; script_ keeps a plain pointer into it for keys and beeps,
    // valid while console_ lives.
    auto owned = std::make_unique<HeadlessBackend>(console::Size{80, rows});
    script_ = owned.get();
    console_ = std::make_unique<console::Console>(std::move(owned), 80, rows);
    tk_ = std::make_unique<toolkit::Toolkit>(*console_);
    tk_->SetClock([] { return toolkit::LocalTime{{2026, 9, 1}, {9, 5, 7}}; });
    clock_.Set(kNow);
    dos::SetCurrentClock(&clock_);
    dos::SetLauncher(&editor_);
    // With on_drive_z, PELKROOT stays unset, so the paths fall back to "Z:", which the drive map
    // sends to vol.
    if (!on_drive_z) env_["PELKROOT"] = Volume().string();
  }
  // The clock and launcher hooks are process-wide and point into this rig, so they are cleared
  // before its members go.
  ~BroadcastRig() {
    dos::SetCurrentClock(nullptr);
    dos::SetLauncher(nullptr);
  }

  HeadlessBackend& keys() { return *script_; }
  FakeEditor& editor() { return editor_; }
  const dos::TempTree& tree() const { return tree_; }
  fs::path Home() const { return tree_ / "home"; }
  fs::path Volume() const { return tree_ / "vol"; }
  fs::path MailDir() const { return Volume() / "MAIL/1A"; }
  fs::path WorkingFile() const { return MailDir() / "$$JUNK$$.TXT"; }
  void SetIdentity(BroadcastIdentity identity) { identity_ = std::move(identity); }

  /// True when the program ended by itself; false when the script ran out
  /// while it waited, so the screen shows where it stopped.
  bool Run(const std::vector<std::string>& args = {}) {
    // The identity is read through the lambda at run time, so SetIdentity called before Run takes
    // effect.
    BroadcastRun run{*tk_, ParseBroadcastOptions(args), dos::FixedEnvironment(env_),
                     [this] { return identity_; }};
    // A ScriptExhausted throw means the program asked for a key after the script ended. The
    // console then still shows that moment for the assertions.
    try {
      EXPECT_EQ(RunBroadcast(run), 0);
      return true;
    } catch (const console::ScriptExhausted&) {
      return false;
    }
  }

  // Tests use 1-based columns and rows; the screen buffer is 0-based.
  console::Cell At(int col, int row) const { return console_->screen().Get(col - 1, row - 1); }
  std::string Text(int col, int row, int length) const {
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>(At(col + i, row).ch);
    return text;
  }
  std::string Row(int row) const { return Text(1, row, 80); }
  bool Written(int col, int row) const { return console_->screen().Written(col - 1, row - 1); }
  int Beeps() const { return script_->Beeps(); }

  /// The job files in the mail directory, sorted.
  std::vector<std::string> Jobs() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(MailDir())) {
      const std::string name = entry.path().filename().string();
      // Everything else counts as a job. With two users that is one .TXT and one .WRK per user
      // plus SEQUENCE.SEQ.
      if (name != "MAILER.CFG" && name != "$$JUNK$$.TXT") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // tree_.Read takes paths relative to the tree's root, so absolute paths are made relative first.
  std::string Read(const fs::path& path) const { return tree_.Read(fs::relative(path, tree_.root()).string()); }

 private:
  // C maps to the host root so absolute host paths such as PELKROOT resolve; Z maps to vol only
  // when asked.
  static dos::DriveState Drives(const std::optional<fs::path>& drive_z) {
    dos::DriveMap map;
    map.Map('C', "/");
    if (drive_z) map.Map('Z', *drive_z);
    return dos::DriveState(map);
  }

  dos::TempTree tree_;
  dos::ScopedDrives drives_;
  dos::FakeClock clock_;
  FakeEditor editor_;
  HeadlessBackend* script_;
  std::unique_ptr<console::Console> console_;
  std::unique_ptr<toolkit::Toolkit> tk_;
  std::map<std::string, std::string> env_;
  BroadcastIdentity identity_{"ALICE", "1A"};
};

// The three prompts answered: the message file (empty: compose), the
// list and the subject.
void Answer(HeadlessBackend& k, const std::string& message, const std::string& list = "STAFF.LST",
            const std::string& subject = "Fire drill") {
  // An empty message types nothing, so Enter alone leaves the name blank, which asks for
  // composing.
  Enter(k.Type(message));
  Enter(k.Type(list));
  Enter(k.Type(subject));
}

// A named message file prefills "Y", and Esc at the question takes that answer. Job 2 goes to the
// second list user: headers, then the list description, then the memo body. Its .WRK lists host,
// sender and recipient. Afterwards row kT+1 is blank again because the start screen came back, and
// the program stands in home.
TEST(BroadcastProgram, EscOnThePrefilledYesSendsOneJobPerUserAndPutsTheScreenBack) {
  BroadcastRig rig;
  Answer(rig.keys(), (rig.Home() / "memo.txt").string());
  Esc(rig.keys());
  ASSERT_TRUE(rig.Run());
  EXPECT_EQ(rig.Jobs(), (std::vector<std::string>{"1.TXT", "1.WRK", "2.TXT", "2.WRK", "SEQUENCE.SEQ"}));
  EXPECT_EQ(rig.Read(rig.MailDir() / "2.TXT"),
            "Date: Tue, 1 Sep 26 09:05:07 EST\r\nFrom: \"Alice Able\" <ALICE@pelk.test>\r\n"
            "To: carol@pelk.test\r\nSubject: Fire drill\r\n\r\nStaff of the third floor\r\n\r\n"
            "Hello all,\r\nThe drill is at ten.\r\n");
  EXPECT_EQ(rig.Read(rig.MailDir() / "2.WRK"), "pelk.test\r\nALICE@pelk.test\r\ncarol@pelk.test\r\n");
  EXPECT_TRUE(rig.editor().calls().empty());
  EXPECT_EQ(rig.Row(kT + 1), std::string(80, ' '));  // the screen it found
  EXPECT_EQ(fs::current_path(), rig.Home());
}

// The script ends at the question, so Run is false and the window stays up. The values start at
// column 20, after labels that end at column 19. The question's prefilled answer sits at column
// 22, right after the 12 characters of "OK to send? " that start at column 10.
TEST(BroadcastProgram, TheWindowShowsTheSenderTheValuesAndTheCount) {
  BroadcastRig rig;
  Answer(rig.keys(), "memo.txt");
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.Text(3, 2, 5), "ALICE");
  EXPECT_EQ(rig.Text(69, 2, 11), " pelk.test ");  // ends at column 78
  EXPECT_EQ(rig.Text(36, 2, 9), "Broadcast");
  EXPECT_EQ(rig.Text(7, kT + 1, 67), "Novell" + std::string(10, ' ') +
                                         "Multiple Message Broadcast Utility" +
                                         std::string(8, ' ') + "v91.03.08");
  EXPECT_EQ(rig.Text(10, kT + 4, 20), " Message: memo.txt  ");
  EXPECT_EQ(rig.Text(10, kT + 5, 20), "Userlist: STAFF.LST ");
  EXPECT_EQ(rig.Text(10, kT + 6, 20), " Subject: Fire drill");
  EXPECT_EQ(rig.At(20, kT + 4).attr, console::Attr::Of(screen::kBlack, screen::kLightGray));
  EXPECT_EQ(rig.Text(10, kT + 10, 33), "Messages will be sent to 2 users.");
  EXPECT_EQ(rig.Text(10, kT + 12, 42), "List Description: Staff of the third floor");
  EXPECT_EQ(rig.Text(10, kT + 14, 32), "OK to send? Y   Yes, No, or Edit");
  EXPECT_EQ(rig.At(22, kT + 14).attr, console::Attr::Of(screen::kYellow, screen::kRed));
}

// The tail is "/C ", the configured editor, a blank, then the quoted working file. With no Editor
// line the editor part is empty and two blanks remain. The editor ran in the mail directory, the
// working file is gone after sending, and the program is back in home.
TEST(BroadcastProgram, AComposedMessageGoesThroughTheEditorInTheMailDirectory) {
  struct Case {
    const char* editor_line;
    std::string tail_start;
  } cases[] = {
      {"Editor:    \\PELK\\dr\r\n", "/C \\PELK\\dr '"},
      {"", "/C  '"},  // no editor set: two blanks, as the interpreter always got
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail_start);
    BroadcastRig rig;
    rig.tree().Write("vol/MAIL/1A/MAILER.CFG", std::string("Hostname:  pelk.test\r\n") + c.editor_line);
    rig.editor().writes = rig.WorkingFile();
    rig.editor().text = "Written in the editor.\r\n";
    Answer(rig.keys(), "");
    Enter(rig.keys());  // the first prefill is "E"
    Enter(rig.keys());  // after the editor it is "Y"
    ASSERT_TRUE(rig.Run());
    ASSERT_EQ(rig.editor().calls().size(), 1u);
    EXPECT_EQ(rig.editor().calls()[0].tail, c.tail_start + rig.WorkingFile().string() + "'");
    EXPECT_EQ(rig.editor().directories, std::vector<fs::path>{rig.MailDir()});
    EXPECT_NE(rig.Read(rig.MailDir() / "1.TXT").find("\r\n\r\nWritten in the editor.\r\n"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(rig.WorkingFile()));
    EXPECT_EQ(fs::current_path(), rig.Home());
  }
}

// A name typed without a folder is one of the folder broadcast was started
// in, also while the editor runs in the mail directory.
TEST(BroadcastProgram, EditOnANamedFileOpensThatFile) {
  // The relative name is turned into a full path under home before it reaches the editor, which
  // runs in the mail directory. "n" at the second question sends nothing.
  BroadcastRig rig;
  rig.tree().Write("home/my notes.txt", "Old text\r\n");
  Answer(rig.keys(), "my notes.txt");
  Enter(rig.keys().Type("e"));
  Enter(rig.keys().Type("n"));
  ASSERT_TRUE(rig.Run());
  ASSERT_EQ(rig.editor().calls().size(), 1u);
  EXPECT_EQ(rig.editor().calls()[0].tail, "/C \\PELK\\dr '" + (rig.Home() / "my notes.txt").string() + "'");
  EXPECT_TRUE(rig.Jobs().empty());
}

// With drive Z: as the volume, the tail, the editor's directory and the jobs match the PELKROOT
// runs.
TEST(BroadcastProgram, WithoutPelkrootTheVolumeIsDriveZ) {
  BroadcastRig rig(25, /*on_drive_z=*/true);
  rig.editor().writes = rig.WorkingFile();
  rig.editor().text = "Written in the editor.\r\n";
  Answer(rig.keys(), "");
  Enter(Enter(rig.keys()));
  ASSERT_TRUE(rig.Run());
  EXPECT_EQ(rig.editor().calls().at(0).tail, "/C \\PELK\\dr '" + rig.WorkingFile().string() + "'");
  EXPECT_EQ(rig.editor().directories, std::vector<fs::path>{rig.MailDir()});
  EXPECT_EQ(rig.Jobs(), (std::vector<std::string>{"1.TXT", "1.WRK", "2.TXT", "2.WRK", "SEQUENCE.SEQ"}));
  EXPECT_EQ(fs::current_path(), rig.Home());
}

// "n" after composing keeps the draft in the working file, unchanged.
TEST(BroadcastProgram, NoSendsNothingAndKeepsTheComposedMessage) {
  BroadcastRig rig;
  rig.editor().writes = rig.WorkingFile();
  rig.editor().text = "Draft\r\n";
  Answer(rig.keys(), "");
  Enter(rig.keys());
  Enter(rig.keys().Type("n"));
  ASSERT_TRUE(rig.Run());
  EXPECT_TRUE(rig.Jobs().empty());
  EXPECT_EQ(rig.Read(rig.WorkingFile()), "Draft\r\n");
}

// The description line is followed only by blank lines, so the count is 0. The second Enter takes
// the "Y" offered after the editor; no job is written, yet the working file is deleted.
TEST(BroadcastProgram, AListOfOnlyItsDescriptionSendsNothingButDeletesTheComposedMessage) {
  BroadcastRig rig;
  rig.tree().Write("home/EMPTY.LST", "Nobody yet\r\n\r\n   \r\n");
  rig.editor().writes = rig.WorkingFile();
  rig.editor().text = "Draft\r\n";
  Answer(rig.keys(), "", "EMPTY.LST");
  Enter(Enter(rig.keys()));
  ASSERT_TRUE(rig.Run());
  EXPECT_TRUE(rig.Jobs().empty());
  EXPECT_FALSE(fs::exists(rig.WorkingFile()));
}

// The error appears at column 25 of row T+6 with one beep, and the field keeps the typed name for
// editing. In the second rig, ten backspaces clear the ten characters of "nosuch.lst", and Enter
// on the empty name ends the program with no jobs.
TEST(BroadcastProgram, AMissingListIsAskedForAgainAndAnEmptyNameEndsTheProgram) {
  BroadcastRig rig;
  HeadlessBackend& k = rig.keys();
  Enter(k.Type("memo.txt"));
  Enter(k.Type("nosuch.lst"));
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.Text(25, kT + 6, 30), "Can not find the userlist file");
  EXPECT_EQ(rig.Beeps(), 1);
  EXPECT_EQ(rig.Text(20, kT + 5, 12), "nosuch.lst  ");  // the field starts from it

  BroadcastRig again;
  Enter(again.keys().Type("memo.txt"));
  Enter(again.keys().Type("nosuch.lst"));
  for (int i = 0; i < 10; ++i) Backspace(again.keys());
  Enter(again.keys());
  ASSERT_TRUE(again.Run());
  EXPECT_TRUE(again.Jobs().empty());
}

// A "Y" that would send a message nobody wrote or saw is refused, with the
// reason on row T+13, and the question offers the editor.
TEST(BroadcastProgram, RefusesAMissingOrEmptyMessageAndOneTheEditorNeverShowed) {
  struct Case {
    const char* name;
    std::string message;
    int editor_result;
    std::string keys;  // at "OK to send? "
    const char* reason;
  } cases[] = {
      {"no such file", "nosuch.txt", 0, "\r", "Can not find the message file"},
      {"blank lines only", "blank.txt", 0, "\r", "The message file is empty"},
      {"editor not found", "", 127, "\r", "The editor did not run"},
      {"typed Y before composing", "", 0, "y\r", "The editor did not run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BroadcastRig rig;
    // blank.txt holds only line ends, blanks and a trailing control byte, so it has no text to
    // send.
    rig.tree().Write("home/blank.txt", "\r\n  \r\n\x1a");
    // A stale draft is left in the working file, so the last two cases show that an old draft
    // alone is not enough: the editor must have run in this session. A result of 127 counts as not
    // run.
    rig.tree().Write("vol/MAIL/1A/$$JUNK$$.TXT", "An old draft\r\n");
    rig.editor().set_result(c.editor_result);
    Answer(rig.keys(), c.message);
    for (char ch : c.keys) {
      if (ch == '\r') {
        Enter(rig.keys());
      } else {
        rig.keys().Type(std::string(1, ch));
      }
    }
    EXPECT_FALSE(rig.Run());
    const std::string reason = c.reason;
    // The reason is centred on row T+13. A 29-character reason starts at 40 - 29/2 = 26.
    EXPECT_EQ(rig.Text(40 - static_cast<int>(reason.size()) / 2, kT + 13, static_cast<int>(reason.size())),
              reason);
    // After a refusal the prefilled answer turns to "E".
    EXPECT_EQ(rig.Text(10, kT + 14, 13), "OK to send? E");
    EXPECT_TRUE(rig.Jobs().empty());
  }
}

// A missing MAILER.CFG and an empty identity both lead to the box. The typed "x" is read and
// ignored, so the first run stops with the box shown. In the second rig, Enter after it ends the
// run with code 0 and no jobs.
TEST(BroadcastProgram, WithoutAConfigurationTheBoxSaysWhatToDo) {
  struct Case {
    const char* name;
    BroadcastIdentity identity;
    bool remove_config;
  } cases[] = {
      {"no MAILER.CFG", {"ALICE", "1A"}, true},
      {"nobody logged in", {"", ""}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BroadcastRig rig;
    rig.SetIdentity(c.identity);
    if (c.remove_config) fs::remove(rig.MailDir() / "MAILER.CFG");
    rig.keys().Type("x");
    EXPECT_FALSE(rig.Run());
    EXPECT_EQ(rig.Text(28, 9, 24), " No Configuration file! ");
    EXPECT_EQ(rig.Text(12, 11, 50), "   Sorry, but you have not setup your workstation.");
    EXPECT_EQ(rig.Text(28, 17, 25), " Press Enter to continue ");
    EXPECT_EQ(rig.At(12, 6).attr, console::Attr::Of(screen::kBlack, screen::kLightGray));

    BroadcastRig ended;
    ended.SetIdentity(c.identity);
    if (c.remove_config) fs::remove(ended.MailDir() / "MAILER.CFG");
    Enter(ended.keys().Type("x"));
    ASSERT_TRUE(ended.Run());
    EXPECT_TRUE(ended.Jobs().empty());
  }
}

// The window keeps the palette of the colour mode; the shadow and the
// clock follow the configuration's colour flag.
TEST(BroadcastProgram, ColoursFollowTheModeAndTheConfigurationsFlag) {
  using screen::kBlack, screen::kBlue, screen::kCyan, screen::kDarkGray, screen::kLightGray;
  // The frame follows the colour mode: blue on light grey, or light grey on black with /C /B. The
  // shadow and clock follow the configuration's flag. "COLOR N" gives the mono clock and a
  // cyan-on-blue cell where the shadow would be. The mailer's "No" line gives the same colours as
  // "Yes".
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* color_line;
    console::Attr frame, shadow, clock;
  } cases[] = {
      {"colour", {}, "Color:     Yes (Displayed in color)\r\n", console::Attr::Of(kBlue, kLightGray),
       console::Attr::Of(kDarkGray, kBlack), console::Attr::Of(kCyan, kBlue)},
      {"COLOR N", {}, "COLOR N\r\n", console::Attr::Of(kBlue, kLightGray),
       console::Attr::Of(kCyan, kBlue), console::Attr::Of(kLightGray, kBlack)},
      {"mailer's No", {}, "Color:     No  (Displayed in Black&White)\r\n",
       console::Attr::Of(kBlue, kLightGray), console::Attr::Of(kDarkGray, kBlack),
       console::Attr::Of(kCyan, kBlue)},
      {"/C /B", {"/c", "/B"}, "", console::Attr::Of(kLightGray, kBlack),
       console::Attr::Of(kLightGray, kBlack), console::Attr::Of(kLightGray, kBlack)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BroadcastRig rig;
    rig.tree().Write("vol/MAIL/1A/MAILER.CFG", std::string("Hostname:  pelk.test\r\n") + c.color_line);
    // Waiting past a second gives the idle hook the chance to draw the clock before the script
    // runs out.
    rig.keys().Wait(std::chrono::milliseconds(1100));
    EXPECT_FALSE(rig.Run(c.args));
    EXPECT_EQ(rig.At(5, kT).attr, c.frame);
    EXPECT_EQ(rig.At(76, kT + 5).attr, c.shadow);
    EXPECT_EQ(rig.Text(71, 3, 8), "9:05:07 ");
    EXPECT_EQ(rig.At(71, 3).attr, c.clock);
  }
}

// "/a" skips DrawBanner, so above the window only the clock's cells 71 to 78 of row 3 are ever
// written.
TEST(BroadcastProgram, WithoutTheBannerOnlyTheClockIsWrittenAboveTheWindow) {
  BroadcastRig rig;
  rig.keys().Wait(std::chrono::milliseconds(1100));
  EXPECT_FALSE(rig.Run({"/a"}));
  for (int row = 1; row < kT; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const bool clock = row == 3 && col >= 71 && col <= 78;
      ASSERT_EQ(rig.Written(col, row), clock) << col << "," << row;
    }
  }
  EXPECT_EQ(rig.Text(71, 3, 8), "9:05:07 ");
}

// On 50 rows the title lands on row 11 and the lower left corner on row 27, both 10 rows lower
// than their positions below T on the 25-row screen used elsewhere.
TEST(BroadcastProgram, OnAFiftyRowScreenTheWindowStartsAtRowTen) {
  BroadcastRig rig(50);
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.Text(23, 11, 34), "Multiple Message Broadcast Utility");
  EXPECT_EQ(rig.At(5, 27).ch, 200);  // the window's lower left corner
}

}  // namespace
}  // namespace pelk::broadcast
