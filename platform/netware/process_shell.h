#pragma once
// The shell of this process: an emulated shell on the volume's server
// folder, made on first use from the environment.

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/netware/shell.h"
#include "platform/netware/station.h"

namespace pelk::netware::emu {

/// The host path of the server folder: PELK_SERVER (a DOS or host path of
/// the folder itself), else the SYSTEM folder of the mail root (PELKROOT,
/// less one trailing backslash), else Z:\SYSTEM. nullopt when the path
/// cannot be resolved (an unmapped drive, a missing parent folder).
std::optional<std::filesystem::path> FindServerFolder(const EnvReader& env);

/// The process's shell; made on first use from the process environment.
/// Taking a connection exports PELK_CONNECTION, so programs this one starts
/// are the same station.
Shell& ProcessShell();
/// Replaces the process's shell (tests, or a program that needs another);
/// nullptr makes the next ProcessShell() build a new one from the
/// environment, which also gives back the old one's connection and opens.
void SetProcessShell(std::unique_ptr<Shell> shell);

/// The process environment as an EnvReader.
EnvReader ProcessEnvReader();

}  // namespace pelk::netware::emu
