#pragma once
// DOS drives and paths over the host file system.
//
// A drive letter maps to a host directory (its root). DOS paths use `\` or
// `/` as separators and are matched against the disk ignoring ASCII case, so
// `Z:\MAIL\1A\USER.TO1` finds `mail/1a/user.to1`. The current directory is
// the process's host working directory; the current drive is kept here.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/result.h"

namespace pelk::dos {

/// Reads one environment variable; nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

/// Looks names up in the process environment.
EnvLookup ProcessEnvironment();

/// Which host directory each drive letter stands for.
class DriveMap {
 public:
  /// `PELK_DRIVE_<L>` for every letter; `Z:` defaults to `$PELK_HOME`, else
  /// `$HOME/.local/share/pelk`; `C:` defaults to `/`. A root need not exist.
  static DriveMap FromEnvironment(const EnvLookup& env);

  /// `letter` in either case; `root` must be absolute.
  void Map(char letter, std::filesystem::path root);
  void Unmap(char letter);
  /// The host root of a drive, nullopt for an unmapped one.
  std::optional<std::filesystem::path> Root(char letter) const;
  /// Mapped letters (upper case) with their roots, in letter order.
  const std::map<char, std::filesystem::path>& drives() const { return roots_; }

 private:
  std::map<char, std::filesystem::path> roots_;
};

/// Drive map, current drive and the remembered directory of every other
/// drive: everything DOS keeps per process. Tests build their own; the
/// programs use the process-wide one through the free functions below.
class DriveState {
 public:
  /// The current drive starts as the drive whose root holds the working
  /// directory most specifically (on a tie the later letter, so `Z:` beats
  /// `C:` when the volume is `/`).
  explicit DriveState(DriveMap map);

  const DriveMap& map() const { return map_; }

  // The contracts are those of the free functions of the same names below.

  Result<std::filesystem::path> ResolvePath(std::string_view dos_path) const;
  char CurrentDrive() const;
  Status SetCurrentDrive(char letter);
  std::string GetCurrentDirectory() const;
  Status ChangeDirectory(std::string_view dos_path);
  Result<char> RegisterRootDrive(std::string_view host_path);
  Status ChangeDirectoryAsRoot(std::string_view path);
  /// Drives made by RegisterRootDrive, as `PELK_DRIVE_<L>=<root>` lines for
  /// a child's environment, so a child sees the same drives.
  std::map<std::string, std::string> ExportedDrives() const;

 private:
  struct Located {
    char letter = 0;
    std::filesystem::path relative;  // below the root, lexically normal
  };
  std::optional<Located> Locate(const std::filesystem::path& host) const;
  std::filesystem::path DirectoryOf(char letter) const;
  Status EnterDirectory(const std::filesystem::path& host, char letter);

  DriveMap map_;
  mutable char current_ = 'C';
  std::map<char, std::filesystem::path> remembered_;  // relative to the root
  std::map<char, std::filesystem::path> registered_;
};

/// The process-wide state, built from the process environment on first use.
DriveState& Drives();
/// Replaces the process-wide state (tests; a program that maps drives).
void ReplaceDrives(DriveState state);
/// Rebuilds the process-wide state from the process environment.
void ResetDrives();

/// Installs `state` as the process-wide state for a scope and puts back the
/// previous state and the working directory afterwards (tests).
class ScopedDrives {
 public:
  explicit ScopedDrives(DriveState state);
  ~ScopedDrives();
  ScopedDrives(const ScopedDrives&) = delete;
  ScopedDrives& operator=(const ScopedDrives&) = delete;

 private:
  std::optional<DriveState> saved_;
  std::filesystem::path saved_cwd_;
};

/// Turns a DOS path into a host path.
/// - `X:\a\b` goes through the drive map, `X:a` from drive X's current
///   directory, `\a\b` from the current drive's root, `a\b` from the current
///   directory; a path that starts with `/` is a host path.
/// - `\` and `/` both separate; `.` is skipped, `..` goes up (not above the
///   root: kPathNotFound).
/// - Every component is matched against the directory's entries ignoring
///   ASCII case; an exact match wins, else the first match in byte order. A
///   last component that does not exist keeps its typed spelling, so
///   creating works and reuses an existing entry in another case.
/// Errors: kInvalidDrive (15) for an unmapped drive, kPathNotFound (3) when
/// a directory on the way does not exist or is a file, or for "" and a name
/// holding a NUL character.
Result<std::filesystem::path> ResolvePath(std::string_view dos_path);

/// The current drive letter (upper case).
char CurrentDrive();
/// Makes `letter` current and enters its remembered directory (its root at
/// first). kInvalidDrive for an unmapped letter, kPathNotFound when the
/// drive's root does not exist.
Status SetCurrentDrive(char letter);
/// The current directory as DOS text: "Z:\MAIL\1A", "C:\" at a root. When the
/// working directory has left the current drive, the drive holding it most
/// specifically becomes current; when no drive holds it (C: mapped
/// elsewhere), the host path comes back, which ChangeDirectory accepts.
std::string GetCurrentDirectory();
/// Enters a directory. A path with a drive letter also selects that drive,
/// and a host path selects the drive holding it most specifically (as the
/// run-time's ChDir does). kPathNotFound when it is missing or not a
/// directory; kInvalidDrive for an unmapped drive.
Status ChangeDirectory(std::string_view dos_path);

/// Makes an existing host folder a drive of its own, whose root is that
/// folder: with PELKROOT=/srv/pelk, `\MAIL` then means /srv/pelk/MAIL once
/// the folder is current. A folder that already is a drive's root gives that
/// letter; else the highest free letter from Y: down is taken. Children
/// started by Exec inherit the mapping. kPathNotFound when the folder does
/// not exist, kInvalidDrive when no letter is free.
Result<char> RegisterRootDrive(std::string_view host_path);
/// Enters the mail root named by PELKROOT: a host path becomes a drive of
/// its own (RegisterRootDrive) and is entered; a DOS path is entered with
/// ChangeDirectory (its drive letter also selects the drive).
Status ChangeDirectoryAsRoot(std::string_view path);

/// A host path as text for a child's command line. A path holding a blank
/// or a character the shell would interpret is quoted in single quotes, a
/// form both the command interpreter and Exec's argument splitter read back
/// as one argument; other paths come back as they are.
std::string HostPathText(const std::filesystem::path& path);

}  // namespace pelk::dos
