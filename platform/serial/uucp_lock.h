#pragma once
// The lock file serial programs on Linux agree on: LCK..<device> in the
// system's lock folder, holding the owner's process ID as ten characters
// and a newline. A program that finds a live owner's file leaves the
// device alone, so one program's hang-up never ends another's call.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace pelk::serial {

/// The first of /run/lock and /var/lock that this user may create files
/// in; empty when neither (the port is then guarded by the exclusive open
/// alone).
std::filesystem::path DefaultLockDir();

/// "LCK.." + the device's name: its real path below /dev with "/" as "_"
/// ("/dev/ttyS0" and a link to it give "LCK..ttyS0", "/dev/pts/3" gives
/// "LCK..pts_3"); a device elsewhere goes by its file name.
std::string LockFileName(const std::string& device_path);

class UucpLock {
 public:
  enum class Outcome {
    kTaken,        ///< the lock is ours until Release
    kHeld,         ///< another live process holds it (see holder())
    kUnavailable,  ///< no lock file could be made here; nothing is held
  };

  UucpLock() = default;
  ~UucpLock() { Release(); }
  UucpLock(const UucpLock&) = delete;
  UucpLock& operator=(const UucpLock&) = delete;

  /// Takes the lock of `device_path` in folder `dir`. A file whose owner is
  /// gone is stale and taken over; a file without a process ID in it counts
  /// as held, since its owner cannot be asked.
  Outcome Take(const std::filesystem::path& dir, const std::string& device_path);
  /// Removes the lock file if it is ours (still holds our process ID).
  void Release();
  /// The owner Take found, when it reported kHeld and the file named one.
  std::optional<pid_t> holder() const { return holder_; }
  bool held() const { return !path_.empty(); }

 private:
  bool WriteCandidate(const std::filesystem::path& dir, std::filesystem::path& candidate);
  Outcome Link(const std::filesystem::path& candidate, const std::filesystem::path& lock);

  std::filesystem::path path_;
  std::optional<pid_t> holder_;
};

}  // namespace pelk::serial
