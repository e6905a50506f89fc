#pragma once
// One delivery agent at a time on a volume: SYSTEM/DELIVER.LCK, locked for
// the agent's whole run. The server folder is writable by every user of
// the volume's group, so the lock file is the agent's user's alone (mode
// 0600, made exclusively, never through a link; whatever somebody else
// left under its name is replaced): no group member can open it, let alone
// hold it and stop delivery for the whole volume. The lock is a POSIX lock,
// so a second agent can name the process that holds it.

#include <filesystem>
#include <string>

namespace pelk::deliver {

class AgentLock {
 public:
  enum class Outcome {
    kTaken,   ///< this object holds the volume until it goes
    kBusy,    ///< another agent holds it; holder() names its process
    kFailed,  ///< the lock file cannot be had; problem() says why
  };

  /// Takes the lock of the volume whose server folder is `system_folder`.
  explicit AgentLock(const std::filesystem::path& system_folder);
  ~AgentLock();
  AgentLock(const AgentLock&) = delete;
  AgentLock& operator=(const AgentLock&) = delete;

  Outcome outcome() const { return outcome_; }
  const std::filesystem::path& path() const { return path_; }
  /// "process 4711 (pelk-deliver)" when busy.
  const std::string& holder() const { return holder_; }
  const std::string& problem() const { return problem_; }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  Outcome outcome_ = Outcome::kFailed;
  std::string holder_;
  std::string problem_;
};

}  // namespace pelk::deliver
