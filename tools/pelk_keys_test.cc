// pelk-keys run for real in tmux: what a user sees for a few keys, the
// refusal of a small terminal, and the terminal given back on every end.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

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

namespace {

namespace fs = std::filesystem;

// Runs the command through the shell and returns everything it wrote to standard output. If popen
// fails the result is empty.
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

// Wraps text in single quotes for sh, turning each ' into '\'' so that it's becomes 'it'\''s'.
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

// One tmux server of our own, running pelk-keys inside a shell that records
// the terminal modes before and after and the exit code.
class TmuxSession {
 public:
  TmuxSession(int cols, int rows) {
    // The pid and a counter make the folder, and the tmux socket in it, unique per test process
    // and per session.
    dir_ = fs::temp_directory_path() / ("pelk-keys-test-" + std::to_string(getpid()) + "-" + std::to_string(++count_));
    fs::create_directories(dir_);
    socket_ = (dir_ / "tmux").string();  // removed with the folder
    const char* bin = std::getenv("PELK_BIN");
    // PELK_BIN names the folder holding the binary; otherwise the current folder is used.
    std::string program = std::string(bin ? bin : ".") + "/pelk-keys";
    std::string d = dir_.string();
    // The stty -g snapshots before and after the run let ModesRestored compare terminal modes.
    // ENDED marks the end, and the sleep keeps the pane open so its screen can still be captured.
    std::string script = "stty -g >" + d + "/before; " + program + "; echo EXIT=$? >" + d +
                         "/exit; stty -g >" + d + "/after; echo ENDED; sleep 60";
    // The script is quoted twice: once for sh -c, and once so tmux receives the whole sh command
    // as a single argument.
    Tmux("new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " " +
         Quote("sh -c " + Quote(script)));
  }
  // Killing the server also ends the sleeping shell before the folder with the socket is removed.
  ~TmuxSession() {
    Tmux("kill-server");
    fs::remove_all(dir_);
  }

  std::string Tmux(const std::string& args) const {
    // -f /dev/null keeps the user's tmux configuration out, and 2>&1 folds tmux's errors into the
    // returned text.
    return Run("tmux -S " + socket_ + " -f /dev/null " + args + " 2>&1");
  }
  void Keys(const std::string& keys) const { Tmux("send-keys " + keys); }
  // -l sends the bytes as they are instead of reading them as key names.
  void Literal(const std::string& bytes) const { Tmux("send-keys -l " + Quote(bytes)); }
  std::string Screen() const { return Tmux("capture-pane -p"); }

  /// Waits (a bounded number of looks) until the screen shows `text`.
  bool WaitFor(const std::string& text) const {
    // 100 looks 50 ms apart give the program about five seconds.
    for (int i = 0; i < 100; ++i) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The failure is recorded along with the current screen; the caller's ASSERT is what stops the
    // test.
    ADD_FAILURE() << "never shown: " << text << "\n" << Screen();
    return false;
  }

  /// The pid of pelk-keys: the child of the pane's shell.
  pid_t ProgramPid() const {
    // pane_pid is the shell running the script, and its /proc children file lists pelk-keys, whose
    // pid atoi reads from the front.
    std::string shell = Tmux("list-panes -F '#{pane_pid}'");
    int pid = std::atoi(shell.c_str());
    return std::atoi(ReadFile("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children").c_str());
  }

  std::string ExitLine() const { return ReadFile(dir_ / "exit"); }
  bool ModesRestored() const { return ReadFile(dir_ / "before") == ReadFile(dir_ / "after"); }

 private:
  static inline int count_ = 0;
  fs::path dir_;
  std::string socket_;
};

bool HaveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

#define SKIP_WITHOUT_TMUX() \
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed"

TEST(PelkKeysInTmux, ShowsKeyWordNameAndMailerCodeThenLeavesCleanly) {
  SKIP_WITHOUT_TMUX();
  TmuxSession tmux(80, 25);
  ASSERT_TRUE(tmux.WaitFor("Esc Esc: leave"));
  tmux.Keys("F5");
  // The spacing follows pelk-keys' layout: bytes from column 1, the key word at 26, the name at 35
  // and the mailer code at 61.
  ASSERT_TRUE(tmux.WaitFor("^[[15~                   0x3F00   F5                        191"));
  tmux.Keys("C-Left");
  ASSERT_TRUE(tmux.WaitFor("0x7300   Ctrl-Left                 243"));
  tmux.Keys("M-x");
  ASSERT_TRUE(tmux.WaitFor("^[x                      0x2D00   Alt-X                     173"));
  tmux.Literal("\x1b[<0;10;5M");
  tmux.Literal("\x1b[<0;10;5m");
  // 0x7300 from the Ctrl-Left line still being on screen shows the mouse bytes did not clear the
  // log.
  ASSERT_TRUE(tmux.WaitFor("0x7300"));
  // A mouse event's code is written without "=", so 133 here is the mouse's own left-click.
  ASSERT_TRUE(tmux.WaitFor("mouse    left release at 10,5      133 left-click"));
  tmux.Tmux("resize-window -x 100 -y 30");
  ASSERT_TRUE(tmux.WaitFor("terminal now 100 x 30"));
  // Two Esc presses in a row leave with exit code 0.
  tmux.Keys("Escape Escape");
  ASSERT_TRUE(tmux.WaitFor("ENDED"));
  EXPECT_EQ(tmux.ExitLine(), "EXIT=0\n");
  EXPECT_TRUE(tmux.ModesRestored());
  // The alternate screen is gone: the shell's screen is back.
  EXPECT_EQ(tmux.Screen().find("Pelk key check"), std::string::npos);
}

TEST(PelkKeysInTmux, MonochromeWhenAskedFor) {
  SKIP_WITHOUT_TMUX();
  for (const char* mono : {"0", "1"}) {
    SCOPED_TRACE(mono);
    // Set before the session so the tmux server started in the constructor inherits it, then
    // removed so later sessions do not.
    setenv("PELK_MONO", mono, 1);
    TmuxSession tmux(80, 25);
    unsetenv("PELK_MONO");
    ASSERT_TRUE(tmux.WaitFor(std::string(mono) == "1" ? "  monochrome  80 x 25" : "  colour  80 x 25"));
  }
}

TEST(PelkKeysInTmux, RefusesASmallTerminalWithAMessage) {
  SKIP_WITHOUT_TMUX();
  // 70 x 20 is below the 80 x 25 the expected message asks for, so the program ends at once.
  TmuxSession tmux(70, 20);
  ASSERT_TRUE(tmux.WaitFor("ENDED"));
  std::string screen = tmux.Screen();
  // tmux wraps the message at 70 columns.
  std::string joined;
  // Dropping the newlines rejoins the message that tmux wrapped.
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
  // Both signals must end the program with the terminal's modes and screen given back.
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    TmuxSession tmux(80, 25);
    ASSERT_TRUE(tmux.WaitFor("Esc Esc: leave"));
    pid_t pid = tmux.ProgramPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, sig), 0);
    ASSERT_TRUE(tmux.WaitFor("ENDED"));
    // The shell reports 128 plus the signal number, so SIGTERM (15) gives EXIT=143.
    EXPECT_EQ(tmux.ExitLine(), "EXIT=" + std::to_string(128 + sig) + "\n");
    EXPECT_TRUE(tmux.ModesRestored());
    EXPECT_EQ(tmux.Screen().find("Pelk key check"), std::string::npos);
  }
}

}  // namespace
