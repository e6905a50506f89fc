// dr's keys in tmux: with a keyboard protocol Ctrl-Enter and Ctrl-Backspace
// reach the editor as keys of their own, and the protocol is off again for
// a program run from the editor and after the end; without one the keys
// that stand in for them (Alt-Enter, Alt-Backspace) do their work.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "editor/dr_tmux_fixture.h"
#include "tests/tmux_harness.h"

namespace pelk::editor {
namespace {

using pelk::testing::Quote;
using pelk::testing::TmuxServer;

// A command that shows in hex the first four bytes the terminal sends it,
// once it has said "ready".
constexpr char kShowBytes[] = "stty raw -echo; echo ready; head -c 4 | od -An -tx1; stty sane";

class DrKeysTmuxTest : public DrTmuxTest {
 protected:
  // dr on "k.txt" ("one two"), then kShowBytes; `env` goes before dr.
  void StartDr(TmuxServer& tmux, const std::string& env) {
    std::ofstream(tmux.Dir() / "k.txt") << "one two\n";
    tmux.Start(80, 25, "cd " + Quote(tmux.Dir().string()) + " && " + env + " " + Quote(Dr()) + " k.txt; " +
                           kShowBytes + "; sleep 60");
    ASSERT_TRUE(tmux.WaitFor("/k.txt"));
  }

  // The R flag of the status line.
  static bool Recording(const TmuxServer& tmux) { return tmux.Row(1).substr(21, 1) == "R"; }

  // `word_left` (deleting "two"), then a scrap macro typing "ab", played
  // by `play`: "oneabab".
  static void DeleteWordAndPlayScrap(TmuxServer& tmux, const std::string& word_left, const std::string& play) {
    tmux.SendKeys("End " + word_left);
    ASSERT_TRUE(tmux.WaitUntil([&] { return tmux.Row(2) == "one"; })) << tmux.ScreenText();
    tmux.SendKeys("C-q m");
    ASSERT_TRUE(tmux.WaitFor("Assign to what key:"));
    tmux.SendKeys("Enter");  // the scrap
    ASSERT_TRUE(tmux.WaitUntil([&] { return Recording(tmux); })) << tmux.ScreenText();
    tmux.SendLiteral("ab");
    tmux.SendKeys("C-q m");
    ASSERT_TRUE(tmux.WaitUntil([&] { return !Recording(tmux); })) << tmux.ScreenText();
    tmux.SendKeys(play);
    ASSERT_TRUE(tmux.WaitUntil([&] { return tmux.Row(2) == "oneabab"; })) << tmux.ScreenText();
  }

  // Ctrl-Enter and "abcd" to kShowBytes, typed as `start` unless it runs
  // already (`start` empty): with no
  // keyboard protocol tmux has no bytes for Ctrl-Enter, so "abcd" arrives
  // alone; a protocol left on would send ESC [ 1 3 first.
  static void CtrlEnterSendsNothing(TmuxServer& tmux, const std::string& start) {
    if (!start.empty()) {
      tmux.SendLiteral(start);
      tmux.SendKeys("Enter");
    }
    ASSERT_TRUE(tmux.WaitFor("ready"));
    tmux.SendKeys("C-Enter");
    tmux.SendLiteral("abcd");
    ASSERT_TRUE(tmux.WaitUntil([&] { return tmux.ScreenText().find(" 61 62 63 64") != std::string::npos; }))
        << tmux.ScreenText();
  }
};

TEST_F(DrKeysTmuxTest, WithExtendedKeysCtrlEnterAndCtrlBackspaceAreTheirOwnKeys) {
  TmuxServer tmux;
  StartDr(tmux, "");
  tmux.Tmux("set -g extended-keys on");
  DeleteWordAndPlayScrap(tmux, "C-BSpace", "C-Enter");
  EXPECT_EQ(tmux.Row(3), "<*** End of File ***>");  // Ctrl-Enter split no line

  tmux.SendKeys("F9");
  ASSERT_TRUE(tmux.WaitFor("Type EXIT to return to the editor."));
  CtrlEnterSendsNothing(tmux, kShowBytes);
  tmux.SendKeys("exit Enter");
  ASSERT_TRUE(tmux.WaitFor("oneabab"));
  tmux.SendKeys("C-BSpace");  // the protocol is back on
  ASSERT_TRUE(tmux.WaitUntil([&] { return tmux.Row(2).empty(); })) << tmux.ScreenText();

  tmux.SendKeys("F3");
  ASSERT_TRUE(tmux.WaitFor("Lose changes?"));
  tmux.SendKeys("y");
  CtrlEnterSendsNothing(tmux, "");  // kShowBytes runs after dr
}

TEST_F(DrKeysTmuxTest, WithoutAProtocolAltEnterAndAltBackspaceStandIn) {
  TmuxServer tmux;
  StartDr(tmux, "PELK_KEYBOARD=legacy");
  DeleteWordAndPlayScrap(tmux, "M-BSpace", "M-Enter");
  EXPECT_EQ(tmux.Row(3), "<*** End of File ***>");
}

}  // namespace
}  // namespace pelk::editor
