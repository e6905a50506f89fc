#pragma once
// Starting programs: DOS EXEC and the command interpreter.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/paths.h"
#include "platform/dos/result.h"

namespace pelk::dos {

/// Splits a command tail into arguments at blanks (spaces and tabs). Text
/// in single or double quotes is kept together with its blanks, so a path
/// from HostPathText stays one argument; everything else is literal,
/// backslashes included.
std::vector<std::string> SplitCommandTail(std::string_view tail);

/// Finds the host file for a program path: through ResolvePath; a name
/// ending in .EXE, .COM or .BAT that does not exist is tried without its
/// extension (`\PELK\namedeck.exe` finds `PELK/namedeck`). kFileNotFound,
/// kPathNotFound, kInvalidDrive, kAccessDenied for a directory.
Result<std::filesystem::path> FindProgram(std::string_view program_path);

/// Starts programs. The real one runs host processes; tests install a fake.
class Launcher {
 public:
  virtual ~Launcher() = default;
  /// Runs a program and waits for it; its exit code (128 + the signal when
  /// a signal ended it). Start failures: kFileNotFound, kPathNotFound,
  /// kAccessDenied, kNotEnoughMemory, kBadFormat.
  virtual Result<int> Exec(std::string_view program_path, std::string_view command_tail) = 0;
  /// Runs the command interpreter with a command tail (see below).
  virtual Result<int> RunCommandInterpreter(std::string_view tail) = 0;
};

/// The real launcher. `env` is where COMSPEC, SHELL and PATH are read.
std::unique_ptr<Launcher> MakeHostLauncher(EnvLookup env);

/// Installs a launcher for the process (tests); nullptr puts the real one
/// back. The caller keeps ownership.
void SetLauncher(Launcher* launcher);

/// DOS EXEC through the installed launcher, the terminal handed to the
/// child and taken back (handoff.h) around it, also when the start fails.
/// The tail is split with SplitCommandTail; nothing goes through a shell.
/// The child runs in the current directory, with the environment of this
/// process plus the drives made by RegisterRootDrive.
Result<int> Exec(std::string_view program_path, std::string_view command_tail);

/// The command interpreter. When COMSPEC is set, it is the program and the
/// tail goes to it as for Exec. Else the built-in one:
/// - "/C <command>" (either case) finds the first word as a program, as
///   Exec does (an executable file only), falling back to PATH, and runs
///   the command through `/bin/sh -c` with that word replaced by the
///   program's host path; a first word that is no program is left for the
///   shell (a builtin such as `exit 3`, or the shell's own "not found", 127);
/// - an empty tail (or blanks) starts an interactive `$SHELL` (/bin/sh when
///   unset); any other tail does the same, its text ignored.
/// The result is the exit code of the command or the shell.
Result<int> RunCommandInterpreter(std::string_view tail);

/// A launcher that starts nothing and remembers what it was asked (tests).
class FakeLauncher : public Launcher {
 public:
  struct Call {
    bool interpreter = false;  // RunCommandInterpreter rather than Exec
    std::string program;       // empty for the interpreter
    std::string tail;
  };
  Result<int> Exec(std::string_view program_path, std::string_view command_tail) override;
  Result<int> RunCommandInterpreter(std::string_view tail) override;

  /// What every later call returns (0 at first).
  void set_result(Result<int> result) { result_ = std::move(result); }
  const std::vector<Call>& calls() const { return calls_; }

 private:
  std::vector<Call> calls_;
  Result<int> result_ = 0;
};

/// Reads one environment variable of this process.
std::optional<std::string> GetEnvironment(std::string_view name);
/// Sets (or with nullopt removes) one environment variable of this process;
/// children inherit it. kBadEnvironment for a name holding '='.
Status SetEnvironment(std::string_view name, std::optional<std::string_view> value);

}  // namespace pelk::dos
