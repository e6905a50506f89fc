/*
 * Implements DOS directory search over host folders. FindAll splits a pattern into folder and
 * name, resolves the folder through the drive mapping and reads every entry. It filters each entry
 * by DOS wildcard and attribute mask, describes it with stat, and sorts the results by name
 * ignoring ASCII case. FindFirst runs the whole search at once into a SearchRec, and FindNext
 * hands the stored results out one by one, so the folder is not read again during a walk. Host
 * times are packed into DOS date and time words, clamped to 1980-2107.
 */
#include "platform/dos/find.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "platform/dos/path_names.h"
#include "platform/dos/paths.h"

namespace pelk::dos {
namespace fs = std::filesystem;
namespace {

// The years a 7-bit offset can hold: 2107 - 1980 = 127.
constexpr int kFirstDosYear = 1980;
constexpr int kLastDosYear = 2107;

// Matches '?' and literal characters, compared in ASCII upper case. On a mismatch after a '*', the
// last star takes one more name character and matching resumes just past it. For "A*B*C" against
// "axxbyy", the second star keeps growing until the name runs out with 'C' still unmatched, so the
// result is false.
bool MatchFrom(std::string_view pattern, std::string_view name) {
  // Iterative glob with one backtracking point: linear enough for names.
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || AsciiUpper(pattern[p]) == AsciiUpper(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Sets directory or else archive. Sets read-only when the caller found no write bit, and hidden
// for a dot name other than "." and "..". System and volume label are never set here.
std::uint8_t AttributesOf(std::string_view name, const struct stat& info, bool writable) {
  std::uint8_t attributes = 0;
  if (S_ISDIR(info.st_mode)) {
    attributes |= kAttrDirectory;
  } else {
    attributes |= kAttrArchive;
  }
  if (!writable) attributes |= kAttrReadOnly;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") attributes |= kAttrHidden;
  return attributes;
}

// Hidden, system and directory entries show only when asked for; read-only
// and archive never hide an entry.
bool Wanted(std::uint8_t attributes, std::uint8_t mask) {
  // With mask kAttrHidden, a hidden file (0x22) passes: 0x22 & 0x16 & ~0x02 = 0. A directory
  // (0x10) still fails without kAttrDirectory.
  constexpr std::uint8_t kSelective = kAttrHidden | kAttrSystem | kAttrDirectory;
  return (attributes & kSelective & ~mask) == 0;
}

std::optional<FindEntry> Describe(const fs::path& directory, std::string_view name) {
  struct stat info {};
  fs::path host = directory / name;
  // stat follows links. When that fails, as for a link whose target is gone, lstat describes the
  // link itself. An entry that neither call can read is dropped.
  if (::stat(host.c_str(), &info) != 0 && ::lstat(host.c_str(), &info) != 0) return std::nullopt;
  // Any write bit, for owner, group or others, keeps the entry from being read-only.
  bool writable = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  PackedDateTime stamp = PackLocalTime(info.st_mtime);
  FindEntry entry;
  entry.name = std::string(name);
  // Directories always report size 0.
  entry.size = S_ISDIR(info.st_mode) ? 0 : static_cast<std::uint64_t>(info.st_size);
  entry.date = stamp.date;
  entry.time = stamp.time;
  entry.attributes = AttributesOf(name, info, writable);
  return entry;
}

// A folder counts as a root when it is the host root or lexically equals a mapped drive's root;
// roots list no "." and "..".
bool IsDriveRoot(const fs::path& directory) {
  if (directory == directory.root_path()) return true;
  for (const auto& [letter, root] : Drives().map().drives()) {
    if (root == directory) return true;
  }
  return false;
}

// "MAIL\*.MSG" gives {"MAIL", "*.MSG"}, "C:*.MSG" gives {"C:", "*.MSG"}, "\*.MSG" gives {"\",
// "*.MSG"}, "C:\*.*" gives {"C:\", "*.*"}, and a bare "*.MSG" gives {".", "*.MSG"}.
std::pair<std::string_view, std::string_view> SplitDirectory(std::string_view pattern) {
  std::size_t cut = pattern.find_last_of("\\/");
  if (cut == std::string_view::npos && HasDriveLetter(pattern)) cut = 1;
  if (cut == std::string_view::npos) return {".", pattern};
  // Keep the separator for a root ("\*.MSG", "C:\*.*", "/x").
  bool root = cut == 0 || (cut == 2 && HasDriveLetter(pattern) && IsSeparator(pattern[2]));
  std::string_view directory = pattern.substr(0, root || cut == 1 ? cut + 1 : cut);
  return {directory, pattern.substr(cut + 1)};
}

}  // namespace

std::uint16_t PackDosDate(int year, int month, int day) {
  // Years before 1980 become 1 Jan 1980 and years after 2107 become 31 Dec 2107. Month and day are
  // packed as given, so they must be 1-12 and 1-31 to stay in their fields.
  if (year < kFirstDosYear) return static_cast<std::uint16_t>(1 << 5 | 1);
  if (year > kLastDosYear) return static_cast<std::uint16_t>((kLastDosYear - kFirstDosYear) << 9 | 12 << 5 | 31);
  return static_cast<std::uint16_t>((year - kFirstDosYear) << 9 | month << 5 | day);
}

std::uint16_t PackDosTime(int hour, int minute, int second) {
  // Seconds are stored in two-second steps, rounded down: 21 becomes 10 and 59 becomes 29.
  return static_cast<std::uint16_t>(hour << 11 | minute << 5 | second / 2);
}

PackedDateTime PackLocalTime(std::time_t when) {
  std::tm local{};
  // A time that cannot be turned into local time packs as 1 Jan 1980 at midnight.
  if (localtime_r(&when, &local) == nullptr) return {PackDosDate(kFirstDosYear, 1, 1), 0};
  int year = local.tm_year + 1900;
  if (year < kFirstDosYear) return {PackDosDate(kFirstDosYear, 1, 1), 0};
  // Later years get the last time DOS can hold, 23:59:58.
  if (year > kLastDosYear) return {PackDosDate(kLastDosYear, 12, 31), PackDosTime(23, 59, 58)};
  return {PackDosDate(year, local.tm_mon + 1, local.tm_mday), PackDosTime(local.tm_hour, local.tm_min, local.tm_sec)};
}

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  if (MatchFrom(pattern, name)) return true;
  // "NAME.*" also means NAME without an extension, as on DOS.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos) {
    return MatchFrom(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

Result<std::vector<FindEntry>> FindAll(std::string_view pattern, std::uint8_t attributes) {
  auto [directory_text, name_pattern] = SplitDirectory(pattern);
  Result<fs::path> directory = ResolvePath(directory_text);
  if (!directory.ok()) return directory.status();
  // closedir is the deleter, so every return path closes the folder.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory->c_str()), &::closedir);
  // Every opendir failure, whatever its cause, is reported as kPathNotFound.
  if (!dir) return Fail(kPathNotFound);
  if (name_pattern.empty()) name_pattern = "*.*";
  bool dots = !IsDriveRoot(NormalRoot(*directory));
  std::vector<FindEntry> found;
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string_view name = entry->d_name;
    if ((name == "." || name == "..") && !dots) continue;
    if (!MatchesWildcard(name_pattern, name)) continue;
    std::optional<FindEntry> described = Describe(*directory, name);
    // Entries that pass the wildcard are still dropped when they cannot be described or carry
    // attributes the mask does not ask for.
    if (described && Wanted(described->attributes, attributes)) found.push_back(std::move(*described));
  }
  // Comparing in ASCII upper case puts ".hidden.msg" before "A.MSG" and "b.msg" after it.
  std::sort(found.begin(), found.end(), [](const FindEntry& a, const FindEntry& b) {
    return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                        [](char x, char y) { return AsciiUpper(x) < AsciiUpper(y); });
  });
  return found;
}

Status FindFirst(std::string_view pattern, std::uint8_t attributes, SearchRec* search) {
  Result<std::vector<FindEntry>> found = FindAll(pattern, attributes);
  *search = SearchRec{};
  if (!found.ok()) return found.status();
  search->pending = std::move(*found);
  // A search that succeeds but finds nothing becomes kNoMoreFiles here.
  return FindNext(search);
}

Status FindNext(SearchRec* search) {
  if (search->next >= search->pending.size()) return Fail(kNoMoreFiles);
  // Copies the entry out, leaving `pending` intact; `next` only ever grows.
  search->entry = search->pending[search->next++];
  return Status::Ok();
}

}  // namespace pelk::dos
