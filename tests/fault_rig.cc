/*
 * Helpers for the fault tests. Start forks a child whose standard output feeds a pipe, which
 * Process::ReadLine reads line by line and Wait reaps. RunToEnd combines the two to collect a
 * program's whole output and exit code. KillBudget and RandomDelay decide how many kill rounds to
 * run and when to kill. ScratchDir and SmallDisk give the runs a throwaway directory, and for root
 * a small tmpfs that Fill can leave almost full.
 */
#include "tests/fault_rig.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace pelk::fault {

namespace fs = std::filesystem;

// Lines already buffered come first. Otherwise it polls with whatever is left of `patience` and
// returns nullopt on timeout, end of file or a read error. Bytes after the last newline stay in
// pending_.
std::optional<std::string> Process::ReadLine(std::chrono::milliseconds patience) {
  const auto give_up = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (auto nl = pending_.find('\n'); nl != std::string::npos) {
      std::string line = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        give_up - std::chrono::steady_clock::now());
    pollfd p{out, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
    // This covers both a timeout and an interrupted poll. It gives up only once the time is spent
    // and otherwise polls again.
    if (ready <= 0) {
      if (left.count() <= 0) return std::nullopt;
      continue;
    }
    char buffer[512];
    ssize_t n = ::read(out, buffer, sizeof buffer);
    // At end of file a last line with no newline is never returned.
    if (n <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

void Process::Kill() {
  ::kill(pid, SIGKILL);
  Wait();
}

int Process::Wait() {
  int status = 0;
  // Retries when a signal interrupts waitpid. A signal death maps to 128 plus the signal number,
  // so SIGKILL (9) gives 137.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

Process::~Process() {
  if (out >= 0) ::close(out);
}

// The pipe is close-on-exec, so only the dup2'd copy on fd 1 reaches the program. The parent
// closes its write end so that ReadLine sees end of file once the child's side is closed.
Process Start(const std::vector<std::string>& argv, mode_t mask) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::umask(mask);
    int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(pipe_fds[1], 1);
    std::vector<char*> args;
    // execv takes a path and does not search PATH, so argv[0] must name the binary itself. Exit
    // status 127 means exec failed.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  Process process;
  process.pid = pid;
  process.out = pipe_fds[0];
  return process;
}

int RunToEnd(const std::vector<std::string>& argv, std::string* output, mode_t mask) {
  Process p = Start(argv, mask);
  std::string all;
  while (auto line = p.ReadLine(std::chrono::minutes(5))) all += *line + "\n";
  if (output) *output = all;
  return p.Wait();
}

fs::path TestBinaryDir() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path();
}

// fault_writer is looked up next to the running test binary, with rounds passed as decimal text.
std::vector<std::string> Writer(const std::string& what, const fs::path& path, int rounds) {
  return {(TestBinaryDir() / "fault_writer").string(), what, path.string(), std::to_string(rounds)};
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  // Sorting makes comparisons independent of directory order.
  std::sort(names.begin(), names.end());
  return names;
}

KillBudget::KillBudget(int quick)
    : quick_(quick),
      long_(std::getenv("PELK_STRESS") && std::string(std::getenv("PELK_STRESS")) == "long"),
      until_(std::chrono::steady_clock::now() + std::chrono::minutes(1)) {}

// With quick 3, rounds 0-2 always run. Later rounds run only under PELK_STRESS=long and within a
// minute of construction.
bool KillBudget::More(int done) const {
  if (done < quick_) return true;
  return long_ && std::chrono::steady_clock::now() < until_;
}

std::chrono::microseconds RandomDelay(std::chrono::microseconds span) {
  // The generator is seeded once per process, and the seed is printed so that a run's kill times
  // can be reproduced.
  static std::mt19937_64 generator = [] {
    auto seed = static_cast<uint64_t>(std::random_device{}());
    std::cout << "kill times from seed " << seed << "\n";
    return std::mt19937_64(seed);
  }();
  if (span.count() <= 0) return std::chrono::microseconds(0);
  // The result is uniform in [0, span): a span of 1000 µs gives 0-999.
  std::uniform_int_distribution<int64_t> pick(0, span.count() - 1);
  return std::chrono::microseconds(pick(generator));
}

ScratchDir::ScratchDir() {
  std::error_code ec;
  // /dev/shm is used when it is a writable directory; otherwise the system temp directory is used.
  const fs::path base = fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                            ? fs::path("/dev/shm")
                            : fs::temp_directory_path();
  std::string pattern = (base / "pelk-fault-XXXXXX").string();
  path_ = ::mkdtemp(pattern.data());
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

SmallDisk::SmallDisk(const fs::path& dir, std::size_t bytes) : dir_(dir) {
  fs::create_directories(dir);
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  // The tmpfs is mounted only when running as root. Otherwise mounted_ is false and dir stays an
  // ordinary directory.
  mounted_ = ::geteuid() == 0 && ::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
  if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
}

void SmallDisk::Fill(const fs::path& filler, std::size_t left) {
  int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  std::string block(4096, 'f');
  off_t size = 0;
  // The file grows in 4096-byte blocks until a write fails. Truncating then frees `left` bytes:
  // 1,048,576 written with left 4096 leaves 1,044,480.
  for (ssize_t n; (n = ::write(fd, block.data(), block.size())) > 0;) size += n;
  ::ftruncate(fd, size > static_cast<off_t>(left) ? size - static_cast<off_t>(left) : 0);
  ::close(fd);
}

std::string Tally::Text() const {
  std::string out;
  // Produces "name count" pairs joined by ", " in counts_'s order, such as "ok 3, torn 1".
  for (const auto& [name, count] : counts_) {
    out += (out.empty() ? "" : ", ") + name + " " + std::to_string(count);
  }
  return out;
}

}  // namespace pelk::fault
