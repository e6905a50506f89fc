// The terminal backend: raw mode over /dev/tty and our own renderer over
// terminfo (no curses screen manager: the cell buffer is the screen). The
// capabilities come through terminfo.h, the enter and leave sequences from
// terminal_modes.h.
//
// terminfo capabilities used:
//   cup            cursor to a cell
//   sgr0 bold smul rev setaf setab colors
//                  attributes and colours
//   civis cnorm    cursor hidden / shown
//   Ss Se          cursor shape (DECSCUSR) where the terminal lists them
//   smcup rmcup    alternate screen (full-screen programs only)
//   clear          a full-screen program's screen where there is no
//                  alternate screen, and after a resize
//   smkx rmkx      keypad transmit mode, so the key strings below are sent
//   bel            the beep
//   clear          the terminal's own screen cleared for a child (ShowToChild)
//   am xenl        whether writing the bottom-right cell scrolls
//   cols lines     the size when the terminal does not report it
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
// Keyboard protocols (terminal_modes.h), asked for where the terminal
// answers the question at the start:
//   CSI ? u  CSI c     which kitty protocol flags are on; device attributes
//   CSI > 1 u / CSI < u   kitty protocol, "disambiguate", pushed and popped
//   CSI > 4 ; 2 m / CSI > 4 m   xterm modifyOtherKeys level 2, and back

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
#include <deque>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/key_decoder.h"
#include "platform/console/terminal_input.h"
#include "platform/console/terminal_modes.h"
#include "platform/console/terminal_renderer.h"
#include "platform/console/terminfo.h"
#include "platform/dos/handoff.h"
#include "platform/dos/runtime_error.h"

namespace pelk::console {

namespace {

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// What a signal handler needs to give the terminal back. Signal handlers
// can reach nothing else, so this one record is process-wide; only one
// terminal backend can be open at a time.
struct RestoreState {
  int fd = -1;
  termios saved{};
  char bytes[512] = {};
  volatile sig_atomic_t length = 0;
  volatile sig_atomic_t active = 0;
  volatile sig_atomic_t defer_end = 0;   ///< SIGHUP/SIGTERM noted, not fatal
  volatile sig_atomic_t end_signal = 0;  ///< the one noted
  int winch_pipe[2] = {-1, -1};
  struct sigaction old_actions[NSIG] = {};
};

RestoreState g_restore;
bool g_open = false;  // a backend exists
KeyboardProtocol g_keyboard = KeyboardProtocol::kLegacy;  // what the open one asked for

// How long a terminal may take to answer the keyboard question; one that
// has not answered by then gets no keyboard protocol.
constexpr std::chrono::milliseconds kQueryTimeout{500};

bool KeyboardProtocolWanted(const TerminalOptions& options) {
  const char* setting = std::getenv("PELK_KEYBOARD");
  return options.keyboard_protocol && !(setting != nullptr && std::string_view(setting) == "legacy");
}

std::function<void(const DecodedInput&)>& InputObserver() {
  static std::function<void(const DecodedInput&)> observer;
  return observer;
}

// Async-signal-safe: write() and tcsetattr() only.
void RestoreTerminal() {
  if (!g_restore.active) return;
  g_restore.active = 0;
  const size_t length = static_cast<size_t>(g_restore.length);
  size_t done = 0;
  while (done < length) {
    ssize_t n = write(g_restore.fd, g_restore.bytes + done, length - done);
    if (n <= 0 && errno != EINTR) break;
    if (n > 0) done += static_cast<size_t>(n);
  }
  tcsetattr(g_restore.fd, TCSADRAIN, &g_restore.saved);
}

// The program ends by itself at its next wait for a key (Console's end
// handler). A hang-up often comes twice (the kernel's, and ours when the
// terminal reads nothing more); a second request to terminate means now.
bool NoteEndSignal(int sig) {
  if ((sig != SIGHUP && sig != SIGTERM) || !g_restore.defer_end) return false;
  if (g_restore.end_signal == 0) {
    g_restore.end_signal = sig;
    return true;
  }
  return sig == SIGHUP;
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
  if (NoteEndSignal(sig)) return;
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

Size QuerySize(int fd) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    return {ws.ws_col, ws.ws_row};
  }
  int cols = TerminfoNumber("cols");
  int rows = TerminfoNumber("lines");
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
      : fd_(fd), options_(options), mouse_(mouse), codes_(mono), renderer_(codes_),
        decoder_(TerminfoKeys()), size_(QuerySize(fd)) {
    PrepareModes();
  }

  ~TerminalBackend() override {
    // Hooks that hand this terminal to children must not outlive it.
    pelk::dos::SetTerminalHandoff({});
    RestoreTerminal();
    close(fd_);
    g_open = false;
    g_keyboard = KeyboardProtocol::kLegacy;
  }

  bool Start() {
    termios raw = g_restore.saved;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(fd_, TCSADRAIN, &raw) != 0) return false;
    g_restore.active = 1;
    if (!WriteAll(fd_, modes_.enter)) return false;
    if (!asked_) {
      asked_ = true;
      if (KeyboardProtocolWanted(options_)) TakeKeyboardProtocol();
    }
    return true;
  }

  Size TerminalSize() override { return size_; }
  bool HasColors() override { return codes_.Colors() >= 8; }

  void Present(const Screen& screen) override {
    if (!g_restore.active) return;  // suspended: the child owns the terminal
    std::string out;
    if (clear_pending_) {
      // The terminal rearranged what it showed: a full-screen program
      // starts again from an empty screen, with nothing left beside it.
      out = codes_.Normal() + codes_.Clear();
      clear_pending_ = false;
    }
    renderer_.Render(screen, size_, &out);
    if (!out.empty()) WriteAll(fd_, out);
  }

  std::optional<Event> Poll(std::chrono::milliseconds timeout) override;

  void Beep() override { WriteAll(fd_, codes_.Bell()); }

  void Suspend() override {
    RestoreTerminal();
  }

  // The terminal's own screen is cleared and the whole screen sent, then
  // the colours reset so the child starts in the terminal's.
  void ShowToChild(const Screen& screen) override {
    if (g_restore.active) return;
    std::string out = codes_.Clear();
    renderer_.Invalidate();
    renderer_.Render(screen, size_, &out);
    out += codes_.Normal();
    WriteAll(fd_, out);
    renderer_.Invalidate();
  }
  void DeferEndSignals(bool on) override { g_restore.defer_end = on ? 1 : 0; }
  int EndSignal() override { return g_restore.end_signal; }

  void Resume() override {
    if (g_restore.active) return;
    Start();
    renderer_.Invalidate();
    Size size = QuerySize(fd_);
    if (size.cols != size_.cols || size.rows != size_.rows) {
      TakeSize(size);
      resized_ = true;
    }
  }

 private:
  // The leave sequence depends on the rows (the cursor ends on the last
  // one); a signal may need it at any moment, so it never stands half
  // written: the length is 0 while the bytes change.
  void PrepareModes() {
    modes_ = MakeScreenModes(codes_, options_, mouse_, size_.rows, keyboard_);
    size_t length = std::min(modes_.leave.size(), sizeof(g_restore.bytes));
    g_restore.length = 0;
    std::memcpy(g_restore.bytes, modes_.leave.data(), length);
    g_restore.length = static_cast<sig_atomic_t>(length);
  }

  void TakeSize(Size size) {
    size_ = size;
    renderer_.Invalidate();
    clear_pending_ = options_.alternate_screen;
    PrepareModes();
  }

  void TakeKeyboardProtocol();
  std::optional<Event> NextDecoded(bool timed_out);
  bool ReadInput();
  bool CheckResize();

  using Clock = std::chrono::steady_clock;

  int fd_;
  TerminalOptions options_;
  bool mouse_;
  TerminfoCodes codes_;
  TerminalRenderer renderer_;
  KeyDecoder decoder_;
  Size size_;
  ScreenModes modes_;
  bool clear_pending_ = false;
  Clock::time_point last_byte_{};
  std::chrono::milliseconds esc_timeout_ = EscTimeout();
  std::optional<MouseEvent> last_mouse_;
  bool resized_ = false;
  bool gone_ = false;  ///< the terminal hung up
  KeyboardProtocol keyboard_ = KeyboardProtocol::kLegacy;
  bool asked_ = false;  ///< the terminal was asked for its keyboard protocol
  std::deque<DecodedInput> early_;  ///< keys typed while it answered
};

// Asks once, at the start; the answers are reports, and keys typed
// meanwhile are kept for Poll. The protocol chosen is part of the enter and
// leave sequences from then on, so it is off while a child has the
// terminal and after the end, a signal or a run-time error.
void TerminalBackend::TakeKeyboardProtocol() {
  if (!WriteAll(fd_, kKeyboardQuery)) return;
  bool kitty = false;
  bool attributes = false;
  auto deadline = Clock::now() + kQueryTimeout;
  while (!attributes) {
    while (auto input = decoder_.Next(false)) {
      if (!input->report) {
        early_.push_back(*input);
        continue;
      }
      kitty = kitty || input->report->kind == TerminalReport::Kind::kKeyboardFlags;
      attributes = attributes || input->report->kind == TerminalReport::Kind::kDeviceAttributes;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (attributes || left.count() <= 0) break;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) > 0 && !ReadInput()) break;
  }
  const char* term = std::getenv("TERM");
  keyboard_ = ChooseKeyboardProtocol(kitty, attributes, term != nullptr ? term : "");
  g_keyboard = keyboard_;
  if (keyboard_ == KeyboardProtocol::kLegacy) return;
  PrepareModes();
  WriteAll(fd_, KeyboardProtocolOn(keyboard_));
}

std::optional<Event> TerminalBackend::NextDecoded(bool timed_out) {
  for (;;) {
    std::optional<DecodedInput> input;
    if (!early_.empty()) {
      input = std::move(early_.front());
      early_.pop_front();
    } else {
      input = decoder_.Next(timed_out);
    }
    if (!input) return std::nullopt;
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
  TakeSize(size);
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
      // that ignores the signal, or ends in its own time, only waits from
      // then on.
      if (!gone_) raise(SIGHUP);
      gone_ = true;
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

bool MonoWanted() {
  const char* mono = std::getenv("PELK_MONO");
  return mono != nullptr && std::string_view(mono) == "1";
}

}  // namespace

KeyboardProtocol CurrentKeyboardProtocol() { return g_keyboard; }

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
  const char* term = std::getenv("TERM");
  if (!LoadTerminfo(term ? term : "", fd, error) || tcgetattr(fd, &g_restore.saved) != 0 || !MakeWinchPipe()) {
    if (error->empty()) *error = "Pelk cannot set up the terminal.";
    close(fd);
    return nullptr;
  }
  size = QuerySize(fd);
  if (size.cols < options.min_cols || size.rows < options.min_rows) {
    *error = TooSmallText({options.min_cols, options.min_rows}, size);
    close(fd);
    return nullptr;
  }
  g_restore.fd = fd;
  InstallHandlersOnce();
  bool mouse = options.mouse && TerminfoHasMouse();
  auto backend = std::make_unique<TerminalBackend>(fd, options, MonoWanted(), mouse);
  g_open = true;
  if (!backend->Start()) {
    *error = "Pelk cannot put the terminal into raw mode.";
    return nullptr;  // the destructor gives the terminal back
  }
  return backend;
}

}  // namespace pelk::console
