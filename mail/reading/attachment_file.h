#pragma once
// Writing a decoded attachment into a file of the user's choosing: the
// file is made so that nothing another user left at the name (a link, a
// pipe, a device) is followed or written through.

#include <filesystem>
#include <string_view>

namespace pelk::mail {

/// Whether anything (a file, a folder, a dangling link) stands at `path`.
bool SomethingAt(const std::filesystem::path& path);

/// Writes part `number` (as mime::DecodeMessage numbers them) of the
/// message `raw` to `path`. Without `replace` the file is created new and
/// exclusively, readable by its owner only (0600), and EEXIST comes back
/// when anything stands at the name; with `replace` it may also be an
/// existing regular file, reached without following a link, which is then
/// emptied first. A file this call created is removed again when the part
/// could not be written whole. Returns 0, mime::kNoSuchAttachment, or an
/// errno (ELOOP for a link at the name; EINVAL, or ENXIO for a pipe
/// nobody reads, for something that is not a regular file).
int SaveAttachment(std::string_view raw, int number, const std::filesystem::path& path,
                   bool replace);

}  // namespace pelk::mail
