#pragma once
// What the fault tests do to a writer: start it as a process of its own
// (fault_writer, or a real program), kill it with SIGKILL at a moment of
// the test's choosing, put it on a small file system that is full, run it
// under a umask; and how they look at the files it leaves.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace pelk::fault {

/// A started process with its standard output on a pipe.
struct Process {
  Process() = default;
  Process(Process&& other) noexcept
      : pid(other.pid), out(std::exchange(other.out, -1)), pending_(std::move(other.pending_)) {}
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  pid_t pid = -1;
  int out = -1;  ///< read end of its standard output (what it wrote stays readable after its end)

  /// The next line of its output, without the line end; nullopt at its
  /// end or when `patience` passed first.
  std::optional<std::string> ReadLine(std::chrono::milliseconds patience);
  /// SIGKILL, then reaped.
  void Kill();
  /// Waits for the end; the exit code, or 128 + the signal.
  int Wait();

 private:
  std::string pending_;
};

/// Starts `argv` (a path and its arguments) with umask `mask`, standard
/// input from /dev/null, standard error to the test's.
Process Start(const std::vector<std::string>& argv, mode_t mask = 022);
/// Start, then the exit code and the whole output.
int RunToEnd(const std::vector<std::string>& argv, std::string* output = nullptr,
             mode_t mask = 022);

/// The folder of this test binary (fault_writer is built beside it).
std::filesystem::path TestBinaryDir();
/// The fault_writer helper and its arguments.
std::vector<std::string> Writer(const std::string& what, const std::filesystem::path& path,
                                int rounds);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
/// The names in `dir` (not recursing).
std::vector<std::string> Names(const std::filesystem::path& dir);

/// How many kills a test makes: `quick` normally; with PELK_STRESS=long,
/// as many as fit in a minute (never fewer than `quick`).
class KillBudget {
 public:
  explicit KillBudget(int quick);
  bool More(int done) const;

 private:
  int quick_;
  bool long_;
  std::chrono::steady_clock::time_point until_;
};

/// A uniform delay in [0, `span`), from a generator seeded once per run
/// (the seed is printed, so a failing run can be told apart).
std::chrono::microseconds RandomDelay(std::chrono::microseconds span);

/// A folder for a test's files, removed with everything in it when the
/// object goes: in memory where the machine has /dev/shm, since the tests
/// count files and messages, not flushes to a disk.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// A tmpfs of `bytes` mounted at `dir` (root only); unmounted when the
/// object goes. ok() is false when it could not be mounted.
class SmallDisk {
 public:
  SmallDisk(const std::filesystem::path& dir, std::size_t bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool ok() const { return mounted_; }
  /// Fills the disk with `filler` until it is full, then gives `left` bytes
  /// back, so a writer finds a little room and then none.
  void Fill(const std::filesystem::path& filler, std::size_t left);

 private:
  std::filesystem::path dir_;
  bool mounted_ = false;
};

/// A count of outcomes by name, printed as "name N, name N".
class Tally {
 public:
  void Add(const std::string& outcome) { ++counts_[outcome]; }
  std::string Text() const;

 private:
  std::map<std::string, int> counts_;
};

}  // namespace pelk::fault
