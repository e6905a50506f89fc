/*
 * Maps DOS printer names to Linux printing and reports printer status. A name resolves to a port
 * (PRN and LPT1-LPT3), a port to a host target from the environment, and OpenTarget turns that
 * target into a PrinterOutput: an FdOutput for a file or character device, or a PipeOutput for
 * "|command". OpenPrinter sends any other name to a DOS file created anew. ReadStatus first asks
 * the process-wide StatusSource, then the parallel port driver, but only for character-device
 * targets. Only Close reports whether a pipe's command succeeded; the destructors release the
 * descriptor and child but drop that result.
 */
#include "platform/printer/printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos/files.h"

namespace pelk::printer {

namespace {

// Not owned here; while it is non-null ReadStatus uses it in place of the hardware, so it must
// outlive its installation.
StatusSource* g_source = nullptr;

// Indexed by port number, so it must have kPorts entries; PRN is matched apart and means port 0.
constexpr std::string_view kPortNames[] = {"LPT1", "LPT2", "LPT3"};
// Applies only when open creates the file: devices get no O_CREAT, and an existing file keeps its
// mode.
constexpr mode_t kPrintoutFileMode = 0600;

// ASCII-only case folding, so "lpt1" equals "LPT1"; different lengths fail at once, so "LPT1.TXT"
// never matches "LPT1".
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// PRN is tried first and gives 0; otherwise the index of the matching LPTn name, so "LPT3" gives 2
// and "LPT4" nullopt.
template <class Equal>
std::optional<int> PortOf(std::string_view name, Equal equal) {
  if (equal(name, "PRN")) return 0;
  for (int port = 0; port < kPorts; ++port) {
    if (equal(name, kPortNames[port])) return port;
  }
  return std::nullopt;
}

// A missing path gives false, so OpenTarget treats it as a file to create.
bool IsCharacterDevice(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// Loops because write may take only part of the buffer.
dos::Status WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // With SIGPIPE ignored, writing to a pipe whose command has exited fails with EPIPE instead of
    // killing the process, and ends up here as kDiskWrite.
    if (n <= 0) return dos::Fail(dos::kDiskWrite);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return dos::Status::Ok();
}

// Writes to a file or a device.
class FdOutput : public PrinterOutput {
 public:
  explicit FdOutput(int fd) : fd_(fd) {}
  // Close sets fd_ to -1, so the descriptor is closed only once.
  ~FdOutput() override {
    if (fd_ >= 0) ::close(fd_);
  }
  dos::Status Write(std::string_view bytes) override { return WriteAll(fd_, bytes); }
  // A close error, such as a deferred write failure, becomes kDiskWrite.
  dos::Status Close() override {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? dos::Status::Ok() : dos::Fail(dos::kDiskWrite);
  }

 private:
  int fd_;
};

// Feeds a shell command's standard input. Its output would land on the
// program's screen, so it goes nowhere; a command that stops reading early
// must not end the program, so SIGPIPE is ignored while the pipe is open.
class PipeOutput : public PrinterOutput {
 public:
  // Owns the pipe's write end and the child; `old` is the SIGPIPE action to put back once the
  // child is reaped.
  PipeOutput(int fd, pid_t pid, struct sigaction old) : fd_(fd), pid_(pid), old_(old) {}
  // Reaps the child and restores SIGPIPE even when Close was never called; the status is dropped.
  ~PipeOutput() override { (void)Finish(); }
  dos::Status Write(std::string_view bytes) override { return WriteAll(fd_, bytes); }
  dos::Status Close() override { return Finish(); }

 private:
  // Closing the write end first gives the command end-of-file, so waitpid does not wait on a
  // reader that never stops; pid_ < 0 makes a second call a no-op.
  dos::Status Finish() {
    if (pid_ < 0) return dos::Status::Ok();
    ::close(fd_);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    ::sigaction(SIGPIPE, &old_, nullptr);
    // Only a normal exit with status 0 counts; "exit 3" or a death by signal is a failed printout.
    bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return ok ? dos::Status::Ok() : dos::Fail(dos::kDiskWrite);
  }

  int fd_;
  pid_t pid_;
  struct sigaction old_;
};

// The pipe is close-on-exec, so the command keeps only the copy that dup2 makes on fd 0 and sees
// end-of-file once the parent closes fds[1]. SIGPIPE is ignored before the fork, and the child
// restores the default before exec. The command's stdout and stderr go to /dev/null, and exec
// failure exits with 127.
dos::Result<std::unique_ptr<PrinterOutput>> OpenPipe(const std::string& command) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return dos::Fail(dos::kTooManyOpenFiles);
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[0], 0);
    int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    ::signal(SIGPIPE, SIG_DFL);
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[0]);
  // Fork failed: undo the pipe and the signal change before reporting.
  if (pid < 0) {
    ::close(fds[1]);
    ::sigaction(SIGPIPE, &old, nullptr);
    return dos::Fail(dos::kNotEnoughMemory);
  }
  return std::unique_ptr<PrinterOutput>(new PipeOutput(fds[1], pid, old));
}

dos::Result<std::unique_ptr<PrinterOutput>> OpenTarget(const std::string& target) {
  // Everything after the '|' is the shell command, e.g. "|lp -d office" runs "lp -d office".
  if (target.starts_with('|')) return OpenPipe(target.substr(1));
  int flags = O_WRONLY | O_CLOEXEC;
  // A device is opened as it is; anything else is created if missing and appended to, so printouts
  // pile up in one file.
  if (!IsCharacterDevice(target)) flags |= O_CREAT | O_APPEND;
  // Printouts are the user's private mail: a file they start is theirs
  // alone, like the mail directory it came from.
  int fd = ::open(target.c_str(), flags, kPrintoutFileMode);
  // The errno is mapped to a DOS code, so a missing directory reports a DOS path error rather than
  // a Linux one.
  if (fd < 0) return dos::Status(dos::DosErrorFromErrno(errno));
  return std::unique_ptr<PrinterOutput>(new FdOutput(fd));
}

}  // namespace

// Exact case: "Prn" gives nullopt here but 0 from DevicePort.
std::optional<int> WatchedPort(std::string_view name) {
  return PortOf(name, [](std::string_view a, std::string_view b) { return a == b; });
}

std::optional<int> DevicePort(std::string_view name) { return PortOf(name, EqualsIgnoringCase); }

// An absent lookup function, an unset HOME or an empty HOME all fall back to /tmp; port 2 with no
// HOME gives "/tmp/pelk-lpt3.txt".
std::string DefaultTarget(int port, const dos::EnvLookup& env) {
  std::optional<std::string> home = env ? env("HOME") : std::nullopt;
  std::string folder = home && !home->empty() ? *home : "/tmp";
  return folder + "/pelk-lpt" + std::to_string(port + 1) + ".txt";
}

// Port 1 reads PELK_LPT2; an empty value counts as unset.
std::string PortTarget(int port, const dos::EnvLookup& env) {
  std::optional<std::string> set = env ? env("PELK_LPT" + std::to_string(port + 1)) : std::nullopt;
  return set && !set->empty() ? *set : DefaultTarget(port, env);
}

// Keeps bits 7 to 3 and flips acknowledge and error. Example: 0xD8 & 0xF8 = 0xD8, then 0xD8 ^ 0x48
// = 0x90, which is kNotBusy | kSelected.
uint8_t BiosStatusFromLinux(int lp_status) {
  // The BIOS turns the port's active-low acknowledge and error lines round.
  return static_cast<uint8_t>((lp_status & 0xF8) ^ (kAcknowledge | kIoError));
}

void SetStatusSource(StatusSource* source) { g_source = source; }

uint8_t ReadStatus(int port, const dos::EnvLookup& env) {
  if (g_source != nullptr) return g_source->Status(port);
  std::string target = PortTarget(port, env);
  // Pipes, plain files and missing paths have no driver to ask.
  if (target.starts_with('|') || !IsCharacterDevice(target)) return kReadyStatus;
  int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return kUnreachableStatus;
  int status = 0;
  // The descriptor exists only for this query and is closed before the result is used.
  int got = ::ioctl(fd, LPGETSTATUS, &status);
  ::close(fd);
  // Other character devices (a serial line, /dev/null) have no status.
  return got == 0 ? BiosStatusFromLinux(status) : kReadyStatus;
}

// Counts each reading and notes its port for the test to check.
uint8_t FakeStatus::Status(int port) {
  ++readings_;
  last_port_ = port;
  if (bytes_.empty()) return kReadyStatus;
  // next_ stops at size(), so once the list is used up the last byte repeats: {a, b} gives a, b,
  // b, b.
  uint8_t byte = bytes_[std::min(next_, bytes_.size() - 1)];
  if (next_ < bytes_.size()) ++next_;
  return byte;
}

dos::Result<std::unique_ptr<PrinterOutput>> OpenPrinter(std::string_view name,
                                                        const dos::EnvLookup& env) {
  // A printer name in any case goes to its port's host target.
  if (std::optional<int> port = DevicePort(name)) return OpenTarget(PortTarget(*port, env));
  dos::Result<dos::File> file = dos::OpenFile(name, dos::OpenMode::kCreate);
  if (!file) return file.status();
  // FdOutput gets its own close-on-exec descriptor, so it stays usable after `file` goes out of
  // scope at the return.
  int fd = ::fcntl(file->fd(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return dos::Fail(dos::kTooManyOpenFiles);
  return std::unique_ptr<PrinterOutput>(new FdOutput(fd));
}

}  // namespace pelk::printer
