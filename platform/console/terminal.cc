// The terminal backend: raw mode over /dev/tty and our own renderer over
// terminfo (no curses screen manager: the cell buffer is the screen).
//
// terminfo capabilities used:
//   cup            cursor to a cell
//   sgr0 bold smul rev setaf setab colors
//                  attributes and colours
//   civis cnorm    cursor hidden / shown
//   Ss Se          cursor shape (DECSCUSR) where the terminal lists them
//   smcup rmcup    alternate screen (full-screen programs only)
//   sc rc          save and restore the shell's cursor (keep_shell_cursor)
//   smkx rmkx      keypad transmit mode, so the key strings below are sent
//   bel            the beep
//   clear          the terminal's own screen cleared for a child (ShowToChild)
//   am xenl        whether writing the bottom-right cell scrolls
//   kmous          the terminal reports the mouse at all
//   key strings    kbs kcbt kent kb2 kcuu1 kcud1 kcub1 kcuf1 khome kend
//                  kpp knp kich1 kdch1 kf1-kf12 (the decoder's own table
//                  of xterm, VT220, Linux console and rxvt sequences
//                  covers the rest, with modifiers)
// Fixed escape sequences (xterm's, understood by every terminal that lists
// kmous; others ignore them):
//   CSI ? 1000 h / l   mouse button reports
//   CSI ? 1003 h / l   mouse motion reports, with or without a button
//   CSI ? 1006 h / l   SGR form of the reports (ESC [ < b ; x ; y M/m)

#include "platform/console/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/console/key_decoder.h"
#include "platform/console/terminal_input.h"
#include "platform/console/terminal_renderer.h"
#include "platform/dos/handoff.h"
#include "platform/dos/runtime_error.h"

// Last: <term.h> defines a macro for every capability name.
#include <term.h>

namespace pelk::console {

namespace {

constexpr std::string_view kMouseOn = "\x1B[?1000h\x1B[?1003h\x1B[?1006h";
constexpr std::string_view kMouseOff = "\x1B[?1006l\x1B[?1003l\x1B[?1000l";
constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// What a signal handler needs to give the terminal back. Signal handlers
// can reach nothing else, so this one record is process-wide; only one
// terminal backend can be open at a time.
struct RestoreState {
  int fd = -1;
  termios saved{};
  char bytes[512] = {};
  size_t length = 0;
  volatile sig_atomic_t active = 0;
  int winch_pipe[2] = {-1, -1};
  struct sigaction old_actions[NSIG] = {};
};

RestoreState g_restore;
bool g_open = false;  // a backend exists

std::function<void(const DecodedInput&)>& InputObserver() {
  static std::function<void(const DecodedInput&)> observer;
  return observer;
}

// Async-signal-safe: write() and tcsetattr() only.
void RestoreTerminal() {
  if (!g_restore.active) return;
  g_restore.active = 0;
  size_t done = 0;
  while (done < g_restore.length) {
    ssize_t n = write(g_restore.fd, g_restore.bytes + done, g_restore.length - done);
    if (n <= 0 && errno != EINTR) break;
    if (n > 0) done += static_cast<size_t>(n);
  }
  tcsetattr(g_restore.fd, TCSADRAIN, &g_restore.saved);
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
  RestoreTerminal();
  sigaction(sig, &g_restore.old_actions[sig], nullptr);
  // A fault the kernel raised happens again when the handler returns, now
  // reaching the previous handler with its true cause; anything sent (kill,
  // abort) is sent again.
  bool fault = sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL;
  if (!fault || info == nullptr || info->si_code <= 0) raise(sig);
}

void OnWinch(int) {
  int saved_errno = errno;
  char byte = 1;
  if (write(g_restore.winch_pipe[1], &byte, 1) < 0) {
    // A full pipe already says "resized".
  }
  errno = saved_errno;
}

void InstallHandlersOnce() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(RestoreTerminal);
  pelk::dos::AddRuntimeCleanup(RestoreTerminal);
  for (int sig : kFatalSignals) {
    struct sigaction action{};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, &g_restore.old_actions[sig]);
  }
  struct sigaction winch{};
  winch.sa_handler = OnWinch;
  sigemptyset(&winch.sa_mask);
  winch.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &winch, nullptr);
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, 100);
        continue;
      }
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string Cap(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return "";
  return value;
}

std::string Param(const std::string& cap, int a, int b = 0) {
  if (cap.empty()) return "";
  char* out = tiparm(cap.c_str(), a, b);
  return out ? out : "";
}

class TerminfoCodes : public TerminalCodes {
 public:
  explicit TerminfoCodes(bool mono)
      : cup_(Cap("cup")), sgr0_(Cap("sgr0")), bold_(Cap("bold")), smul_(Cap("smul")),
        rev_(Cap("rev")), setaf_(Cap("setaf")), setab_(Cap("setab")),
        civis_(Cap("civis")), cnorm_(Cap("cnorm")), ss_(Cap("Ss")) {
    int n = tigetnum("colors");
    colors_ = (mono || setaf_.empty() || setab_.empty() || n < 8) ? 0 : n;
    last_cell_scrolls_ = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
  }

  int Colors() const override { return colors_; }
  std::string MoveTo(int col, int row) const override { return Param(cup_, row, col); }
  std::string Normal() const override { return sgr0_; }
  std::string Bold() const override { return bold_; }
  std::string Underline() const override { return smul_; }
  std::string Reverse() const override { return rev_; }
  std::string Foreground(int ansi) const override { return Param(setaf_, ansi); }
  std::string Background(int ansi) const override { return Param(setab_, ansi); }
  std::string ShowCursor(bool visible) const override { return visible ? cnorm_ : civis_; }
  std::string ShapeCursor(CursorShape shape) const override {
    // DECSCUSR: 1 blinking block, 3 blinking underline (a PC cursor blinks).
    return Param(ss_, shape == CursorShape::kUnderline ? 3 : 1);
  }
  bool LastCellScrolls() const override { return last_cell_scrolls_; }

 private:
  std::string cup_, sgr0_, bold_, smul_, rev_, setaf_, setab_, civis_, cnorm_, ss_;
  int colors_ = 0;
  bool last_cell_scrolls_ = false;
};

std::vector<KeyString> TerminfoKeys() {
  struct Named {
    const char* cap;
    uint16_t word;
  };
  static constexpr Named kKeys[] = {
      {"kbs", 0x0E08},   {"kcbt", 0x0F00},  {"kent", 0xE00D},  {"kb2", 0x4C00},
      {"kcuu1", 0x4800}, {"kcud1", 0x5000}, {"kcub1", 0x4B00}, {"kcuf1", 0x4D00},
      {"khome", 0x4700}, {"kend", 0x4F00},  {"kpp", 0x4900},   {"knp", 0x5100},
      {"kich1", 0x5200}, {"kdch1", 0x5300}, {"kf1", 0x3B00},   {"kf2", 0x3C00},
      {"kf3", 0x3D00},   {"kf4", 0x3E00},   {"kf5", 0x3F00},   {"kf6", 0x4000},
      {"kf7", 0x4100},   {"kf8", 0x4200},   {"kf9", 0x4300},   {"kf10", 0x4400},
      {"kf11", 0x8500},  {"kf12", 0x8600},
  };
  std::vector<KeyString> table;
  for (const Named& key : kKeys) {
    std::string bytes = Cap(key.cap);
    // Plain characters (a kbs of DEL, say) the decoder knows already; the
    // mouse prefix is not a key.
    if (bytes.size() > 1 || bytes == "\b") table.push_back({bytes, KeyWord(key.word)});
  }
  return table;
}

Size QuerySize(int fd) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    return {ws.ws_col, ws.ws_row};
  }
  int cols = tigetnum("cols");
  int rows = tigetnum("lines");
  return {cols > 0 ? cols : 80, rows > 0 ? rows : 24};
}

// ESCDELAY as curses reads it, kept to a sensible range.
std::chrono::milliseconds EscTimeout() {
  const char* text = std::getenv("ESCDELAY");
  if (text == nullptr || *text == '\0') return kEscTimeout;
  long ms = std::strtol(text, nullptr, 10);
  return std::chrono::milliseconds(std::clamp(ms, 10L, 2000L));
}

class TerminalBackend : public Backend {
 public:
  TerminalBackend(int fd, const TerminalOptions& options, bool mono, bool mouse)
      : fd_(fd), codes_(mono), renderer_(codes_), decoder_(TerminfoKeys()),
        size_(QuerySize(fd)) {
    enter_ = (options.alternate_screen ? Cap("smcup") : "") + Cap("smkx");
    std::string leave = codes_.Normal() + codes_.ShowCursor(true) + LeaveCursorShape() + Cap("rmkx");
    if (mouse) {
      enter_ += kMouseOn;
      leave = std::string(kMouseOff) + leave;
    }
    if (options.alternate_screen) leave += Cap("rmcup");
    if (!options.alternate_screen && options.keep_shell_cursor) {
      enter_ = Cap("sc") + enter_;
      leave += Cap("rc");
    }
    size_t length = std::min(leave.size(), sizeof(g_restore.bytes));
    std::memcpy(g_restore.bytes, leave.data(), length);
    g_restore.length = length;
  }

  ~TerminalBackend() override {
    // Hooks that hand this terminal to children must not outlive it.
    pelk::dos::SetTerminalHandoff({});
    RestoreTerminal();
    close(fd_);
    g_open = false;
  }

  bool Start() {
    termios raw = g_restore.saved;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(fd_, TCSADRAIN, &raw) != 0) return false;
    g_restore.active = 1;
    return WriteAll(fd_, enter_);
  }

  Size TerminalSize() override { return size_; }
  bool HasColors() override { return codes_.Colors() >= 8; }

  void Present(const Screen& screen) override {
    if (!g_restore.active) return;  // suspended: the child owns the terminal
    std::string out;
    renderer_.Render(screen, size_, &out);
    if (!out.empty()) WriteAll(fd_, out);
  }

  std::optional<Event> Poll(std::chrono::milliseconds timeout) override;

  void Beep() override {
    std::string bel = Cap("bel");
    WriteAll(fd_, bel.empty() ? "\a" : bel);
  }

  void Suspend() override {
    RestoreTerminal();
  }

  // The terminal's own screen is cleared and the whole screen sent, then
  // the colours reset so the child starts in the terminal's.
  void ShowToChild(const Screen& screen) override {
    if (g_restore.active) return;
    std::string out = Cap("clear");
    renderer_.Invalidate();
    renderer_.Render(screen, size_, &out);
    out += codes_.Normal();
    WriteAll(fd_, out);
    renderer_.Invalidate();
  }

  void Resume() override {
    if (g_restore.active) return;
    Start();
    renderer_.Invalidate();
    Size size = QuerySize(fd_);
    if (size.cols != size_.cols || size.rows != size_.rows) {
      size_ = size;
      resized_ = true;
    }
  }

 private:
  std::string LeaveCursorShape() const {
    std::string se = Cap("Se");
    return se.empty() ? Param(Cap("Ss"), 0) : se;
  }

  std::optional<Event> NextDecoded(bool timed_out);
  bool ReadInput();
  bool CheckResize();

  using Clock = std::chrono::steady_clock;

  int fd_;
  TerminfoCodes codes_;
  TerminalRenderer renderer_;
  KeyDecoder decoder_;
  Size size_;
  std::string enter_;
  Clock::time_point last_byte_{};
  std::chrono::milliseconds esc_timeout_ = EscTimeout();
  std::optional<MouseEvent> last_mouse_;
  bool resized_ = false;
  bool gone_ = false;  ///< the terminal hung up
};

std::optional<Event> TerminalBackend::NextDecoded(bool timed_out) {
  while (auto input = decoder_.Next(timed_out)) {
    if (InputObserver()) InputObserver()(*input);
    if (!input->event) continue;
    if (auto* mouse = std::get_if<MouseEvent>(&*input->event)) {
      // A move is reported once per cell.
      bool same_cell = last_mouse_ && last_mouse_->col == mouse->col && last_mouse_->row == mouse->row;
      if (mouse->kind == MouseEvent::Kind::kMove && same_cell) continue;
      last_mouse_ = *mouse;
    }
    return input->event;
  }
  return std::nullopt;
}

// False when the terminal is gone.
bool TerminalBackend::ReadInput() {
  char buffer[256];
  ssize_t n = read(fd_, buffer, sizeof buffer);
  if (n > 0) {
    decoder_.Feed(std::string_view(buffer, static_cast<size_t>(n)));
    last_byte_ = Clock::now();
    return true;
  }
  return n < 0 && (errno == EINTR || errno == EAGAIN);
}

bool TerminalBackend::CheckResize() {
  char drain[64];
  while (read(g_restore.winch_pipe[0], drain, sizeof drain) > 0) {
  }
  Size size = QuerySize(fd_);
  if (size.cols == size_.cols && size.rows == size_.rows) return false;
  size_ = size;
  renderer_.Invalidate();
  return true;
}

std::optional<Event> TerminalBackend::Poll(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    if (resized_) {
      resized_ = false;
      return Event(ResizeEvent{size_.cols, size_.rows});
    }
    if (auto event = NextDecoded(false)) return event;
    auto now = Clock::now();
    auto until = deadline;
    if (decoder_.Pending()) {
      auto esc_deadline = last_byte_ + esc_timeout_;
      if (now >= esc_deadline) {
        if (auto event = NextDecoded(true)) return event;
        continue;
      }
      until = std::min(until, esc_deadline);
    }
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
    pollfd fds[2] = {{fd_, POLLIN, 0}, {g_restore.winch_pipe[0], POLLIN, 0}};
    int ready = poll(fds, 2, static_cast<int>(std::max<int64_t>(0, wait.count())));
    if (ready < 0 && errno != EINTR) return std::nullopt;
    if (ready > 0 && (fds[1].revents & POLLIN) && CheckResize()) resized_ = true;
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && !ReadInput()) {
      // The terminal hung up: end as a hang-up signal would. A program
      // that ignores the signal only waits from then on.
      gone_ = true;
      raise(SIGHUP);
    }
    if (gone_) {
      std::this_thread::sleep_until(deadline);
      return std::nullopt;
    }
    if (!decoder_.Pending() && Clock::now() >= deadline) return std::nullopt;
  }
}

bool MakeWinchPipe() {
  if (g_restore.winch_pipe[0] >= 0) return true;
  if (pipe(g_restore.winch_pipe) != 0) return false;
  for (int fd : g_restore.winch_pipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  return true;
}

// Loads the terminfo entry of $TERM for `fd`; a user-facing message when
// that fails.
bool LoadTerminfo(int fd, std::string* error) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    *error = "Pelk needs the terminal type in TERM, which is not set.";
    return false;
  }
  if (cur_term != nullptr) del_curterm(cur_term);
  int status = 0;
  if (setupterm(term, fd, &status) != 0) {
    *error = std::string("Pelk does not know the terminal type \"") + term +
             "\" (TERM); set TERM to your terminal's name, for example xterm.";
    return false;
  }
  // A full screen is drawn by placing the cursor; a terminal that cannot
  // (TERM=dumb, a printing terminal) would show a garbled screen.
  const char* cup = tigetstr(const_cast<char*>("cup"));
  if (cup == nullptr || cup == reinterpret_cast<char*>(-1)) {
    *error = std::string("Pelk cannot draw a screen on the terminal type \"") + term +
             "\" (TERM): it cannot place the cursor; use a full-screen terminal such as xterm.";
    return false;
  }
  return true;
}

bool MonoWanted() {
  const char* mono = std::getenv("PELK_MONO");
  return mono != nullptr && std::string_view(mono) == "1";
}

}  // namespace

void SetTerminalInputObserver(std::function<void(const DecodedInput&)> observer) {
  InputObserver() = std::move(observer);
}

std::unique_ptr<Backend> OpenTerminal(const TerminalOptions& options, std::string* error) {
  std::string ignored;
  if (error == nullptr) error = &ignored;
  if (g_open) {
    *error = "The terminal is already in use by this program.";
    return nullptr;
  }
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *error = std::string("Pelk needs a terminal: ") + std::strerror(errno) + ".";
    return nullptr;
  }
  Size size{};
  if (!LoadTerminfo(fd, error) || tcgetattr(fd, &g_restore.saved) != 0 || !MakeWinchPipe()) {
    if (error->empty()) *error = "Pelk cannot set up the terminal.";
    close(fd);
    return nullptr;
  }
  size = QuerySize(fd);
  if (size.cols < options.min_cols || size.rows < options.min_rows) {
    *error = "Pelk needs a terminal of at least " + std::to_string(options.min_cols) +
             " columns and " + std::to_string(options.min_rows) + " rows; this one has " +
             std::to_string(size.cols) + " x " + std::to_string(size.rows) + ".";
    close(fd);
    return nullptr;
  }
  g_restore.fd = fd;
  InstallHandlersOnce();
  bool mouse = options.mouse && !Cap("kmous").empty();
  auto backend = std::make_unique<TerminalBackend>(fd, options, MonoWanted(), mouse);
  g_open = true;
  if (!backend->Start()) {
    *error = "Pelk cannot put the terminal into raw mode.";
    return nullptr;  // the destructor gives the terminal back
  }
  return backend;
}

}  // namespace pelk::console
