#pragma once
// Helpers of the path layer shared by its files: ASCII case folding, DOS
// path syntax and the case-insensitive walk down the host tree.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/result.h"

namespace pelk::dos {

constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool AsciiEqualsIgnoringCase(std::string_view a, std::string_view b);
constexpr bool IsSeparator(char c) { return c == '\\' || c == '/'; }
/// "X:..." with a letter X.
bool HasDriveLetter(std::string_view dos_path);
/// Lexically normal, without a trailing separator (except "/").
std::filesystem::path NormalRoot(const std::filesystem::path& path);
/// "X:\A\B" for a drive letter and a path below its root.
std::string DosPathText(char letter, const std::filesystem::path& relative);

/// The entry of `directory` that `name` means: the exact name when it
/// exists, else the first entry equal ignoring ASCII case, in byte order.
/// nullopt when none exists; kPathNotFound when `directory` cannot be read
/// because it does not exist.
Result<std::optional<std::string>> MatchEntry(const std::filesystem::path& directory,
                                              std::string_view name);

/// Walks `rest` (components separated by `\` or `/`) down from `base`, never
/// above `floor`. See ResolvePath for the rules.
Result<std::filesystem::path> WalkComponents(const std::filesystem::path& base,
                                             const std::filesystem::path& floor,
                                             std::string_view rest);

}  // namespace pelk::dos
