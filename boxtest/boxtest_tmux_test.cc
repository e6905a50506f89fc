// boxtest run for real in tmux, over a window full of text: the box and the
// text appear, nothing else changes, a key ends it with exit code 0 and the
// terminal's modes come back; a terminal too small is refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "boxtest/boxtest.h"
#include "tests/tmux_harness.h"

namespace pelk::boxtest {
namespace {

namespace fs = std::filesystem;
using pelk::testing::HaveTmux;
using pelk::testing::Quote;
using pelk::testing::ReadFile;
using pelk::testing::TmuxServer;

// The text that fills the window: row numbers and letters, 80 a row.
std::vector<std::string> FillText(int rows) {
  std::vector<std::string> lines;
  for (int row = 1; row <= rows; ++row) {
    std::string line = (row < 10 ? "0" : "") + std::to_string(row);
    while (line.size() < 80) line += static_cast<char>('a' + (row + line.size()) % 26);
    lines.push_back(line);
  }
  return lines;
}

// A shell in a tmux window of our own prints the fill text, runs boxtest and
// records its exit code and the terminal modes before and after.
class TmuxWindow {
 public:
  /// `environment` goes in front of the program ("TERM=dumb "); the window
  /// is filled with `fill_rows` rows of text (all when negative), and the
  /// shell runs `after` once the program has ended.
  TmuxWindow(int cols, int rows, const std::string& environment = "", int fill_rows = -1,
             const std::string& after = "") {
    std::ofstream fill(dir_ / "fill");
    std::vector<std::string> lines = FillText(fill_rows < 0 ? rows : fill_rows);
    for (size_t i = 0; i < lines.size(); ++i) fill << lines[i] << (i + 1 < lines.size() ? "\n" : "");
    fill.close();
    std::string program = (pelk::testing::BinDir() / "boxtest").string();
    std::string d = dir_.string();
    std::string script = "stty -g >" + d + "/before; cat " + d + "/fill; " + environment + program + " 2>" + d +
                         "/stderr; echo $? >" + d + "/exit; stty -g >" + d + "/after; " + after + "sleep 60";
    server_.Start(cols, rows, script);
  }

  std::string Tmux(const std::string& args) const { return server_.Tmux(args); }
  std::vector<std::string> Screen() const { return server_.Screen(); }
  std::string ColouredRow(int row) const { return server_.ColouredRow(row); }
  template <typename Done>
  bool WaitUntil(Done done) const {
    return server_.WaitUntil(done);
  }
  bool Exited() const { return fs::exists(dir_ / "exit") && !ReadFile(dir_ / "exit").empty(); }
  std::string Exit() const { return ReadFile(dir_ / "exit"); }
  std::string Stderr() const { return ReadFile(dir_ / "stderr"); }
  bool ModesRestored() const {
    return WaitUntil([&] { return ReadFile(dir_ / "after").find('\n') != std::string::npos; }) &&
           ReadFile(dir_ / "before") == ReadFile(dir_ / "after");
  }

 private:
  TmuxServer server_;
  const fs::path& dir_ = server_.Dir();
};

// The colour parameters (SGR) in force where `text` starts on a row that
// capture-pane -e gave: those of the escape sequences right before it.
std::vector<std::string> ColoursBefore(const std::string& row, const std::string& text) {
  std::vector<std::string> params;
  size_t end = row.find(text);
  if (end == std::string::npos) return params;
  std::string before = row.substr(0, end);
  while (!before.empty() && before.back() == 'm') {
    size_t start = before.rfind("\x1B[");
    if (start == std::string::npos) break;
    std::stringstream list(before.substr(start + 2, before.size() - start - 3));
    for (std::string p; std::getline(list, p, ';');) params.push_back(p);
    before.erase(start);
  }
  return params;
}

bool Has(const std::vector<std::string>& params, const std::string& param) {
  return std::find(params.begin(), params.end(), param) != params.end();
}

// The screen boxtest should leave: the fill text with the box over it.
std::vector<std::string> Expected() {
  std::vector<std::string> rows = FillText(25);
  auto frame = [](const char* left, const char* middle, const char* right) {
    std::string line = left;
    for (int i = 0; i < kBoxRight - kBoxLeft - 1; ++i) line += middle;
    return line + right;
  };
  auto put = [&](int row, const std::string& drawn) {
    std::string& line = rows[row - 1];
    line = line.substr(0, kBoxLeft - 1) + drawn + line.substr(kBoxRight);
  };
  put(10, frame("\u2554", "\u2550", "\u2557"));
  put(11, frame("\u2551", " ", "\u2551"));
  std::string middle = "\u2551" + std::string(11, ' ') + std::string(kText) + std::string(12, ' ') + "\u2551";
  put(12, middle);
  put(13, frame("\u2551", " ", "\u2551"));
  put(14, frame("\u255A", "\u2550", "\u255D"));
  return rows;
}

TEST(BoxtestInTmux, DrawsTheBoxOverTheTextAndEndsOnAKey) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxWindow window(80, 25);
  std::vector<std::string> expected = Expected();
  std::vector<std::string> shown;
  bool drawn = window.WaitUntil([&] {
    shown = window.Screen();
    return shown.size() > 11 && shown[11].find("This is a test") != std::string::npos;
  });
  ASSERT_TRUE(drawn) << window.Tmux("capture-pane -p");
  ASSERT_EQ(shown.size(), 25u);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(shown[row - 1], expected[row - 1]) << "row " << row;
  // " This is a test " from column 32 in yellow on red; the box in white on cyan.
  std::vector<std::string> text = ColoursBefore(window.ColouredRow(12), " This is a test ");
  EXPECT_TRUE(Has(text, "41")) << window.ColouredRow(12);  // red background
  EXPECT_TRUE(Has(text, "93") || Has(text, "33")) << window.ColouredRow(12);  // yellow
  std::vector<std::string> box = ColoursBefore(window.ColouredRow(10), "\u2554");
  EXPECT_TRUE(Has(box, "46")) << window.ColouredRow(10);  // cyan background
  EXPECT_TRUE(Has(box, "97") || Has(box, "37")) << window.ColouredRow(10);  // white
  EXPECT_FALSE(window.Exited());

  window.Tmux("send-keys x");
  ASSERT_TRUE(window.WaitUntil([&] { return window.Exited(); }));
  EXPECT_EQ(window.Exit(), "0\n");
  EXPECT_TRUE(window.ModesRestored());
  shown = window.Screen();
  ASSERT_EQ(shown.size(), 25u);
  EXPECT_EQ(shown[11], expected[11]);  // the box stays
  EXPECT_EQ(shown[0], expected[0]);
  EXPECT_EQ(shown[24], expected[24]);
}

TEST(BoxtestInTmux, EndsOnAMouseClick) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxWindow window(80, 25);
  ASSERT_TRUE(window.WaitUntil([&] {
    std::vector<std::string> shown = window.Screen();
    return shown.size() > 11 && shown[11].find("This is a test") != std::string::npos;
  }));
  // An SGR mouse report: left button down and up at column 5, row 5.
  window.Tmux("send-keys -l " + Quote("\x1B[<0;5;5M\x1B[<0;5;5m"));
  ASSERT_TRUE(window.WaitUntil([&] { return window.Exited(); }));
  EXPECT_EQ(window.Exit(), "0\n");
  EXPECT_TRUE(window.ModesRestored());
}

// Started near the top of a terminal without an alternate screen (and
// xterm's alike), boxtest leaves its box where it is and the cursor on the
// last row, so what the shell writes next comes below the box, not over it.
TEST(BoxtestInTmux, TheShellGoesOnBelowTheBox) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  for (const char* term : {"vt100", "linux", "xterm-256color"}) {
    SCOPED_TRACE(term);
    TmuxWindow window(80, 25, std::string("TERM=") + term + " ", 2, "echo next; echo line; ");
    ASSERT_TRUE(window.WaitUntil([&] {
      std::vector<std::string> shown = window.Screen();
      return shown.size() > 11 && shown[11].find("This is a test") != std::string::npos;
    })) << window.Tmux("capture-pane -p");
    window.Tmux("send-keys x");
    ASSERT_TRUE(window.WaitUntil([&] { return window.Exited(); }));
    std::vector<std::string> shown;
    ASSERT_TRUE(window.WaitUntil([&] {
      shown = window.Screen();
      return shown.size() == 25 && shown[23].starts_with("line");
    })) << window.Tmux("capture-pane -p");
    // Scrolled up by the shell's two lines, the box whole above them.
    EXPECT_NE(shown[7].find("\u2554"), std::string::npos) << window.Tmux("capture-pane -p");
    EXPECT_NE(shown[9].find("This is a test"), std::string::npos);
    EXPECT_NE(shown[11].find("\u255D"), std::string::npos);
    EXPECT_TRUE(shown[22].starts_with("next"));
    EXPECT_TRUE(window.ModesRestored());
  }
}

TEST(BoxtestInTmux, RefusesATerminalTooSmall) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxWindow window(70, 20);
  ASSERT_TRUE(window.WaitUntil([&] { return window.Exited(); }));
  EXPECT_NE(window.Exit(), "0\n");
  EXPECT_NE(window.Stderr().find("at least 80 columns and 25 rows"), std::string::npos)
      << window.Stderr();
  EXPECT_TRUE(window.ModesRestored());
}

TEST(BoxtestInTmux, RefusesATerminalThatCannotPlaceTheCursor) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxWindow window(80, 25, "TERM=dumb ");
  ASSERT_TRUE(window.WaitUntil([&] { return window.Exited(); }));
  EXPECT_NE(window.Exit(), "0\n");
  EXPECT_NE(window.Stderr().find("cannot place the cursor"), std::string::npos) << window.Stderr();
  EXPECT_TRUE(window.ModesRestored());
}

}  // namespace
}  // namespace pelk::boxtest
