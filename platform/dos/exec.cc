#include "platform/dos/exec.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/dos/handoff.h"
#include "platform/dos/path_names.h"

extern char** environ;

namespace pelk::dos {
namespace fs = std::filesystem;
namespace {

// Only space and tab separate words; other whitespace is part of a word.
constexpr std::string_view kBlanks = " \t";
// Compared without regard to ASCII case.
constexpr std::string_view kProgramExtensions[] = {".EXE", ".COM", ".BAT"};
constexpr const char* kShell = "/bin/sh";
// Exit code for a child killed by a signal: 128 plus the signal number, as shells report it.
constexpr int kSignalExitBase = 128;

bool IsBlank(char c) { return kBlanks.find(c) != std::string_view::npos; }

// Strips leading and trailing blanks; a text of blanks only becomes empty, and " \tab " gives
// "ab".
std::string_view Trim(std::string_view text) {
  std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// stat follows symbolic links, so a link to a regular file counts as one. The caller gets the stat
// data back in info.
bool IsRegular(const fs::path& path, struct stat* info) {
  return ::stat(path.c_str(), info) == 0 && S_ISREG(info->st_mode);
}

// Regular file and execute permission as checked by access() for the process's real ids.
bool IsExecutable(const fs::path& path) {
  struct stat info {};
  return IsRegular(path, &info) && ::access(path.c_str(), X_OK) == 0;
}

// The name without a program extension, when it has one.
std::optional<std::string_view> WithoutProgramExtension(std::string_view name) {
  for (std::string_view extension : kProgramExtensions) {
    // The length check stops a bare ".EXE" from becoming an empty name. "NAMEDECK.EXE" gives
    // "NAMEDECK".
    if (name.size() > extension.size() &&
        AsciiEqualsIgnoringCase(name.substr(name.size() - extension.size()), extension)) {
      return name.substr(0, name.size() - extension.size());
    }
  }
  return std::nullopt;
}

// The folders of a PATH value. An empty entry would mean the current
// directory, which the interpreter has looked at before PATH already.
std::vector<fs::path> PathDirectories(std::string_view path) {
  std::vector<fs::path> directories;
  // Splits at colons and skips empty entries: "/a::/b:" gives /a and /b, and the trailing colon
  // ends the loop.
  while (!path.empty()) {
    std::size_t colon = path.find(':');
    std::string_view entry = path.substr(0, colon);
    if (!entry.empty()) directories.emplace_back(entry);
    path = colon == std::string_view::npos ? std::string_view() : path.substr(colon + 1);
  }
  return directories;
}

// Entries of this process's environment whose names the drive map exports are dropped, and the
// map's values are appended, so the drive values win. An entry with no '=' is taken whole as its
// name.
std::vector<std::string> ChildEnvironment() {
  std::map<std::string, std::string> extra = Drives().ExportedDrives();
  std::vector<std::string> lines;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view line = *entry;
    std::string name(line.substr(0, line.find('=')));
    if (extra.count(name) == 0) lines.emplace_back(line);
  }
  for (const auto& [name, value] : extra) lines.push_back(name + "=" + value);
  return lines;
}

// The pointers point into the strings of texts, which must outlive them and must not change. The
// trailing nullptr is the end marker that argv and envp require.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// While a child owns the terminal, Ctrl-C and Ctrl-\ are the child's, as
// the system() call arranges: the waiting parent must not die of them.
class IgnoreInteractiveSignals {
 public:
  // Sets both signals to be ignored and saves the previous handlers, which the destructor puts
  // back when the wait is over.
  IgnoreInteractiveSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &saved_int_);
    sigaction(SIGQUIT, &ignore, &saved_quit_);
  }
  ~IgnoreInteractiveSignals() {
    sigaction(SIGINT, &saved_int_, nullptr);
    sigaction(SIGQUIT, &saved_quit_, nullptr);
  }

 private:
  struct sigaction saved_int_ {};
  struct sigaction saved_quit_ {};
};

// Returns 0 or an errno value from posix_spawn. args is a local copy, so argv stays valid for the
// whole call.
int StartProcess(const fs::path& program, std::vector<std::string> args, pid_t* pid) {
  std::vector<std::string> env = ChildEnvironment();
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  // Ignored dispositions carry across exec, and SIGINT and SIGQUIT are ignored here during the
  // wait, so the child must get them back at their defaults along with the job-control signals.
  for (int signal : {SIGINT, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD}) sigaddset(&defaults, signal);
  sigset_t empty;
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &empty);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  // posix_spawn takes the path as given and does not search PATH; no file actions are set, so the
  // child inherits all open descriptors.
  int error = posix_spawn(pid, program.c_str(), nullptr, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  return error;
}

// Retries on EINTR and maps any other wait failure to kInvalidFunction.
Result<int> WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return Fail(kInvalidFunction);
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return kSignalExitBase + WTERMSIG(status);
  // A status that is neither an exit nor a kill by a signal reads as 128.
  return kSignalExitBase;
}

Result<int> RunProcess(const fs::path& program, std::vector<std::string> args) {
  // Flushes every stdio stream so buffered output of this process comes out before the child's.
  std::fflush(nullptr);
  IgnoreInteractiveSignals ignore;
  pid_t pid = 0;
  int error = StartProcess(program, args, &pid);
  // On ENOEXEC, argv becomes {"/bin/sh", program, arguments...}.
  if (error == ENOEXEC) {
    // A script without a "#!" line runs under the shell, as execvp does.
    args.insert(args.begin(), kShell);
    // After the insertion, args[1] is the old argv[0]; it is set to the program's host path for
    // the shell to read.
    args[1] = program.string();
    error = StartProcess(kShell, args, &pid);
  }
  // Start failures turn into DOS codes through DosErrorFromErrno; the signal handlers are restored
  // when ignore goes out of scope.
  if (error != 0) return Fail(DosErrorFromErrno(error));
  return WaitFor(pid);
}

class HostLauncher : public Launcher {
 public:
  explicit HostLauncher(EnvLookup env) : env_(std::move(env)) {}

  // argv[0] is the host path that was found, not the DOS name that was asked for.
  Result<int> Exec(std::string_view program_path, std::string_view command_tail) override {
    Result<fs::path> program = FindProgram(program_path);
    if (!program.ok()) return program.status();
    std::vector<std::string> args{program->string()};
    for (std::string& arg : SplitCommandTail(command_tail)) args.push_back(std::move(arg));
    return RunProcess(*program, std::move(args));
  }

  Result<int> RunCommandInterpreter(std::string_view tail) override {
    std::optional<std::string> comspec = env_("COMSPEC");
    // Calls this launcher's Exec directly, so the terminal is not handed over a second time.
    if (comspec && !comspec->empty()) return Exec(*comspec, tail);
    std::string_view trimmed = Trim(tail);
    // Only "/C" or "/c" followed by a blank or the end counts: "/CX" starts the interactive shell.
    bool run = trimmed.size() >= 2 && trimmed[0] == '/' && AsciiUpper(trimmed[1]) == 'C' &&
               (trimmed.size() == 2 || IsBlank(trimmed[2]));
    // Any tail that is not /C starts the interactive shell and is dropped.
    if (!run) return RunProcess(ShellPath(), {ShellPath()});
    std::string_view command = Trim(trimmed.substr(2));
    // "/C" with nothing after it succeeds with 0 and starts no process.
    if (command.empty()) return 0;
    // The shell parses the text, so its quoting and $ expansions apply there, unlike in Exec.
    return RunProcess(kShell, {kShell, "-c", CommandLine(command)});
  }

 private:
  // SHELL is used only when it is set and not empty.
  std::string ShellPath() const {
    std::optional<std::string> shell = env_("SHELL");
    return shell && !shell->empty() ? *shell : std::string(kShell);
  }

  // The command with its first word replaced by the program's host path,
  // or as it is when the first word is no program (a shell builtin).
  std::string CommandLine(std::string_view command) const {
    // rest keeps its leading blank, so it can be appended after the host path unchanged.
    std::size_t end = command.find_first_of(kBlanks);
    std::string_view word = command.substr(0, end);
    std::string_view rest = end == std::string_view::npos ? std::string_view() : command.substr(end);
    std::optional<fs::path> program = FindCommand(word);
    if (!program) return std::string(command);
    return HostPathText(*program) + std::string(rest);
  }

  // The word is tried first as a DOS path, relative to the current directory, and must be
  // executable; only a bare name (no slash, backslash or drive letter) goes on to the PATH search.
  std::optional<fs::path> FindCommand(std::string_view word) const {
    if (Result<fs::path> here = FindProgram(word); here.ok() && IsExecutable(*here)) return *here;
    bool bare = word.find_first_of("\\/") == std::string_view::npos && !HasDriveLetter(word);
    if (!bare) return std::nullopt;
    return SearchPath(word);
  }

  std::optional<fs::path> SearchPath(std::string_view word) const {
    std::optional<std::string> path = env_("PATH");
    if (!path) return std::nullopt;
    std::vector<std::string_view> names{word};
    // A name with a program extension is also tried without it; each PATH folder tries both before
    // the next folder.
    if (std::optional<std::string_view> stem = WithoutProgramExtension(word)) names.push_back(*stem);
    for (const fs::path& directory : PathDirectories(*path)) {
      for (std::string_view name : names) {
        Result<std::optional<std::string>> match = MatchEntry(directory, name);
        if (match.ok() && match->has_value() && IsExecutable(directory / **match)) return directory / **match;
      }
    }
    return std::nullopt;
  }

  EnvLookup env_;
};

Launcher*& Replacement() {
  static Launcher* launcher = nullptr;
  return launcher;
}

// The host launcher is made on the first call from the process environment and lives until exit.
Launcher& CurrentLauncher() {
  static std::unique_ptr<Launcher> host = MakeHostLauncher(ProcessEnvironment());
  Launcher* replacement = Replacement();
  return replacement ? *replacement : *host;
}

}  // namespace

// Walks the tail once. Outside quotes, blanks end a word and a quote character opens a quoted
// part; inside, everything up to the same quote character is taken literally. Quoted parts join
// their neighbours, so 'it'"'"'s' gives it's.
std::vector<std::string> SplitCommandTail(std::string_view tail) {
  std::vector<std::string> args;
  std::string current;
  bool in_arg = false;
  char quote = 0;
  for (char c : tail) {
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else {
        current += c;
      }
    } else if (IsBlank(c)) {
      if (in_arg) args.push_back(std::move(current));
      current.clear();
      in_arg = false;
    } else if (c == '\'' || c == '"') {
      quote = c;
      in_arg = true;
    } else {
      current += c;
      in_arg = true;
    }
  }
  // The last word is kept even when its quote was never closed.
  if (in_arg) args.push_back(std::move(current));
  return args;
}

// A host file that exists is returned as it is, unless it is a directory. Otherwise the name is
// retried without its program extension, and that fallback must be a regular file.
Result<fs::path> FindProgram(std::string_view program_path) {
  Result<fs::path> host = ResolvePath(program_path);
  if (!host.ok()) return host.status();
  struct stat info {};
  if (::stat(host->c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return Fail(kAccessDenied);
    return *host;
  }
  std::optional<std::string_view> stem = WithoutProgramExtension(program_path);
  // A ResolvePath failure (bad path or drive) is reported before this; a missing name without a
  // program extension is kFileNotFound.
  if (!stem) return Fail(kFileNotFound);
  Result<fs::path> bare = ResolvePath(*stem);
  if (!bare.ok()) return bare.status();
  if (!IsRegular(*bare, &info)) return Fail(kFileNotFound);
  return *bare;
}

std::unique_ptr<Launcher> MakeHostLauncher(EnvLookup env) { return std::make_unique<HostLauncher>(std::move(env)); }

void SetLauncher(Launcher* launcher) { Replacement() = launcher; }

// ScopedChildTerminal gives the terminal back when it goes out of scope, so the handoff is undone
// even when the start fails.
Result<int> Exec(std::string_view program_path, std::string_view command_tail) {
  ScopedChildTerminal terminal;
  return CurrentLauncher().Exec(program_path, command_tail);
}

Result<int> RunCommandInterpreter(std::string_view tail) {
  ScopedChildTerminal terminal;
  return CurrentLauncher().RunCommandInterpreter(tail);
}

// Records the call and returns the stored result; nothing is started.
Result<int> FakeLauncher::Exec(std::string_view program_path, std::string_view command_tail) {
  calls_.push_back({false, std::string(program_path), std::string(command_tail)});
  return result_;
}

Result<int> FakeLauncher::RunCommandInterpreter(std::string_view tail) {
  calls_.push_back({true, std::string(), std::string(tail)});
  return result_;
}

std::optional<std::string> GetEnvironment(std::string_view name) { return ProcessEnvironment()(name); }

Status SetEnvironment(std::string_view name, std::optional<std::string_view> value) {
  // A name that is empty or contains '=' cannot be put into the environment, so it is rejected
  // before setenv.
  if (name.empty() || name.find('=') != std::string_view::npos) return Fail(kBadEnvironment);
  std::string key(name);
  // setenv is called with overwrite set, so an existing value is replaced; nullopt removes the
  // variable instead.
  int result = value ? ::setenv(key.c_str(), std::string(*value).c_str(), 1) : ::unsetenv(key.c_str());
  if (result != 0) return Fail(DosErrorFromErrno(errno));
  return Status::Ok();
}

}  // namespace pelk::dos
