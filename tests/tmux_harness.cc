/*
 * Runs every helper through /bin/sh or through fork and exec. TestVolume puts an environment that
 * sees only its own volume in front of each command, and TmuxServer builds tmux command lines
 * against a private socket and reads the pane back with capture-pane. Quote wraps every word that
 * crosses a shell, and the waits poll the screen at fixed pauses rather than timing the programs.
 */
#include "tests/tmux_harness.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

namespace pelk::testing {

namespace fs = std::filesystem;

namespace {

// The one session that every tmux command below names with -t.
constexpr char kSession[] = "pelk";

}  // namespace

// Reads the pipe to end of file, so the call blocks until the command closes its stdout; the exit
// status from pclose is dropped, which is why callers that need it echo $? into the output.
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

// Each inner quote becomes '\'' (close, escaped quote, reopen), so it's turns into 'it'\''s' and
// the shell rebuilds the same single word.
std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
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

// execv takes args[0] as a path with no PATH search, and _exit leaves the child at once without
// running this process's exit handlers; a failed fork hands -1 back as is.
pid_t Spawn(const std::vector<std::string>& args) {
  pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

int WaitForExit(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by signal 9 gives 128 + 9 = 137, the number a shell would report.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool HaveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

fs::path BinDir() {
  if (const char* bin = std::getenv("PELK_BIN"); bin != nullptr && *bin != '\0') return bin;
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path("bin") : self.parent_path().parent_path() / "bin";
}

TestVolume::TestVolume(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) return;
  folder_ = pattern;
  volume_ = folder_ / "vol";
  // Unqualified Run here is the member, which puts Environment() first, so volume_ must be set
  // before this line for pelkadm to build the volume there; echo $? turns success into the text
  // "0\n".
  ready_ = Run("pelkadm init >/dev/null; echo $?") == "0\n";
}

TestVolume::~TestVolume() {
  std::error_code ignored;
  if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

std::string TestVolume::Environment() const {
  return "env -u PELK_SERVER -u PELK_CONNECTION -u PELK_HOME -u COMSPEC -u NAMEDECK PELKROOT=" +
         Quote(volume_.string()) + " TERM=xterm PATH=" + Quote(BinDir().string()) + ":$PATH ";
}

std::string TestVolume::Run(const std::string& command) const {
  return testing::Run(Environment() + command);
}

fs::path TestVolume::AddUser(const std::string& login, const std::string& full_name) const {
  const std::string said = Run("pelkadm useradd " + Quote(login) + " " + Quote(full_name));
  const std::string marker = "mail directory ";
  const size_t at = said.find(marker);
  if (at == std::string::npos) return {};
  std::vector<std::string> rest = Lines(said.substr(at + marker.size()));
  return rest.empty() ? fs::path() : fs::path(rest.front());
}

TmuxServer::TmuxServer() {
  std::string pattern = (fs::temp_directory_path() / "pelk-tmux-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
  socket_ = (dir_ / "socket").string();
}

TmuxServer::TmuxServer(int cols, int rows, const std::string& command) : TmuxServer() {
  Start(cols, rows, command);
}

void TmuxServer::Start(int cols, int rows, const std::string& command) {
  // The command is quoted twice: once for sh -c, and once more so that the /bin/sh behind Run
  // passes tmux the whole sh -c line as one argument.
  Tmux("new-session -d -s " + std::string(kSession) + " -x " + std::to_string(cols) + " -y " +
       std::to_string(rows) + " " + Quote("sh -c " + Quote(command)));
}

TmuxServer::~TmuxServer() {
  Tmux("kill-server");
  std::error_code ignored;
  if (!dir_.empty()) fs::remove_all(dir_, ignored);
}

std::string TmuxServer::Tmux(const std::string& args) const {
  // -f /dev/null keeps any tmux configuration of the user out of the session, and 2>&1 brings
  // tmux's own errors back in the returned text.
  return Run("tmux -S " + Quote(socket_) + " -f /dev/null " + args + " 2>&1");
}

void TmuxServer::SendKeys(const std::string& keys) const {
  Tmux("send-keys -t " + std::string(kSession) + " " + keys);
}

void TmuxServer::SendLiteral(const std::string& bytes) const {
  Tmux("send-keys -t " + std::string(kSession) + " -l " + Quote(bytes));
}

std::vector<std::string> TmuxServer::Screen() const { return Lines(ScreenText()); }

std::string TmuxServer::ScreenText() const {
  return Tmux("capture-pane -p -t " + std::string(kSession));
}

std::string TmuxServer::Row(int row) const {
  std::vector<std::string> rows = Screen();
  return row >= 1 && row <= static_cast<int>(rows.size()) ? rows[row - 1] : "";
}

std::string TmuxServer::ColouredRow(int row) const {
  // capture-pane counts visible lines from 0, so row 1 becomes -S 0 -E 0; -e keeps the colour
  // escape sequences.
  std::string r = std::to_string(row - 1);
  return Tmux("capture-pane -p -e -t " + std::string(kSession) + " -S " + r + " -E " + r);
}

std::pair<int, int> TmuxServer::Cursor() const {
  std::istringstream in(Tmux("display-message -p -t " + std::string(kSession) + " " +
                             Quote("#{cursor_x} #{cursor_y}")));
  // Stays {-1, -1} when tmux answers with anything that does not parse as two numbers.
  std::pair<int, int> cursor{-1, -1};
  in >> cursor.first >> cursor.second;
  return cursor;
}

// done is checked up to looks + 1 times, the last time after the final pause, so the default 200
// looks of 50 ms give about ten seconds of sleeping; zero looks make one check without waiting.
bool TmuxServer::WaitUntil(const std::function<bool()>& done, int looks) const {
  for (int i = 0; i < looks; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(kLookMilliseconds));
  }
  return done();
}

::testing::AssertionResult TmuxServer::WaitFor(const std::string& text, int looks) const {
  if (WaitUntil([&] { return ScreenText().find(text) != std::string::npos; }, looks)) {
    return ::testing::AssertionSuccess();
  }
  // The screen is captured once more here, so the message shows it as it is at the moment of
  // failure.
  return ::testing::AssertionFailure() << "never shown: " << text << "\n" << ScreenText();
}

}  // namespace pelk::testing
