/*
 * Maps DOS drive letters to host directories and keeps the per-process drive state on top of the
 * process's real working directory. A DriveMap is filled from the environment. A DriveState wraps
 * it with the current letter, each other drive's remembered directory, and the drives added at run
 * time. Its methods read the host working directory on every call, so a chdir made elsewhere is
 * picked up by CurrentDrive. The free functions forward to one process-wide DriveState, built
 * lazily, which ScopedDrives swaps out and restores.
 */
#include "platform/dos/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/dos/path_names.h"

namespace pelk::dos {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kVolumeUnderHome = ".local/share/pelk";
constexpr char kFirstRootDriveLetter = 'Y';

std::optional<std::string> NonEmpty(const EnvLookup& env, std::string_view name) {
  std::optional<std::string> value = env(name);
  // A variable set to the empty string counts as unset, so PELK_DRIVE_X= maps nothing.
  if (value && value->empty()) return std::nullopt;
  return value;
}

fs::path HomeDirectory(const EnvLookup& env) {
  if (std::optional<std::string> home = NonEmpty(env, "HOME")) return *home;
  // A service without HOME still has a password entry.
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
}

fs::path WorkingDirectory() {
  std::error_code error;
  fs::path cwd = fs::current_path(error);
  return error ? fs::path("/") : cwd.lexically_normal();
}

// Number of path elements of `root` that prefix `host`, or -1 when `root`
// does not hold `host`.
int HoldDepth(const fs::path& root, const fs::path& host) {
  // root must match host element by element from the start. The depth counted is root's own, so
  // root /home/u holding /home/u/mail gives 3 (/, home, u).
  auto [root_end, host_end] = std::mismatch(root.begin(), root.end(), host.begin(), host.end());
  if (root_end != root.end()) return -1;
  return static_cast<int>(std::distance(root.begin(), root.end()));
}

fs::path CanonicalOrSame(const fs::path& path) {
  std::error_code error;
  fs::path canonical = fs::weakly_canonical(path, error);
  // When canonicalization fails the path comes back unchanged, so a root that cannot be resolved
  // is still compared literally.
  return error ? path : NormalRoot(canonical);
}

}  // namespace

EnvLookup ProcessEnvironment() {
  return [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

DriveMap DriveMap::FromEnvironment(const EnvLookup& env) {
  DriveMap map;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string name = std::string("PELK_DRIVE_") + letter;
    if (std::optional<std::string> root = NonEmpty(env, name)) map.Map(letter, *root);
  }
  // Z: and C: get their defaults only when no PELK_DRIVE_ variable has mapped them.
  if (!map.Root('Z')) {
    std::optional<std::string> home = NonEmpty(env, "PELK_HOME");
    map.Map('Z', home ? fs::path(*home) : HomeDirectory(env) / kVolumeUnderHome);
  }
  if (!map.Root('C')) map.Map('C', "/");
  return map;
}

void DriveMap::Map(char letter, fs::path root) {
  std::error_code error;
  // A relative root is resolved against the working directory at mapping time. The letter is
  // stored in upper case and the root without a trailing separator.
  if (root.is_relative()) root = fs::absolute(root, error);
  roots_[AsciiUpper(letter)] = NormalRoot(root);
}

void DriveMap::Unmap(char letter) { roots_.erase(AsciiUpper(letter)); }

std::optional<fs::path> DriveMap::Root(char letter) const {
  auto found = roots_.find(AsciiUpper(letter));
  if (found == roots_.end()) return std::nullopt;
  return found->second;
}

DriveState::DriveState(DriveMap map) : map_(std::move(map)) {
  // No letter equals 0, so during this first Locate no drive can win a tie by being current; the
  // later letter wins instead.
  current_ = 0;
  std::optional<Located> located = Locate(WorkingDirectory());
  current_ = located ? located->letter : 'C';
}

std::optional<DriveState::Located> DriveState::Locate(const fs::path& host) const {
  std::optional<Located> best;
  int best_depth = -1;
  for (const auto& [letter, root] : map_.drives()) {
    // Each root is tried as written, then canonicalized. The first form that holds the path
    // decides for that drive.
    for (const fs::path& form : {root, CanonicalOrSame(root)}) {
      int depth = HoldDepth(form, host);
      if (depth < 0) continue;
      // A deeper root wins. On equal depth the current drive keeps the place; otherwise the later
      // letter wins, since drives() is in letter order.
      bool better = depth > best_depth ||
                    (depth == best_depth && (letter == current_ || best->letter != current_));
      if (better) {
        best_depth = depth;
        best = Located{letter, host.lexically_relative(form)};
      }
      break;
    }
  }
  // At the root itself the relative part becomes empty, which DosPathText shows as X:\.
  if (best && best->relative == ".") best->relative.clear();
  return best;
}

fs::path DriveState::DirectoryOf(char letter) const {
  // For the current drive the answer is always the live working directory, not a remembered one.
  if (letter == CurrentDrive()) return WorkingDirectory();
  fs::path root = map_.Root(letter).value_or("/");
  auto remembered = remembered_.find(letter);
  return remembered == remembered_.end() ? root : (root / remembered->second).lexically_normal();
}

char DriveState::CurrentDrive() const {
  fs::path cwd = WorkingDirectory();
  std::optional<fs::path> root = map_.Root(current_);
  // Locates again only when the working directory has left the current root in both forms. If no
  // drive holds it, current_ stays as it was.
  bool still_here = root && (HoldDepth(*root, cwd) >= 0 || HoldDepth(CanonicalOrSame(*root), cwd) >= 0);
  if (!still_here) {
    if (std::optional<Located> located = Locate(cwd)) current_ = located->letter;
  }
  return current_;
}

Result<fs::path> DriveState::ResolvePath(std::string_view dos_path) const {
  // A NUL would cut the name short at the system call: a different file.
  if (dos_path.empty() || dos_path.find('\0') != std::string_view::npos) return Fail(kPathNotFound);
  fs::path base;
  fs::path floor;
  std::string_view rest = dos_path;
  if (HasDriveLetter(dos_path)) {
    char letter = AsciiUpper(dos_path[0]);
    std::optional<fs::path> root = map_.Root(letter);
    if (!root) return Fail(kInvalidDrive);
    rest = dos_path.substr(2);
    floor = *root;
    // X:\a starts at the root and X:a at that drive's current directory. Either way, .. cannot
    // climb above the drive's root.
    base = !rest.empty() && IsSeparator(rest[0]) ? *root : DirectoryOf(letter);
  } else if (dos_path[0] == '/') {
    base = floor = "/";
  } else if (dos_path[0] == '\\') {
    base = floor = map_.Root(CurrentDrive()).value_or("/");
  } else {
    base = WorkingDirectory();
    std::optional<Located> located = Locate(base);
    floor = located ? map_.Root(located->letter).value_or("/") : fs::path("/");
    // When the drive was found only through its canonical root, the literal root does not prefix
    // the working directory, so the floor falls back to /.
    if (HoldDepth(floor, base) < 0) floor = "/";
  }
  return WalkComponents(base, floor, rest);
}

Status DriveState::EnterDirectory(const fs::path& host, char letter) {
  fs::path before = WorkingDirectory();
  char was = CurrentDrive();
  if (::chdir(host.c_str()) != 0) {
    int code = DosErrorFromErrno(errno);
    // For a directory change, a missing target is a missing path, so kFileNotFound becomes
    // kPathNotFound.
    return Fail(code == kFileNotFound ? kPathNotFound : code);
  }
  if (letter != was) {
    // The directory being left is remembered for the old drive only when it lay under that drive's
    // root.
    if (std::optional<Located> old = Locate(before); old && old->letter == was) {
      remembered_[was] = old->relative;
    }
    current_ = letter;
  }
  return Status::Ok();
}

Status DriveState::SetCurrentDrive(char letter) {
  letter = AsciiUpper(letter);
  std::optional<fs::path> root = map_.Root(letter);
  if (!root) return Fail(kInvalidDrive);
  if (letter == CurrentDrive()) return Status::Ok();
  Status entered = EnterDirectory(DirectoryOf(letter), letter);
  // If the remembered directory cannot be entered, the drive's root is tried instead, and its
  // result is returned.
  if (!entered.ok()) entered = EnterDirectory(*root, letter);
  return entered;
}

std::string DriveState::GetCurrentDirectory() const {
  fs::path cwd = WorkingDirectory();
  char letter = CurrentDrive();
  std::optional<Located> located = Locate(cwd);
  if (!located || located->letter != letter) return cwd.string();
  return DosPathText(letter, located->relative);
}

Status DriveState::ChangeDirectory(std::string_view dos_path) {
  Result<fs::path> host = ResolvePath(dos_path);
  if (!host.ok()) return host.status();
  struct stat info {};
  if (::stat(host->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return Fail(kPathNotFound);
  char letter = CurrentDrive();
  // Relative paths and paths starting with a backslash stay on the current drive. A host path that
  // no drive holds keeps the current drive too.
  if (HasDriveLetter(dos_path)) {
    letter = AsciiUpper(dos_path[0]);
  } else if (dos_path[0] == '/') {
    if (std::optional<Located> located = Locate(*host)) letter = located->letter;
  }
  return EnterDirectory(*host, letter);
}

Result<char> DriveState::RegisterRootDrive(std::string_view host_path) {
  Result<fs::path> host = ResolvePath(host_path);
  if (!host.ok()) return host.status();
  struct stat info {};
  if (::stat(host->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return Fail(kPathNotFound);
  fs::path root = NormalRoot(*host);
  for (const auto& [letter, mapped] : map_.drives()) {
    // A folder already mapped, literally or after canonicalization, returns its letter and maps
    // nothing new.
    if (mapped == root || CanonicalOrSame(mapped) == CanonicalOrSame(root)) return letter;
  }
  // For example, with Y: and X: taken, the folder becomes W:.
  for (char letter = kFirstRootDriveLetter; letter >= 'A'; --letter) {
    if (map_.Root(letter)) continue;
    map_.Map(letter, root);
    registered_[letter] = root;
    return letter;
  }
  return Fail(kInvalidDrive);
}

Status DriveState::ChangeDirectoryAsRoot(std::string_view path) {
  if (!path.empty() && path[0] == '/') {
    Result<char> letter = RegisterRootDrive(path);
    if (!letter.ok()) return letter.status();
  }
  return ChangeDirectory(path);
}

std::map<std::string, std::string> DriveState::ExportedDrives() const {
  std::map<std::string, std::string> lines;
  for (const auto& [letter, root] : registered_) {
    lines[std::string("PELK_DRIVE_") + letter] = root.string();
  }
  return lines;
}

// The process-wide state.

namespace {
std::optional<DriveState>& Global() {
  // Empty until Drives first builds it or ReplaceDrives fills it. ResetDrives empties it, so the
  // next call reads the environment again.
  static std::optional<DriveState> state;
  return state;
}
}  // namespace

DriveState& Drives() {
  std::optional<DriveState>& state = Global();
  if (!state) state.emplace(DriveMap::FromEnvironment(ProcessEnvironment()));
  return *state;
}

void ReplaceDrives(DriveState state) { Global() = std::move(state); }

void ResetDrives() { Global().reset(); }

// Copies the previous state, which may be empty, and the working directory before installing the
// new state.
ScopedDrives::ScopedDrives(DriveState state) : saved_(Global()), saved_cwd_(WorkingDirectory()) {
  Global() = std::move(state);
}

ScopedDrives::~ScopedDrives() {
  Global() = std::move(saved_);
  [[maybe_unused]] int ignored = ::chdir(saved_cwd_.c_str());
}

// Each free function acts on the process-wide state, building it from the environment on first
// use.
Result<fs::path> ResolvePath(std::string_view dos_path) { return Drives().ResolvePath(dos_path); }
char CurrentDrive() { return Drives().CurrentDrive(); }
Status SetCurrentDrive(char letter) { return Drives().SetCurrentDrive(letter); }
std::string GetCurrentDirectory() { return Drives().GetCurrentDirectory(); }
Status ChangeDirectory(std::string_view dos_path) { return Drives().ChangeDirectory(dos_path); }
Result<char> RegisterRootDrive(std::string_view host_path) { return Drives().RegisterRootDrive(host_path); }
Status ChangeDirectoryAsRoot(std::string_view path) { return Drives().ChangeDirectoryAsRoot(path); }

}  // namespace pelk::dos
