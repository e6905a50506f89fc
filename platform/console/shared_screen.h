#pragma once
// Shared video memory. On a PC a child program sees the screen its parent
// left; here the parent writes its cell buffer to a file named in the
// environment before the child starts, and a child console starts from it,
// so a program started over another draws only its own window.

#include <optional>
#include <string>

#include "platform/console/screen.h"

namespace pelk::console {

/// The environment variable that names the parent's screen file.
inline constexpr char kSharedScreenVariable[] = "PELK_SCREEN";

/// Writes every cell (byte, attribute, whether it was written), the size and
/// the cursor to `path`. False when the file cannot be written.
[[nodiscard]] bool ExportScreen(const Screen& screen, const std::string& path);

/// Reads a file written by ExportScreen; nullopt when it is missing, cut
/// short or not such a file.
std::optional<Screen> ImportScreen(const std::string& path);

/// Starts `to` from `from`: the cells the parent wrote (within both sizes)
/// and the cursor. Cells the parent never wrote stay unwritten.
void AdoptScreen(const Screen& from, Screen* to);

}  // namespace pelk::console
