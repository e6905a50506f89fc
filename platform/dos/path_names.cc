/*
 * Supplies the path layer's shared pieces: ASCII-only case folding, the drive-letter and DOS text
 * forms, and the walk that turns the tail of a DOS path into a host path. WalkComponents splits
 * the tail and asks MatchEntry, component by component, which directory entry each one means. It
 * then descends, never climbing above a floor it is given. HostPathText quotes a host path for a
 * shell-style command line.
 */
#include "platform/dos/path_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "platform/dos/paths.h"

namespace pelk::dos {
namespace fs = std::filesystem;
namespace {

std::vector<std::string_view> SplitComponents(std::string_view rest) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || IsSeparator(rest[i])) {
      if (i > start) parts.push_back(rest.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

bool IsDirectory(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Characters a POSIX shell takes literally anywhere in a word.
bool IsShellSafe(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("/._+,:@%=-").find(c) != std::string_view::npos;
}

}  // namespace

bool AsciiEqualsIgnoringCase(std::string_view a, std::string_view b) {
  // Only a to z are folded, so bytes outside ASCII must match exactly.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

bool HasDriveLetter(std::string_view dos_path) {
  if (dos_path.size() < 2 || dos_path[1] != ':') return false;
  char letter = AsciiUpper(dos_path[0]);
  return letter >= 'A' && letter <= 'Z';
}

fs::path NormalRoot(const fs::path& path) {
  fs::path normal = path.lexically_normal();
  // lexically_normal keeps a trailing separator as an empty filename, so /a/b/ becomes /a/b here,
  // while / stays /.
  if (!normal.has_filename() && normal != normal.root_path()) normal = normal.parent_path();
  return normal;
}

std::string DosPathText(char letter, const fs::path& relative) {
  std::string text{letter, ':', '\\'};
  bool first = true;
  for (const fs::path& part : relative) {
    if (part.empty() || part == ".") continue;
    if (!first) text += '\\';
    text += part.string();
    first = false;
  }
  return text;
}

Result<std::optional<std::string>> MatchEntry(const fs::path& directory, std::string_view name) {
  struct stat info {};
  // lstat, so an exact name that is a dangling link still counts as existing.
  if (::lstat((directory / name).c_str(), &info) == 0) return std::optional<std::string>(std::string(name));
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()), &::closedir);
  if (!dir) {
    // A missing directory, or a file standing where a directory should be, is an error. Any other
    // failure to open it just means no case-insensitive match can be looked for.
    if (errno == ENOENT || errno == ENOTDIR) return Fail(kPathNotFound);
    return std::optional<std::string>();  // unreadable: only the exact name could have matched
  }
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string_view candidate = entry->d_name;
    if (!AsciiEqualsIgnoringCase(candidate, name)) continue;
    // Keeps the lowest case variant in byte order, so MAIL beats mail whatever order readdir
    // returns them in.
    if (!best || candidate < *best) best = std::string(candidate);
  }
  return best;
}

Result<fs::path> WalkComponents(const fs::path& base, const fs::path& floor, std::string_view rest) {
  fs::path current = NormalRoot(base);
  fs::path lowest = NormalRoot(floor);
  std::vector<std::string_view> parts = SplitComponents(rest);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    if (part == ".") continue;
    if (part == "..") {
      // .. stops at the floor and at the file system root, both compared in normalized form.
      if (current == lowest || current == current.root_path()) return Fail(kPathNotFound);
      current = current.parent_path();
      continue;
    }
    Result<std::optional<std::string>> match = MatchEntry(current, part);
    if (!match.ok()) return match.status();
    bool last = i + 1 == parts.size();
    // The last component need not exist or be a directory. When nothing matches, it keeps its
    // typed spelling.
    if (last) return current / (match->has_value() ? **match : std::string(part));
    if (!match->has_value() || !IsDirectory(current / **match)) return Fail(kPathNotFound);
    current /= **match;
  }
  return current;
}

std::string HostPathText(const fs::path& path) {
  std::string text = path.string();
  // An empty path is quoted too and becomes ''.
  if (!text.empty() && std::all_of(text.begin(), text.end(), IsShellSafe)) return text;
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\"'\"'";  // leave the quote, a quoted quote, quote again
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace pelk::dos
