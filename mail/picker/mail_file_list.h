#pragma once
// The mail-file picker's list: one entry per file found, the five sort
// keys with the diminishing-gap exchange sort, and the lines the picker
// shows for an entry in its long and short modes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/find.h"
#include "platform/dos/result.h"

namespace pelk::mail {

enum class SortKey { kDosOrder, kName, kExtension, kSize, kTime };

struct MailFileEntry {
  std::string name;       ///< the whole host name up to its last ".", never cut
  std::string extension;  ///< after the last ".", without it
  std::uint64_t size = 0;
  std::uint32_t date_time = 0;  ///< DOS packed date (high word) and time (low word)
  std::uint8_t attributes = 0;
  int order = 0;  ///< position in the order the directory search gave, from 1

  /// name + "." + extension (no point for an empty extension).
  std::string FileName() const;
  bool IsDirectory() const { return (attributes & dos::kAttrDirectory) != 0; }
};

/// An entry for a file the directory search found as the `order`-th.
MailFileEntry EntryFor(const dos::FindEntry& found, int order);

/// The files matching `pattern` (a DOS path with wildcards) that the picker
/// lists: read-only and archive files; directories, hidden and system files
/// are left out. A directory that cannot be read gives the entries read so
/// far (none).
std::vector<MailFileEntry> ReadMailFiles(std::string_view pattern);

/// True when `a` belongs after `b` by `key`: a larger order number, name
/// (then extension), extension (then name), size or packed date and time;
/// texts compared by character code.
bool ComesAfter(const MailFileEntry& a, const MailFileEntry& b, SortKey key);

/// Sorts ascending with the diminishing-gap exchange sort: the gap starts
/// at half the count; passes over the pairs (i, i + gap) exchange entries
/// out of order until a pass exchanges none, then the gap is halved, for as
/// long as it is at least 1 (a list of one entry, whose gap is 0, is
/// sorted as it is).
void SortMailFiles(std::vector<MailFileEntry>& entries, SortKey key);

/// The name as the picker shows it in 12 columns, in code page 437 (the
/// host name is UTF-8): FileName() when it fits,
/// else the name cut with a "~" before the point and the extension (at
/// most three of its characters), so a cut name never looks like another
/// whole one.
std::string ShownFileName(const MailFileEntry& entry);

/// The long mode's line (53 columns): a blank, the name padded to 12, the
/// size in 8 columns ("<DIR>" for a directory), four blanks, "Mmm dd,yyyy",
/// four blanks, the hour in two columns (above 12 less 12), ":", the
/// minutes, "a" or "p", two blanks, the attribute letters R H S A (or
/// blanks) and a blank.
std::string LongLine(const MailFileEntry& entry);
/// The short mode's cell (14 columns): a blank, the name padded to 12, a
/// blank.
std::string ShortCell(const MailFileEntry& entry);

}  // namespace pelk::mail
