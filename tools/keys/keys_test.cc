// pelk-keys run for real in tmux: what a user sees for a few keys, the
// refusal of a small terminal, and the terminal given back on every end.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/tmux_harness.h"

namespace {

namespace fs = std::filesystem;
using pelk::testing::HaveTmux;
using pelk::testing::ReadFile;

// One tmux server of our own, running pelk-keys inside a shell that records
// the terminal modes before and after and the exit code.
class TmuxSession {
 public:
  TmuxSession(int cols, int rows) {
    std::string program = (pelk::testing::BinDir() / "pelk-keys").string();
    std::string d = dir_.string();
    std::string script = "stty -g >" + d + "/before; " + program + "; echo EXIT=$? >" + d +
                         "/exit; stty -g >" + d + "/after; echo ENDED; sleep 60";
    server_.Start(cols, rows, script);
  }

  std::string Tmux(const std::string& args) const { return server_.Tmux(args); }
  void Keys(const std::string& keys) const { server_.SendKeys(keys); }
  void Literal(const std::string& bytes) const { server_.SendLiteral(bytes); }
  std::string Screen() const { return server_.ScreenText(); }
  ::testing::AssertionResult WaitFor(const std::string& text) const { return server_.WaitFor(text); }

  /// The pid of pelk-keys: the child of the pane's shell.
  pid_t ProgramPid() const {
    std::string shell = Tmux("list-panes -F '#{pane_pid}'");
    int pid = std::atoi(shell.c_str());
    return std::atoi(ReadFile("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children").c_str());
  }

  std::string ExitLine() const { return ReadFile(dir_ / "exit"); }
  bool ModesRestored() const { return ReadFile(dir_ / "before") == ReadFile(dir_ / "after"); }

 private:
  pelk::testing::TmuxServer server_;
  const fs::path& dir_ = server_.Dir();
};

#define SKIP_WITHOUT_TMUX() \
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed"

TEST(PelkKeysInTmux, ShowsKeyWordNameAndMailerCodeThenLeavesCleanly) {
  SKIP_WITHOUT_TMUX();
  TmuxSession tmux(80, 25);
  ASSERT_TRUE(tmux.WaitFor("Esc Esc: leave"));
  tmux.Keys("F5");
  ASSERT_TRUE(tmux.WaitFor("^[[15~                   0x3F00   F5                        191"));
  tmux.Keys("C-Left");
  ASSERT_TRUE(tmux.WaitFor("0x7300   Ctrl-Left                 243"));
  tmux.Keys("M-x");
  ASSERT_TRUE(tmux.WaitFor("^[x                      0x2D00   Alt-X                     173"));
  tmux.Literal("\x1b[<0;10;5M");
  tmux.Literal("\x1b[<0;10;5m");
  ASSERT_TRUE(tmux.WaitFor("0x7300"));
  ASSERT_TRUE(tmux.WaitFor("mouse    left release at 10,5      133 left-click"));
  tmux.Tmux("resize-window -x 100 -y 30");
  ASSERT_TRUE(tmux.WaitFor("terminal now 100 x 30"));
  tmux.Keys("Escape Escape");
  ASSERT_TRUE(tmux.WaitFor("ENDED"));
  EXPECT_EQ(tmux.ExitLine(), "EXIT=0\n");
  EXPECT_TRUE(tmux.ModesRestored());
  // The alternate screen is gone: the shell's screen is back.
  EXPECT_EQ(tmux.Screen().find("Pelk key check"), std::string::npos);
}

// tmux passes every key with its modifiers on to a program that asks for
// xterm's modifyOtherKeys, once extended-keys is on; the request ends with
// the program, and PELK_KEYBOARD=legacy keeps it from being made.
TEST(PelkKeysInTmux, AKeyboardProtocolWhereTheTerminalOffersOne) {
  SKIP_WITHOUT_TMUX();
  pelk::testing::TmuxServer server;
  std::string program = (pelk::testing::BinDir() / "pelk-keys").string();
  server.Start(80, 25, program + "; echo FIRST ENDED; PELK_KEYBOARD=legacy " + program + "; echo ENDED; sleep 60");
  server.Tmux("set -g extended-keys on");
  ASSERT_TRUE(server.WaitFor("Keys: xterm modifyOtherKeys asked for"));
  server.SendKeys("C-Enter");
  ASSERT_TRUE(server.WaitFor("^[[13;5u                 0x1C0A   Ctrl-Enter"));
  server.SendKeys("C-BSpace");
  ASSERT_TRUE(server.WaitFor("0x0E7F   Ctrl-Backspace"));
  server.SendKeys("Escape Escape");
  // The second run asks for nothing: were the first one's request still
  // in force, Ctrl-Enter would come as its own key again.
  ASSERT_TRUE(server.WaitFor("Keys: legacy keys (no keyboard protocol)."));
  server.SendKeys("C-Enter C-BSpace a");
  ASSERT_TRUE(server.WaitFor("0x1E61   a"));
  EXPECT_EQ(server.ScreenText().find("0x1C0A"), std::string::npos) << server.ScreenText();
  EXPECT_EQ(server.ScreenText().find("0x0E7F"), std::string::npos) << server.ScreenText();
  server.SendKeys("Escape Escape");
  ASSERT_TRUE(server.WaitFor("ENDED"));
}

TEST(PelkKeysInTmux, MonochromeWhenAskedFor) {
  SKIP_WITHOUT_TMUX();
  for (const char* mono : {"0", "1"}) {
    SCOPED_TRACE(mono);
    setenv("PELK_MONO", mono, 1);
    TmuxSession tmux(80, 25);
    unsetenv("PELK_MONO");
    ASSERT_TRUE(tmux.WaitFor(std::string(mono) == "1" ? "  monochrome  80 x 25" : "  colour  80 x 25"));
  }
}

TEST(PelkKeysInTmux, RefusesASmallTerminalWithAMessage) {
  SKIP_WITHOUT_TMUX();
  TmuxSession tmux(70, 20);
  ASSERT_TRUE(tmux.WaitFor("ENDED"));
  std::string screen = tmux.Screen();
  // tmux wraps the message at 70 columns.
  std::string joined;
  for (char c : screen) {
    if (c != '\n') joined += c;
  }
  EXPECT_NE(joined.find("pelk-keys: Pelk needs a terminal of at least 80 columns and 25 rows; "
                        "this one has 70 x 20."),
            std::string::npos)
      << screen;
  EXPECT_EQ(tmux.ExitLine(), "EXIT=1\n");
  EXPECT_TRUE(tmux.ModesRestored());
}

TEST(PelkKeysInTmux, ASignalGivesTheTerminalBack) {
  SKIP_WITHOUT_TMUX();
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    TmuxSession tmux(80, 25);
    ASSERT_TRUE(tmux.WaitFor("Esc Esc: leave"));
    pid_t pid = tmux.ProgramPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, sig), 0);
    ASSERT_TRUE(tmux.WaitFor("ENDED"));
    EXPECT_EQ(tmux.ExitLine(), "EXIT=" + std::to_string(128 + sig) + "\n");
    EXPECT_TRUE(tmux.ModesRestored());
    EXPECT_EQ(tmux.Screen().find("Pelk key check"), std::string::npos);
  }
}

}  // namespace
