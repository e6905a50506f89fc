#include "tools/deliver/relay.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace pelk::deliver {
namespace {

using Clock = std::chrono::steady_clock;

// Writes everything unless the deadline passes first: a relay that stops
// reading must not stall the delivery of local mail for good.
bool WriteAll(int fd, std::string_view data, Clock::time_point deadline) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n > 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    struct pollfd ready{fd, POLLOUT, 0};
    ::poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
  }
  return true;
}

std::string StatusText(int status) {
  if (WIFEXITED(status)) {
    int code = WEXITSTATUS(status);
    if (code == 0) return {};
    if (code == 127) return "relay command could not be started";
    return "relay command exited with status " + std::to_string(code);
  }
  return "relay command ended by signal " + std::to_string(WTERMSIG(status));
}

// The relay's end, or its killing once the deadline has passed.
std::string WaitText(pid_t pid, Clock::time_point deadline) {
  int status = 0;
  for (;;) {
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return StatusText(status);
    if (done < 0 && errno != EINTR) return std::string("wait failed: ") + std::strerror(errno);
    if (Clock::now() >= deadline) {
      // The whole group: a shell or a sendmail that started helpers must
      // not leave them running, holding the agent's output open.
      if (::kill(-pid, SIGKILL) != 0) ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return "relay command took too long and was stopped";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// While the message is written the relay may end early; that is its exit
// status to report, not a reason for the agent to die of SIGPIPE.
class IgnoreBrokenPipe {
 public:
  IgnoreBrokenPipe() {
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &saved_);
  }
  ~IgnoreBrokenPipe() { ::sigaction(SIGPIPE, &saved_, nullptr); }

 private:
  struct sigaction saved_{};
};

}  // namespace

bool RelayableAddress(std::string_view address) {
  if (address.empty() || address.front() == '-') return false;
  for (char ch : address) {
    if (static_cast<unsigned char>(ch) <= ' ' || ch == 127) return false;
  }
  auto at = address.find('@');
  return at != std::string_view::npos && at > 0 && at + 1 < address.size();
}

RelayResult HandToRelay(const std::vector<std::string>& command, std::string_view sender,
                        std::string_view recipient, const std::vector<std::string>& lines,
                        std::chrono::milliseconds patience) {
  const auto deadline = Clock::now() + patience;
  if (command.empty()) return {false, "no relay command"};
  std::vector<std::string> args = command;
  args.insert(args.end(), {"-oi", "-f", std::string(sender), std::string(recipient)});
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return {false, std::strerror(errno)};
  IgnoreBrokenPipe ignore;
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    return {false, std::string("fork failed: ") + std::strerror(errno)};
  }
  if (pid == 0) {
    ::setpgid(0, 0);  // a group of its own, stopped as a whole
    ::dup2(pipe_fds[0], STDIN_FILENO);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  (void)::setpgid(pid, pid);  // as the child does: whichever runs first
  ::close(pipe_fds[0]);
  ::fcntl(pipe_fds[1], F_SETFL, O_NONBLOCK);
  bool written = true;
  for (const std::string& line : lines) {
    if (written) written = WriteAll(pipe_fds[1], line + "\n", deadline);
  }
  ::close(pipe_fds[1]);
  std::string problem = WaitText(pid, deadline);
  if (problem.empty() && !written) problem = "relay command did not read the whole message";
  return {problem.empty(), problem};
}

}  // namespace pelk::deliver
