// The plumbing of the end-to-end tests that run our real programs in tmux:
// a private tmux server per window, keys in, screen rows out, and bounded
// waits that count looks rather than time anything.

#ifndef PELK_TESTS_TMUX_HARNESS_H_
#define PELK_TESTS_TMUX_HARNESS_H_

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace pelk::testing {

/// Runs `command` through /bin/sh and returns what it wrote on stdout
/// (empty when it could not be started).
std::string Run(const std::string& command);

/// `text` as one single-quoted shell word, quotes inside included.
std::string Quote(const std::string& text);

/// The whole file, or "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

/// `text` cut at line ends; the line ends are dropped.
std::vector<std::string> Lines(const std::string& text);

/// Starts the program `args[0]` (a path) with the arguments after it, as a
/// child of this process; its process ID (the child ends with 127 when the
/// program cannot be started).
pid_t Spawn(const std::vector<std::string>& args);
/// Waits for a child to end: its exit code, or 128 + the signal that ended it.
int WaitForExit(pid_t pid);

/// True when a `tmux` program is on PATH.
bool HaveTmux();

/// Where the built programs are: $PELK_BIN, else the `bin` folder beside
/// the folder of the running test binary.
std::filesystem::path BinDir();

/// A volume of our own for a test of the real programs: the folder `vol`
/// in a temporary folder, made with the real `pelkadm init`; removed with
/// the object.
class TestVolume {
 public:
  /// `prefix` names the temporary folder ("pelk-deck").
  explicit TestVolume(const std::string& prefix);
  ~TestVolume();
  TestVolume(const TestVolume&) = delete;
  TestVolume& operator=(const TestVolume&) = delete;

  /// Whether `pelkadm init` made the volume.
  bool ready() const { return ready_; }
  const std::filesystem::path& path() const { return volume_; }
  /// The start of a command line of the built programs that sees only this
  /// volume: its PELKROOT, TERM=xterm, the programs first on PATH, and none
  /// of the variables that would lead elsewhere. Ends in a blank.
  std::string Environment() const;
  /// Runs `command` after Environment(); what it wrote on stdout.
  std::string Run(const std::string& command) const;
  /// `pelkadm useradd`: the new user's mail directory, empty on failure.
  std::filesystem::path AddUser(const std::string& login, const std::string& full_name) const;

 private:
  std::filesystem::path folder_;
  std::filesystem::path volume_;
  bool ready_ = false;
};

/// One tmux server of our own, with one session running one command.
/// Its socket lives in a temporary folder of its own, which the test may
/// fill before `Start` for the command to use; both go when the object
/// does.
class TmuxServer {
 public:
  /// Pause between two looks of the waits below.
  static constexpr int kLookMilliseconds = 50;
  /// Looks a wait makes unless told otherwise.
  static constexpr int kDefaultLooks = 200;

  /// Makes the temporary folder; no server runs yet.
  TmuxServer();
  /// Makes the folder and starts the session at once.
  TmuxServer(int cols, int rows, const std::string& command);
  ~TmuxServer();
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  /// Starts the server with a `cols` x `rows` session running `command`
  /// under `sh -c`. The server takes this process's environment as it is
  /// now. Once per object.
  void Start(int cols, int rows, const std::string& command);

  /// The server's temporary folder.
  const std::filesystem::path& Dir() const { return dir_; }

  /// Runs `tmux <args>` against this server; stdout and stderr come back.
  std::string Tmux(const std::string& args) const;

  /// Sends tmux key names ("F2", "C-k", "Enter", or words typed as text).
  void SendKeys(const std::string& keys) const;
  /// Sends `bytes` exactly as typed (escape sequences included).
  void SendLiteral(const std::string& bytes) const;

  /// The visible rows of the pane, as plain text.
  std::vector<std::string> Screen() const;
  /// The same rows joined by line ends, for failure messages and searches.
  std::string ScreenText() const;
  /// Row `row` (1-based) as plain text; "" past the last row.
  std::string Row(int row) const;
  /// Row `row` (1-based) with its colour escape sequences.
  std::string ColouredRow(int row) const;
  /// The cursor as {column, row}, both 0-based.
  std::pair<int, int> Cursor() const;

  /// Looks up to `looks` times, `kLookMilliseconds` apart, for `done`.
  bool WaitUntil(const std::function<bool()>& done, int looks = kDefaultLooks) const;
  /// Waits until the screen shows `text`; a failure names the text and
  /// shows the screen.
  ::testing::AssertionResult WaitFor(const std::string& text, int looks = kDefaultLooks) const;

 private:
  std::filesystem::path dir_;
  std::string socket_;
};

}  // namespace pelk::testing

#endif  // PELK_TESTS_TMUX_HARNESS_H_
