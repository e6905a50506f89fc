// The mailer as a user meets it: `pelk-start` on a fresh volume in an
// 80x25 tmux window, a mailbox shown, read and written back. Skipped when
// tmux is missing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>
#include <thread>

#include "tests/tmux_harness.h"

namespace {

namespace fs = std::filesystem;
using pelk::testing::Quote;

class MailE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pelk::testing::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    bin_ = pelk::testing::BinDir();
    if (!fs::exists(bin_ / "pelk-start") || !fs::exists(bin_ / "mail")) {
      GTEST_SKIP() << "pelk-start or mail not built in " << bin_;
    }
    std::string pattern = (fs::temp_directory_path() / "pelk-e2e-XXXXXX").string();
    home_ = ::mkdtemp(pattern.data());
  }
  void TearDown() override {
    tmux_.reset();
    if (!home_.empty()) fs::remove_all(home_);
  }

  // Runs `pelk-start` in a fresh window of 80 columns on a terminal of
  // type `term`; the exit code is printed after it ends.
  void Start(const std::string& term = "xterm", int rows = 25) {
    // Each run gets a server of its own: a killed one may still be going.
    tmux_.reset();
    // The default volume, whatever volume the shell that runs the tests
    // names (a README reader has PELKROOT exported by then).
    std::string command = "env -u PELKROOT -u PELK_SERVER -u PELK_CONNECTION -u MAILER.CFG -u COMSPEC"
                          " PELK_HOME=" + Quote((home_ / "vol").string()) +
                          " PELK_LOGIN=TESTER TERM=" + term + " " + Quote((bin_ / "pelk-start").string()) +
                          "; echo rc=$?; sleep 600";
    tmux_.emplace(80, rows, command);
  }
  std::string Screen() { return tmux_->ScreenText(); }
  std::string Line(int row) { return tmux_->Row(row); }  // 1-based
  void Send(const std::string& keys) { tmux_->SendKeys(keys); }
  // Waits (at most 400 looks, 20 s) until the screen shows `text`.
  ::testing::AssertionResult WaitFor(const std::string& text) { return tmux_->WaitFor(text, 400); }
  fs::path MailDir() {
    for (const auto& entry : fs::directory_iterator(home_ / "vol" / "MAIL")) return entry.path();
    return {};
  }

  // A first run on the fresh volume, then `text` as the mailbox.
  fs::path SetUpMailbox(const std::string& text) {
    Start();
    if (!WaitFor("Press ENTER to continue")) return {};
    Send("Enter");
    if (!WaitFor("No Mail for TESTER")) return {};
    Send("F3");
    if (!WaitFor("rc=0")) return {};
    fs::path box = MailDir() / "TESTER.MSG";
    std::ofstream(box, std::ios::binary) << text;
    return box;
  }

  fs::path bin_, home_;
  std::optional<pelk::testing::TmuxServer> tmux_;
};

constexpr const char* kTwoMessages =
    "From ann@example.org Sat Dec 12 10:00:00 2026\n"
    "Received: from relay.example.org\n"
    "Message-ID: <1@example.org>\n"
    "From: Ann <ann@example.org>\n"
    "Subject: lunch\n"
    "\n"
    "Shall we meet at noon?\n"
    "From bob@example.org Sat Dec 12 11:00:00 2026\n"
    "From: bob@example.org\n"
    "Subject: old news\n"
    "\n"
    "Delete me.\n";

TEST_F(MailE2eTest, FirstRunThenEmptyListWithTickingClockAndQuit) {
  Start();
  ASSERT_TRUE(WaitFor("You have not setup the mailer")) << Screen();
  EXPECT_TRUE(WaitFor("Press ENTER to continue"));
  Send("Enter");
  ASSERT_TRUE(WaitFor("No Mail for TESTER")) << Screen();
  EXPECT_NE(Line(2).find("TESTER.MSG"), std::string::npos);
  // The clock at column 71 of row 3 moves on.
  std::string before = Line(3);
  bool ticked = false;
  for (int i = 0; i < 40 && !ticked; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ticked = Line(3) != before;
  }
  EXPECT_TRUE(ticked) << before;
  Send("F3");
  ASSERT_TRUE(WaitFor("rc=0")) << Screen();
  EXPECT_EQ(Screen().find("No Mail for"), std::string::npos) << "the shell's screen is back";
}

TEST_F(MailE2eTest, ShowsAFilteredMessageAndWritesTheReadMarkBack) {
  fs::path box = SetUpMailbox(kTwoMessages);  // the first run sets the volume up
  ASSERT_FALSE(box.empty()) << Screen();
  Start();
  ASSERT_TRUE(WaitFor("2 messages")) << Screen();
  EXPECT_NE(Screen().find("old news"), std::string::npos);
  Send("Delete");                  // the newest, under the bar
  Send("Enter");                   // then the one below it
  ASSERT_TRUE(WaitFor("Shall we meet at noon?")) << Screen();
  std::string page = Screen();
  EXPECT_EQ(page.find("Received:"), std::string::npos);
  EXPECT_EQ(page.find("Message-ID:"), std::string::npos);
  Send("Enter");
  ASSERT_TRUE(WaitFor("2 messages"));
  Send("F3");
  ASSERT_TRUE(WaitFor("rc=0")) << Screen();
  std::ifstream in(box, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "From ann@example.org Sat Dec 12 10:00:00 2026\n"
            "Received: from relay.example.org\n"
            "Message-ID: <1@example.org>\n"
            "From: Ann <ann@example.org>\n"
            "Subject: lunch\n"
            "Status: Read\n"
            "\n"
            "Shall we meet at noon?\n");
}

TEST_F(MailE2eTest, ClosingTheWindowWhileAMessageIsShownEndsLikeQuit) {
  fs::path box = SetUpMailbox(kTwoMessages);
  ASSERT_FALSE(box.empty()) << Screen();
  Start();
  ASSERT_TRUE(WaitFor("2 messages")) << Screen();
  Send("Delete");
  Send("Enter");
  ASSERT_TRUE(WaitFor("Shall we meet at noon?")) << Screen();
  ASSERT_TRUE(fs::exists(MailDir() / "TESTER.TMP"));
  tmux_->Tmux("kill-server");  // the terminal hangs up under the mailer
  bool ended = false;
  for (int look = 0; look < 200 && !ended; ++look) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ended = !fs::exists(MailDir() / "TESTER.LCK") && !fs::exists(MailDir() / "TESTER.TMP") &&
            pelk::testing::ReadFile(box).find("old news") == std::string::npos;
  }
  EXPECT_TRUE(ended) << "work files left, or the deletion not written back";
  EXPECT_NE(pelk::testing::ReadFile(box).find("Shall we meet at noon?"), std::string::npos);
}

// Terminals with and without an alternate screen and with padding in their
// terminfo entries: nothing of the terminal database shows as text, and the
// shell gets a clean screen back with its prompt below the mailer's last row.
TEST_F(MailE2eTest, EveryTerminalTypeShowsNoPaddingAndHandsBackACleanScreen) {
  fs::path box = SetUpMailbox(kTwoMessages);
  ASSERT_FALSE(box.empty()) << Screen();
  for (const char* term : {"vt100", "linux", "xterm-256color"}) {
    SCOPED_TRACE(term);
    Start(term);
    ASSERT_TRUE(WaitFor("2 messages")) << Screen();
    Send("Enter");
    ASSERT_TRUE(WaitFor("Delete me.")) << Screen();
    EXPECT_EQ(Screen().find("$<"), std::string::npos) << Screen();
    Send("Enter");
    ASSERT_TRUE(WaitFor("Use / for menu")) << Screen();
    EXPECT_EQ(Screen().find("$<"), std::string::npos) << Screen();
    Send("F3");
    ASSERT_TRUE(WaitFor("rc=0")) << Screen();
    EXPECT_EQ(Screen().find("\u2551"), std::string::npos) << "the frame is gone:\n" << Screen();
    EXPECT_EQ(Screen().find("old news"), std::string::npos) << Screen();
  }
}

// A 50-row mailer made smaller and larger: its frame whole at every size
// that allows it, the terminal's message between, and 50 rows again when
// the terminal has them.
TEST_F(MailE2eTest, ResizesInBothDirectionsRedrawTheWholeFrame) {
  fs::path box = SetUpMailbox(kTwoMessages);
  ASSERT_FALSE(box.empty()) << Screen();
  fs::path cfg = MailDir() / "MAILER.CFG";
  std::string text = pelk::testing::ReadFile(cfg);
  const std::size_t ega = text.find("EGAMode:");
  ASSERT_NE(ega, std::string::npos) << text;
  text.replace(ega, text.find('\r', ega) - ega, "EGAMode:   Yes");
  std::ofstream(cfg, std::ios::binary) << text;
  Start("xterm", 50);
  ASSERT_TRUE(WaitFor("2 messages")) << Screen();
  struct Step {
    int cols, rows;
    int bottom;  // the mailer's bottom row; 0: the terminal is too small
  } steps[] = {{80, 50, 50}, {80, 25, 25}, {70, 20, 0}, {100, 40, 25}, {80, 50, 50}};
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.cols) + "x" + std::to_string(step.rows));
    tmux_->Tmux("resize-window -x " + std::to_string(step.cols) + " -y " + std::to_string(step.rows));
    if (step.bottom == 0) {
      EXPECT_TRUE(WaitFor("needs a terminal of at least 80 columns")) << Screen();
      continue;
    }
    const bool whole = tmux_->WaitUntil([&] {
      return tmux_->Row(step.bottom).starts_with("\u255A") && tmux_->Row(step.bottom + 1).empty() &&
             Screen().find("lunch") != std::string::npos;
    });
    EXPECT_TRUE(whole) << Screen();
  }
  Send("F3");
  EXPECT_TRUE(WaitFor("rc=0")) << Screen();
}

}  // namespace
