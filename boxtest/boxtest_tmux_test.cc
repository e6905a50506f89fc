// boxtest run for real in tmux, over a window full of text: the box and the
// text appear, nothing else changes, a key ends it with exit code 0 and the
// terminal's modes come back; a terminal too small is refused.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "boxtest/boxtest.h"

namespace pelk::boxtest {
namespace {

namespace fs = std::filesystem;

std::string Run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  pclose(pipe);
  return out;
}

std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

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

// A tmux server of our own: a shell prints the fill text, runs boxtest and
// records its exit code and the terminal modes before and after.
class TmuxWindow {
 public:
  /// `environment` goes in front of the program ("TERM=dumb ").
  TmuxWindow(int cols, int rows, const std::string& environment = "") {
    static int count = 0;
    std::string id = "pelk-boxtest-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    dir_ = fs::temp_directory_path() / id;
    socket_ = id;
    fs::create_directories(dir_);
    std::ofstream fill(dir_ / "fill");
    std::vector<std::string> lines = FillText(rows);
    for (size_t i = 0; i < lines.size(); ++i) fill << lines[i] << (i + 1 < lines.size() ? "\n" : "");
    fill.close();
    const char* bin = std::getenv("PELK_BIN");
    std::string program = std::string(bin ? bin : ".") + "/boxtest";
    std::string d = dir_.string();
    std::string script = "stty -g >" + d + "/before; cat " + d + "/fill; " + environment + program + " 2>" + d +
                         "/stderr; echo $? >" + d + "/exit; stty -g >" + d + "/after; sleep 60";
    Tmux("new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " " +
         Quote("sh -c " + Quote(script)));
  }
  ~TmuxWindow() {
    Tmux("kill-server");
    fs::remove_all(dir_);
  }

  std::string Tmux(const std::string& args) const {
    return Run("tmux -L " + socket_ + " -f /dev/null " + args + " 2>&1");
  }
  std::vector<std::string> Screen() const { return Lines(Tmux("capture-pane -p")); }
  std::string ColouredRow(int row) const {
    std::string r = std::to_string(row - 1);
    return Tmux("capture-pane -p -e -S " + r + " -E " + r);
  }

  /// Waits a bounded number of looks for `done` to hold.
  template <typename Done>
  bool WaitUntil(Done done) const {
    for (int i = 0; i < 200; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool Exited() const { return fs::exists(dir_ / "exit") && !ReadFile(dir_ / "exit").empty(); }
  std::string Exit() const { return ReadFile(dir_ / "exit"); }
  std::string Stderr() const { return ReadFile(dir_ / "stderr"); }
  bool ModesRestored() const {
    return WaitUntil([&] { return ReadFile(dir_ / "after").find('\n') != std::string::npos; }) &&
           ReadFile(dir_ / "before") == ReadFile(dir_ / "after");
  }

 private:
  fs::path dir_;
  std::string socket_;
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

bool HaveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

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
