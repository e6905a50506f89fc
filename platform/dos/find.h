#pragma once
// Directory search (FindFirst/FindNext): names, sizes, packed DOS date and
// time, and the DOS attribute byte.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/result.h"

namespace pelk::dos {

// The DOS attribute byte.
inline constexpr std::uint8_t kAttrReadOnly = 0x01;
inline constexpr std::uint8_t kAttrHidden = 0x02;
inline constexpr std::uint8_t kAttrSystem = 0x04;
inline constexpr std::uint8_t kAttrVolumeLabel = 0x08;
inline constexpr std::uint8_t kAttrDirectory = 0x10;
inline constexpr std::uint8_t kAttrArchive = 0x20;
/// Every kind of entry except the volume label.
inline constexpr std::uint8_t kAttrAnyFile = 0x37;

/// (year - 1980) << 9 | month << 5 | day; years outside 1980-2107 are
/// clamped to the range.
std::uint16_t PackDosDate(int year, int month, int day);
/// hour << 11 | minute << 5 | second / 2.
std::uint16_t PackDosTime(int hour, int minute, int second);
/// Packs a host time as local date and time: {date, time}.
struct PackedDateTime {
  std::uint16_t date = 0;
  std::uint16_t time = 0;
};
PackedDateTime PackLocalTime(std::time_t when);

struct FindEntry {
  std::string name;  // the host name, long names kept
  std::uint64_t size = 0;
  std::uint16_t date = 0;  // packed DOS date of the last change
  std::uint16_t time = 0;  // packed DOS time of the last change
  std::uint8_t attributes = 0;
};

/// True when `name` matches a DOS wildcard pattern: `?` any one character,
/// `*` any run, ASCII case ignored; "*.*" matches every name and "NAME.*"
/// also a name without an extension.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

/// A search in progress; FindFirst fills it, FindNext steps it.
struct SearchRec {
  FindEntry entry;  // the entry found last
  std::vector<FindEntry> pending;
  std::size_t next = 0;
};

/// Searches for `pattern` (a DOS path whose last component may hold `*`
/// and `?`). Read-only and archive files always match; hidden, system and
/// directory entries only when `attributes` asks for them. Directories
/// other than a drive's root also hold "." and "..". Entries come in name
/// order, ignoring case. kNoMoreFiles when nothing matches, kPathNotFound
/// when the directory does not exist, kInvalidDrive for an unmapped drive.
Status FindFirst(std::string_view pattern, std::uint8_t attributes, SearchRec* search);
/// The next entry; kNoMoreFiles after the last.
Status FindNext(SearchRec* search);
/// Every match at once (an empty list when nothing matches).
Result<std::vector<FindEntry>> FindAll(std::string_view pattern, std::uint8_t attributes);

}  // namespace pelk::dos
