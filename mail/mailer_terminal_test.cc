// The mailer on a terminal that changes under it: resizes in both
// directions, a terminal too small for a while, and what the idle work may
// draw while a message is on the screen.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "mail/test_mailer_fixture.h"
#include "platform/toolkit/key_codes.h"

namespace pelk::mail {
namespace {

using testing::MailerTest;
using testing::Message;
using testing::WriteFile;

constexpr console::KeyWord kDel = console::KeyWord::Of(0x53, 0);
constexpr console::KeyWord kF3 = console::KeyWord::Of(0x3D, 0);

std::string Messages(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += Message("m" + std::to_string(i));
  return text;
}

std::string TextOf(const console::Screen& screen, int col, int row, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) out += static_cast<char>(screen.Get(col - 1 + i, row - 1).ch);
  return out;
}

TEST_F(MailerTest, ResizesRedrawTheFrameAndListAndATooSmallTerminalWaits) {
  WriteFile(mailbox(), Messages(40));
  WriteFile(mail_dir() / "MAILER.CFG", "EGAMODE Y\r\n");
  Start(50);
  console_->set_minimum_size({80, 25});
  ASSERT_EQ(mailer_->rows(), 50);
  backend_->Resize({80, 25}).Snapshot();
  backend_->Resize({70, 20}).Snapshot().Key(kDel).Snapshot();  // Del while nothing is seen
  backend_->Resize({100, 40}).Snapshot();
  backend_->Resize({80, 50}).Snapshot().Key(kF3);
  mailer_->RunMainLoop();

  const std::vector<console::Screen>& shown = backend_->Snapshots();
  ASSERT_EQ(shown.size(), 5u);
  struct Step {
    int snapshot;
    int rows;  // the mailer's rows at this terminal size
  } whole[] = {{0, 25}, {3, 25}, {4, 50}};
  for (const Step& step : whole) {
    SCOPED_TRACE("snapshot " + std::to_string(step.snapshot));
    const console::Screen& s = shown[step.snapshot];
    const int r = step.rows;
    const int page = r - 14;  // the header window is on
    ASSERT_EQ(s.Rows(), r);
    EXPECT_EQ(s.Get(0, r - 1).ch, 200) << "bottom border";
    EXPECT_EQ(s.Get(79, r - 1).ch, 188);
    EXPECT_EQ(TextOf(s, 4, r - 2, 8), "f1: Help");
    EXPECT_EQ(TextOf(s, 4, r - 1, 11), "f2: Compose");
    EXPECT_EQ(TextOf(s, 3, 7, 2), "1 ");
    EXPECT_EQ(TextOf(s, 3, 7 + page - 1, 2), std::to_string(page).substr(0, 2));
    EXPECT_EQ(TextOf(s, 3, r - 5, 4), "m40@") << "header window";
  }
  for (int snapshot : {1, 2}) {
    SCOPED_TRACE("snapshot " + std::to_string(snapshot));
    EXPECT_EQ(shown[snapshot].Cols(), 70);
    std::string all;
    for (int row = 1; row <= 20; ++row) all += TextOf(shown[snapshot], 1, row, 70);
    EXPECT_NE(all.find("needs a terminal of at least 80 columns and"), std::string::npos);
  }
  EXPECT_FALSE(mailer_->index().Entry(40).delete_mark) << "Del was typed blind";
  EXPECT_FALSE(mailer_->changes_pending());
}

// Every row of the screen as one text, rows joined by "|".
std::string ScreenText(const console::Screen& screen) {
  std::string out;
  for (int row = 1; row <= screen.Rows(); ++row) out += TextOf(screen, 1, row, 80) + "|";
  return out;
}

// A message paged at 50 rows while the terminal shrinks to 25: the part on
// show is drawn again at the new size with its prompt, and the lines that
// no longer fit come first in the next part, so no line goes unseen.
TEST_F(MailerTest, APagedMessageIsDrawnAgainWhenTheTerminalShrinks) {
  struct Case {
    const char* name;
    int body_lines;
    int keys_before;  // keys pressed at " MORE..." before the terminal shrinks
    int first_line;   // the first body line of the part on show when it shrinks
  } cases[] = {{"at MORE", 100, 0, 1}, {"at the end", 60, 1, 46}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(mailbox(), Message("m1", c.body_lines));
    WriteFile(mail_dir() / "MAILER.CFG", "EGAMODE Y\r\n");
    Start(50);
    console_->set_minimum_size({80, 25});
    for (int i = 0; i < c.keys_before; ++i) backend_->Type(" ");
    backend_->Resize({80, 25}).Snapshot();
    for (int i = 0; i < 5; ++i) backend_->Type(" ").Snapshot();
    Keys({toolkit::kEnter});
    const std::vector<console::Screen>& shown = backend_->Snapshots();
    ASSERT_FALSE(shown.empty());
    const console::Screen& shrunk = shown[0];
    ASSERT_EQ(shrunk.Rows(), 25);
    std::string seen;
    for (const console::Screen& s : shown) seen += ScreenText(s);
    std::string unseen;
    for (int line = c.first_line; line <= c.body_lines; ++line) {
      const std::string text = "m1 line " + std::to_string(line) + " ";
      if (seen.find(text) == std::string::npos) unseen += std::to_string(line) + " ";
    }
    EXPECT_EQ(unseen, "") << "body lines never on the screen";
    if (c.keys_before == 0) {
      EXPECT_EQ(TextOf(shrunk, 73, 1, 8), " MORE...");
      EXPECT_EQ(TextOf(shrunk, 1, 1, 6), "From: ");
    } else {
      EXPECT_NE(TextOf(shrunk, 1, 25, 80).find("Press ENTER to continue"), std::string::npos);
      EXPECT_NE(ScreenText(shrunk).find("m1 line 60 "), std::string::npos);
    }
    mailer_.reset();
    std::filesystem::remove(mailbox());
  }
}

// A window or prompt open over the frame when a terminal of 50 rows
// shrinks to 25: the frame and list are drawn at the new size at once and
// the window over them, whole, before any key; the keys typed next go to
// it as before.
TEST_F(MailerTest, AWindowOpenWhenTheTerminalShrinksIsDrawnAgainAtOnce) {
  constexpr console::KeyWord kEsc = console::KeyWord::Of(0x01, 27);
  std::filesystem::create_directories(dir_.path() / "PELK");
  WriteFile(dir_.path() / "PELK" / "LAN_PELK.HLP",
            "~B,Help_Index\nThe index of Pelk's help.\n~P\nPage two.\n~E\n");
  struct Case {
    const char* name;
    int key;
    int row;                 // where the window's own text must stand at 25 rows
    std::string_view text;   // ... found on that row
    std::string_view typed;  // typed after the shrink, seen on `row` (a field)
  } cases[] = {
      {"help", toolkit::kF1, 24, "[ESC] = Exit", ""},
      {"main menu", '/', 0, "", ""},
      {"Save msg", toolkit::AltLetter('S'), 23, "Filename:", "ZED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(mailbox(), Messages(40));
    WriteFile(mail_dir() / "MAILER.CFG", "EGAMODE Y\r\n");
    Start(50);
    config_.savename = "";
    backend_->Resize({80, 25}).Snapshot();
    if (!c.typed.empty()) backend_->Type(c.typed).Snapshot();
    backend_->Key(kEsc);
    Keys({c.key});
    console_->Present();
    const std::vector<console::Screen>& shown = backend_->Snapshots();
    ASSERT_EQ(shown.size(), c.typed.empty() ? 1u : 2u);
    const console::Screen& s = shown[0];
    ASSERT_EQ(s.Rows(), 25);
    EXPECT_EQ(s.Get(0, 24).ch, 200) << "bottom border";
    if (c.row > 0) {
      EXPECT_NE(TextOf(s, 1, c.row, 80).find(c.text), std::string::npos);
    }
    if (c.key == '/') {
      EXPECT_NE(ScreenText(s).find("Configure"), std::string::npos) << "the menu is still open";
      EXPECT_EQ(TextOf(s, 4, 23, 8), "f1: Help") << "the key rows under it";
    }
    if (!c.typed.empty()) {
      EXPECT_NE(TextOf(shown[1], 1, c.row, 80).find(c.typed), std::string::npos);
    }
    const console::Screen& after = backend_->Shown();
    EXPECT_EQ(TextOf(after, 4, 23, 8), "f1: Help") << "left: the frame is whole";
    EXPECT_EQ(TextOf(after, 3, 20, 4), "m40@") << "header window";
    EXPECT_EQ(ScreenText(after).find("Filename:"), std::string::npos);
    EXPECT_TRUE(backend_->ScriptDone());
    mailer_.reset();
  }
}

TEST_F(MailerTest, TheClockLeavesAMessageOnTheScreenAlone) {
  WriteFile(mailbox(), Message("m1", 2, "X-Note: " + std::string(70, 'z') + "\n"));
  Start();
  // Seconds go by while the message waits for its last key.
  backend_->Wait(std::chrono::seconds(3)).Snapshot().Type("x");
  Keys({toolkit::kEnter});
  const console::Screen& page = backend_->Snapshots().at(0);
  EXPECT_EQ(TextOf(page, 1, 3, 8), "X-Note: ");
  EXPECT_EQ(TextOf(page, 71, 3, 8), "zzzzzzzz");
  IdleFor(1);
  EXPECT_EQ(Text(71, 3, 3), "10:") << "the clock again once the message is gone";
}

TEST_F(MailerTest, AHangUpWhileAMessageIsShownEndsAsTheQuitKeyDoes) {
  WriteFile(mailbox(), Messages(2));
  Start();
  Keys({toolkit::kDel});  // the newest: marked, to be written back
  WriteFile(mail_dir() / "JO.NEW", "half a message\r\n");
  WriteFile(mail_dir() / "JO.bak", "its backup\r\n");
  // As `mail` does: the end handler runs the exit steps.
  console_->SetEndHandler([this] { mailer_->EndOnSignal(); });
  backend_->Wait(std::chrono::seconds(1)).Signal(SIGHUP).Type("x");
  EXPECT_EXIT(Keys({toolkit::kEnter}), ::testing::KilledBySignal(SIGHUP), "");
  for (const char* name : {"JO.TMP", "JO.NEW", "JO.bak", "JO.LCK"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(std::filesystem::exists(mail_dir() / name));
  }
  const std::string box = testing::ReadFile(mailbox());
  EXPECT_EQ(box.find("m2@"), std::string::npos) << "the deletion was written back";
  EXPECT_NE(box.find("m1@"), std::string::npos);
}

}  // namespace
}  // namespace pelk::mail
