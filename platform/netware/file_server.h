#pragma once
// The file server's side of the emulation: its state in the volume's
// SYSTEM folder, shared by every process (and every machine) that uses the
// volume. The workstation shell (emulated_shell.h) and the administration
// command both work through it.
//
// SYSTEM/
//   BINDERY          users (bindery.h); replaced as a whole by rename
//   BINDERY.LCK      held while the bindery is read, changed and replaced;
//                    the administrator's alone (mode 0600)
//   SERVER           the server name, one line (a setting of the volume)
//   CONNECT/nnn      one record per connection number (connections.h)
//   MESSAGES/nnn     broadcast messages waiting for a connection
//   SEMAPHOR/<hash>  one file per semaphore name (semaphores.h)
//   *.LCK            the table locks of the folders above

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/netware/bindery.h"
#include "platform/netware/connections.h"
#include "platform/netware/message_queues.h"
#include "platform/netware/semaphores.h"
#include "platform/netware/state_file.h"

namespace pelk::netware::emu {

class FileServer {
 public:
  /// `system_folder` is the host path of the volume's SYSTEM folder; it
  /// need not exist yet (Create makes it).
  explicit FileServer(std::filesystem::path system_folder);

  const std::filesystem::path& folder() const { return folder_; }
  /// Whether the folder exists: a server that is "up".
  bool IsUp() const;
  /// Makes the folder and its sub-folders (group-shared, setgid, so files
  /// made in them keep the volume's group). False with `error` set on
  /// failure.
  [[nodiscard]] bool Create(std::string& error) const;

  /// The bindery; an empty one when the file does not exist. nullopt with
  /// `error` set when it cannot be read.
  [[nodiscard]] std::optional<Bindery> LoadBindery(std::string& error) const;
  /// Holds the bindery for a read-change-replace. The lock file is the
  /// administrator's alone (TableLock::AcquireOwn): only the one who may
  /// replace the bindery takes it. nullopt with `error` set when it cannot
  /// be made or stays locked (the line names its holder).
  [[nodiscard]] std::optional<TableLock> LockBindery(std::string& error) const;
  /// Replaces the bindery file in one step (a new file, then rename), so a
  /// reader sees the old or the new bindery, never a part.
  [[nodiscard]] bool StoreBindery(const std::vector<BinderyUser>& users, std::string& error) const;

  /// The server name: the first line of SYSTEM/SERVER when it holds a
  /// valid name, else the host name; upper case, at most 47 characters.
  std::string ServerName() const;
  /// Sets the server name; the caller has checked it (LoginNameProblem).
  [[nodiscard]] bool StoreServerName(const std::string& name, std::string& error) const;

  /// The server clock: the host's local time as Get File Server Date and
  /// Time gives it.
  static std::array<uint8_t, 7> ClockBytes();

  ConnectionTable& connections() { return connections_; }
  const ConnectionTable& connections() const { return connections_; }
  MessageQueues& messages() { return messages_; }
  const MessageQueues& messages() const { return messages_; }
  SemaphoreTable& semaphores() { return semaphores_; }
  const SemaphoreTable& semaphores() const { return semaphores_; }

 private:
  std::filesystem::path folder_;
  ConnectionTable connections_;
  MessageQueues messages_;
  SemaphoreTable semaphores_;
};

/// The host name in upper case, cut to 47 characters ("SERVER" when the
/// host has none).
std::string HostServerName();

}  // namespace pelk::netware::emu
