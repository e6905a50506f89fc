#include "platform/console/shell_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace pelk::console {

namespace {

// Bytes of one key's escape sequence arrive together; what comes within
// this time after the first byte belongs to the same key.
constexpr int kSequenceMilliseconds = 50;

// The controlling terminal, opened for one use and closed again.
class Tty {
 public:
  Tty() : fd_(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
  ~Tty() {
    if (fd_ >= 0) ::close(fd_);
  }
  Tty(const Tty&) = delete;
  Tty& operator=(const Tty&) = delete;

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  void Write(std::string_view text) const {
    while (!text.empty()) {
      ssize_t n = ::write(fd_, text.data(), text.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      text.remove_prefix(static_cast<size_t>(n));
    }
  }

  // One byte, waiting up to `ms` (-1: for ever); false when none came.
  bool ReadByte(int ms) const {
    pollfd p{fd_, POLLIN, 0};
    int ready;
    do {
      ready = ::poll(&p, 1, ms);
    } while (ready < 0 && errno == EINTR);
    char byte;
    return ready > 0 && ::read(fd_, &byte, 1) == 1;
  }

 private:
  int fd_;
};

}  // namespace

void SayOnShellScreen(std::string_view line) {
  Tty tty;
  if (!tty.ok()) return;
  tty.Write(std::string(line) + "\r\n");
}

void WaitForKeyOnShellScreen(std::string_view prompt) {
  Tty tty;
  termios saved{};
  if (!tty.ok() || ::tcgetattr(tty.fd(), &saved) != 0) return;
  termios single = saved;
  // Ctrl-C and Ctrl-\ are keys like any other here, not signals.
  single.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
  single.c_cc[VMIN] = 1;
  single.c_cc[VTIME] = 0;
  tty.Write(prompt);
  if (::tcsetattr(tty.fd(), TCSAFLUSH, &single) == 0) {
    if (tty.ReadByte(-1)) {
      while (tty.ReadByte(kSequenceMilliseconds)) {
      }
    }
    ::tcsetattr(tty.fd(), TCSADRAIN, &saved);
  }
  if (!prompt.empty()) tty.Write("\r\n");
}

void TakeTerminalForeground() {
  Tty tty;
  if (!tty.ok()) return;
  pid_t group = ::getpgrp();
  if (::tcgetpgrp(tty.fd()) == group) return;
  // A background group that changes the terminal is stopped by SIGTTOU.
  sigset_t block, saved;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &block, &saved);
  ::tcsetpgrp(tty.fd(), group);
  ::sigprocmask(SIG_SETMASK, &saved, nullptr);
}

}  // namespace pelk::console
