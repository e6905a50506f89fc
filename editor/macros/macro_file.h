#pragma once
// Macro files on disk. Reading takes a bounded number of bytes of a plain
// file (a pipe or a device would block or never end); writing puts the
// bytes into a new temporary file beside the target and renames it over the
// target, so a full disk or a failed write leaves the old file as it was.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pelk::editor {

enum class MacroFileResult { kOk, kNotFound, kOpenFailed, kReadFailed, kWriteFailed };

/// Reads at most `limit` bytes of the regular file `path`.
MacroFileResult ReadMacroFile(const std::string& path, size_t limit, std::vector<uint8_t>* out);

/// True when something (of any kind) has that name.
bool MacroFileExists(const std::string& path);

/// Makes `bytes` the whole content of `path`. An existing target must be a
/// regular file of this user (not a link, a pipe or a folder); it keeps its
/// permissions. kOpenFailed when the name cannot be used, kWriteFailed when
/// writing or renaming failed (the old file is untouched).
MacroFileResult WriteMacroFile(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace pelk::editor
