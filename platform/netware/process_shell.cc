#include "platform/netware/process_shell.h"

#include <cstdlib>
#include <string>

#include "platform/dos/paths.h"
#include "platform/dos/runtime_error.h"
#include "platform/netware/emulated_shell.h"

namespace pelk::netware::emu {
namespace {

constexpr char kSystemFolder[] = "SYSTEM";
// EX_TEMPFAIL: the lock may be free again later.
constexpr int kStuckExitCode = 75;

std::unique_ptr<Shell>& Slot() {
  static std::unique_ptr<Shell> shell;
  return shell;
}

}  // namespace

EnvReader ProcessEnvReader() {
  return [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  };
}

std::optional<std::filesystem::path> FindServerFolder(const EnvReader& env) {
  std::string dos_path;
  if (std::optional<std::string> server = env("PELK_SERVER"); server && !server->empty()) {
    dos_path = *server;
  } else {
    std::string root = env("PELKROOT").value_or("");
    if (!root.empty() && (root.back() == '\\' || root.back() == '/')) root.pop_back();
    if (root.empty()) root = "Z:";
    // "/" separates in DOS paths too, and keeps a host-path root a host path.
    dos_path = root + "/" + kSystemFolder;
  }
  dos::Result<std::filesystem::path> host = dos::ResolvePath(dos_path);
  if (!host) return std::nullopt;
  return *host;
}

Shell& ProcessShell() {
  std::unique_ptr<Shell>& shell = Slot();
  if (!shell) {
    EnvReader env = ProcessEnvReader();
    StationSettings station = StationFromEnvironment(env);
    station.export_connection = true;
    // As the real shell did on a network error it could not get past: the
    // program ends, and the terminal is put back before the line is shown.
    station.on_stuck = [](const std::string& line) { dos::EndWithLine(kStuckExitCode, line); };
    // An unresolvable folder gives a shell whose server is down: every call
    // answers as a station without a network would.
    shell = std::make_unique<EmulatedShell>(FindServerFolder(env).value_or(std::filesystem::path()),
                                            std::move(station));
  }
  return *shell;
}

void SetProcessShell(std::unique_ptr<Shell> shell) { Slot() = std::move(shell); }

}  // namespace pelk::netware::emu
