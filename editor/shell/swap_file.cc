#include "editor/shell/swap_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/dos/runtime_error.h"

namespace pelk::editor {

namespace fs = std::filesystem;

namespace {

constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;
// The largest piece DOS wrote at a time (4095 paragraphs).
constexpr uint64_t kPiece = 4095 * 16;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// What the signal handler needs: the file's name and whether it is still
// ours to remove.
char g_path[4096];
volatile sig_atomic_t g_armed = 0;
struct sigaction g_old[NSIG];
bool g_caught[NSIG];

// Async-signal-safe: unlink() only.
void RemoveArmed() {
  if (!g_armed) return;
  g_armed = 0;
  unlink(g_path);
}

void OnSignal(int sig, siginfo_t* info, void*) {
  RemoveArmed();
  sigaction(sig, &g_old[sig], nullptr);
  // As the terminal's handler does: a fault the kernel raised happens again
  // on return and reaches the previous handler; a sent signal is sent again.
  bool fault = sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL;
  if (!fault || info == nullptr || info->si_code <= 0) raise(sig);
}

// A signal that is ignored (Ctrl-C while a child has the terminal) stays
// ignored: it cannot end the editor.
void InstallHandlers() {
  struct sigaction action{};
  action.sa_sigaction = OnSignal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (int sig : kSignals) {
    sigaction(sig, nullptr, &g_old[sig]);
    g_caught[sig] = g_old[sig].sa_handler != SIG_IGN;
    if (g_caught[sig]) sigaction(sig, &action, nullptr);
  }
}

void RestoreHandlers() {
  for (int sig : kSignals) {
    if (g_caught[sig]) sigaction(sig, &g_old[sig], nullptr);
    g_caught[sig] = false;
  }
}

// A folder this user owns that no one else may write to; `alone`: no one
// else may even look into it.
bool OwnFolder(const fs::path& folder, bool alone) {
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  mode_t others = alone ? (S_IRWXG | S_IRWXO) : (S_IWGRP | S_IWOTH);
  return (st.st_mode & others) == 0;
}

std::optional<fs::path> PrivateFolderUnder(const std::optional<std::string>& base) {
  if (!base || base->empty() || (*base)[0] != '/') return std::nullopt;
  fs::path folder = fs::path(*base) / ("pelk-dr-" + std::to_string(geteuid()));
  if (mkdir(folder.c_str(), kFolderMode) != 0 && errno != EEXIST) return std::nullopt;
  if (!OwnFolder(folder, true)) return std::nullopt;
  return folder;
}

}  // namespace

void ApplySwapSetting(Config& config, std::string_view value) {
  if (value.empty() || value.size() > 2 || value[0] < '0' || value[0] > '2') return;
  char drive = value.size() == 2 ? static_cast<char>(std::toupper(static_cast<unsigned char>(value[1]))) : 0;
  if (drive != 0 && drive != '*' && (drive < 'A' || drive > 'Z')) return;
  config.SwapMode = static_cast<uint8_t>(value[0] - '0');
  if (drive != 0) config.SwapDrive = drive;
}

std::string SwapFileName(std::string_view temp_name) {
  std::string_view stem = temp_name.substr(0, temp_name.rfind('.'));
  return std::string(stem) + ".swp";
}

std::optional<fs::path> SwapFolder(char swap_drive, const dos::EnvLookup& env) {
  char letter = swap_drive == '*' ? dos::CurrentDrive() : swap_drive;
  if (std::optional<fs::path> root = dos::Drives().map().Root(letter); root && OwnFolder(*root, false)) {
    return root;
  }
  if (auto folder = PrivateFolderUnder(env("XDG_RUNTIME_DIR"))) return folder;
  std::optional<std::string> tmp = env("TMPDIR");
  return PrivateFolderUnder(tmp && !tmp->empty() ? tmp : std::optional<std::string>("/tmp"));
}

bool SwapFile::Create(const fs::path& folder, std::string_view name) {
  Remove();
  std::string path = (folder / name).string();
  if (path.size() >= sizeof g_path) return false;
  std::memcpy(g_path, path.c_str(), path.size() + 1);
  InstallHandlers();
  cleanup_id_ = dos::AddRuntimeCleanup(RemoveArmed);
  // No signal between making the file and arming its removal: it would
  // leave the file behind.
  sigset_t block, saved;
  sigemptyset(&block);
  for (int sig : kSignals) sigaddset(&block, sig);
  sigprocmask(SIG_BLOCK, &block, &saved);
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
  if (fd_ >= 0) g_armed = 1;
  sigprocmask(SIG_SETMASK, &saved, nullptr);
  if (fd_ < 0) {
    dos::RemoveRuntimeCleanup(cleanup_id_);
    cleanup_id_ = -1;
    RestoreHandlers();
    return false;
  }
  path_ = path;
  return true;
}

bool SwapFile::Write(const uint8_t* data, uint64_t size) {
  if (fd_ < 0) return false;
  while (size > 0) {
    ssize_t n = write(fd_, data, std::min(size, kPiece));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<uint64_t>(n);
  }
  return true;
}

void SwapFile::Remove() {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
  RemoveArmed();  // not when a signal that was ignored removed it already
  dos::RemoveRuntimeCleanup(cleanup_id_);
  cleanup_id_ = -1;
  RestoreHandlers();
  path_.clear();
}

}  // namespace pelk::editor
