/*
 * Builds a workstation's settings from the environment: the login name from PELK_LOGIN or the
 * upper-cased Unix user, the node address from PELK_NODE or the host's interfaces under
 * /sys/class/net, and the connection number handed down in PELK_CONNECTION. Each source falls back
 * quietly, never failing.
 */
#include "platform/netware/station.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/netware/bindery.h"
#include "platform/netware/shell.h"

namespace pelk::netware::emu {
namespace {

constexpr char kNetFolder[] = "/sys/class/net";

// Zero stands for no connection: unset text, trailing characters ("12x") or a number outside 1 to
// kMaxConnections ("251") all give 0.
int ParseConnection(const std::optional<std::string>& text) {
  if (!text) return 0;
  int number = 0;
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
  if (error != std::errc() || end != text->data() + text->size()) return 0;
  return number >= 1 && number <= kMaxConnections ? number : 0;
}

}  // namespace

std::optional<std::array<uint8_t, 6>> ParseNodeAddress(std::string_view text) {
  std::string digits;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a ':' or '-' at positions 2, 5, 8… is dropped, so "00:1a:2b:3c:4d:5e" yields 12 digits,
    // while a separator anywhere else stays in and fails the hex parse.
    const bool separator = (text[i] == ':' || text[i] == '-') && i % 3 == 2;
    if (!separator) digits += text[i];
  }
  if (digits.size() != 12) return std::nullopt;
  std::array<uint8_t, 6> node{};
  for (size_t i = 0; i < node.size(); ++i) {
    const char* first = digits.data() + 2 * i;
    auto [end, error] = std::from_chars(first, first + 2, node[i], 16);
    if (error != std::errc() || end != first + 2) return std::nullopt;
  }
  return node;
}

std::array<uint8_t, 6> HostNodeAddress() {
  std::vector<std::filesystem::path> interfaces;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(kNetFolder, error)) {
    if (entry.path().filename() != "lo") interfaces.push_back(entry.path());
  }
  // Sorting by path makes the chosen interface the same on every run, whatever order the directory
  // lists them in.
  std::sort(interfaces.begin(), interfaces.end());
  for (const auto& path : interfaces) {
    std::ifstream in(path / "address");
    std::string text;
    if (!std::getline(in, text)) continue;
    std::optional<std::array<uint8_t, 6>> node = ParseNodeAddress(text);
    if (node && std::any_of(node->begin(), node->end(), [](uint8_t b) { return b != 0; })) {
      return *node;
    }
  }
  return {};
}

std::string UnixLoginName() {
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  // An entry that does not fit the 16384-byte buffer fails here too and gives an empty name.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
    return "";
  }
  return UpperAscii(found->pw_name);
}

StationSettings StationFromEnvironment(const EnvReader& env) {
  StationSettings settings;
  std::optional<std::string> login = env("PELK_LOGIN");
  const std::string unix_name = UnixLoginName();
  settings.login_name = login ? UpperAscii(*login) : unix_name;
  // Comparing the upper-cased PELK_LOGIN means a variable naming the Unix user itself, in any
  // case, needs no proof.
  settings.verify_login = settings.login_name != unix_name;
  std::optional<std::string> node_text = env("PELK_NODE");
  std::optional<std::array<uint8_t, 6>> node =
      node_text ? ParseNodeAddress(*node_text) : std::nullopt;
  settings.node = node ? *node : HostNodeAddress();
  settings.inherited_connection = ParseConnection(env(kConnectionVariable));
  return settings;
}

}  // namespace pelk::netware::emu
