#pragma once
// What a workstation brings to the network: who logs in, its node address,
// and the connection it inherited from the program that started it.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pelk::netware::emu {

/// Reads one environment variable; nullopt when it is not set.
using EnvReader = std::function<std::optional<std::string>(std::string_view name)>;

/// The environment variable that hands a connection number to children.
inline constexpr char kConnectionVariable[] = "PELK_CONNECTION";

struct StationSettings {
  /// The login name as given (checked against the bindery at login); empty:
  /// nobody logs in.
  std::string login_name;
  std::array<uint8_t, 6> node{};
  /// The connection of the parent program (PELK_CONNECTION), if any.
  int inherited_connection = 0;
  /// Whether the login name must prove itself: set when PELK_LOGIN names
  /// somebody other than the Unix user. Such a login is accepted only when
  /// this process may use that user's mail directory (or runs as root), so
  /// the variable cannot make one Unix user another Pelk user on a shared
  /// volume.
  bool verify_login = false;
  /// Whether taking a connection puts its number into the process
  /// environment, so child programs inherit it (the process's own shell).
  bool export_connection = false;
  /// What the station does when a lock on the server's files that it
  /// cannot do without (the connection table, the semaphore table, its own
  /// connection record) stays taken past the lock patience: it gets the
  /// line naming the file and its holder. The process's own shell ends the
  /// program with it; without a handler the call just fails.
  std::function<void(const std::string& line)> on_stuck;
};

/// PELK_LOGIN, else the Unix login name in upper case; PELK_NODE (12 hex
/// digits, ":" or "-" between pairs allowed), else the host's network
/// interface; PELK_CONNECTION.
StationSettings StationFromEnvironment(const EnvReader& env);

/// A node address from text; nullopt unless it is 12 hex digits.
std::optional<std::array<uint8_t, 6>> ParseNodeAddress(std::string_view text);
/// The hardware address of the host's first network interface (by name,
/// loopback and all-zero addresses skipped); zeros when there is none.
std::array<uint8_t, 6> HostNodeAddress();
/// The Unix login name of the process's user, upper-cased; empty when the
/// user has no name.
std::string UnixLoginName();

}  // namespace pelk::netware::emu
