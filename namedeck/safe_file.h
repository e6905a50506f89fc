#pragma once
// Writing a whole file back without ever leaving it half-written and without
// trusting what else stands in its folder: the new contents go into a
// temporary file made exclusively under a random name (never through a
// link), are forced to the disk, get the old file's mode, and are renamed
// over the name in one step, while that name is still the file made
// (dos::ReplacementFile).

#include <filesystem>
#include <string_view>

#include "platform/dos/result.h"

namespace pelk::namedeck {

/// Mode of a file that did not exist before: the address book holds
/// personal data and only its owner (and the owner's mailer) reads it.
inline constexpr unsigned kNewPrivateFileMode = 0600;

/// Replaces the host file `target` with `bytes`. A link at `target` is
/// replaced, never written through. The old file (when there was one)
/// keeps its mode; a new one gets `new_mode`. DOS codes on failure
/// (kPathNotFound, kAccessDenied, kDiskWrite); the old file is then whole.
dos::Status ReplaceFileContents(const std::filesystem::path& target, std::string_view bytes,
                                unsigned new_mode = kNewPrivateFileMode);

}  // namespace pelk::namedeck
