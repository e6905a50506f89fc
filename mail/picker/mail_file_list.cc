/*
 * Builds the mail-file picker's entries from a DOS directory search and turns them into display
 * text. ReadMailFiles filters the files found and numbers them through EntryFor. SortMailFiles
 * orders entries in place by one key through ComesAfter. LongLine and ShortCell format an entry
 * for the two modes, both going through ShownFileName and the packed date and time decoders here.
 */
#include "mail/picker/mail_file_list.h"

#include <cstdio>
#include <utility>

#include "platform/netware/text_codec.h"

namespace pelk::mail {

namespace {

// Columns the name takes in both modes; a longer shown name is cut to exactly this width.
constexpr std::size_t kNameColumns = 12;
// Characters of the extension kept when the name has to be cut.
constexpr std::size_t kShownExtension = 3;
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// The attribute letters in their columns, with the bit each shows.
constexpr std::pair<std::uint8_t, char> kAttributeLetters[] = {
    {dos::kAttrReadOnly, 'R'}, {dos::kAttrHidden, 'H'}, {dos::kAttrSystem, 'S'}, {dos::kAttrArchive, 'A'}};

std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string DateText(std::uint16_t date) {
  const int month = (date >> 5) & 0x0F;
  char text[16];
  std::snprintf(text, sizeof text, "%s %02d,%04d", kMonths[month >= 1 && month <= 12 ? month - 1 : 0],
                date & 0x1F, (date >> 9) + 1980);
  return text;
}

// Packed time: hour in bits 11-15, minutes in 5-10, and seconds are not shown. Hour 13 gives " 1"
// with p, 12 stays 12 with p, and 0 stays " 0" with a.
std::string TimeText(std::uint16_t time) {
  const int hour = time >> 11;
  char text[16];
  std::snprintf(text, sizeof text, "%2d:%02d%c", hour > 12 ? hour - 12 : hour, (time >> 5) & 0x3F,
                hour >= 12 ? 'p' : 'a');
  return text;
}

}  // namespace

std::string MailFileEntry::FileName() const {
  return extension.empty() ? name : name + "." + extension;
}

MailFileEntry EntryFor(const dos::FindEntry& found, int order) {
  MailFileEntry entry;
  const std::size_t dot = found.name.rfind('.');
  // Splits at the last dot only, so "a.b.c" gives name "a.b" and extension "c"; a name without a
  // dot gets an empty extension.
  entry.name = dot == std::string::npos ? found.name : found.name.substr(0, dot);
  entry.extension = dot == std::string::npos ? "" : found.name.substr(dot + 1);
  entry.size = found.size;
  // The date sits in the high word, so one unsigned compare orders by date and then by time, which
  // the kTime key relies on.
  entry.date_time = static_cast<std::uint32_t>(found.date) << 16 | found.time;
  entry.attributes = found.attributes;
  entry.order = order;
  return entry;
}

std::vector<MailFileEntry> ReadMailFiles(std::string_view pattern) {
  std::vector<MailFileEntry> entries;
  auto found = dos::FindAll(pattern, dos::kAttrReadOnly | dos::kAttrArchive);
  if (!found) return entries;
  for (const dos::FindEntry& file : *found) {
    constexpr std::uint8_t kNotListed = dos::kAttrDirectory | dos::kAttrHidden | dos::kAttrSystem;
    // Directories, hidden and system files are dropped even when the search returns them. Order
    // counts only the kept files, starting at 1.
    if ((file.attributes & kNotListed) != 0) continue;
    entries.push_back(EntryFor(file, static_cast<int>(entries.size()) + 1));
  }
  return entries;
}

bool ComesAfter(const MailFileEntry& a, const MailFileEntry& b, SortKey key) {
  switch (key) {
    case SortKey::kDosOrder: return a.order > b.order;
    case SortKey::kName: return a.name != b.name ? a.name > b.name : a.extension > b.extension;
    case SortKey::kExtension: return a.extension != b.extension ? a.extension > b.extension : a.name > b.name;
    case SortKey::kSize: return a.size > b.size;
    case SortKey::kTime: return a.date_time > b.date_time;
  }
  return false;
}

void SortMailFiles(std::vector<MailFileEntry>& entries, SortKey key) {
  // The gap halves by integer division: 5 entries run gap 2 and then 1, and 0 or 1 entries never
  // enter the loop. Each gap repeats passes until one exchanges nothing, so the final gap-1 passes
  // leave the whole list sorted.
  for (std::size_t gap = entries.size() / 2; gap >= 1; gap /= 2) {
    bool exchanged = true;
    while (exchanged) {
      exchanged = false;
      for (std::size_t i = 0; i + gap < entries.size(); ++i) {
        // Only a strict "after" exchanges, so two entries with equal keys are not swapped with
        // each other.
        if (!ComesAfter(entries[i], entries[i + gap], key)) continue;
        std::swap(entries[i], entries[i + gap]);
        exchanged = true;
      }
    }
  }
}

// Host names are UTF-8; the box shows code page 437, one column a character.
std::string ShownFileName(const MailFileEntry& entry) {
  const std::string name = netware::emu::Utf8ToCp437(entry.name);
  const std::string whole_extension = netware::emu::Utf8ToCp437(entry.extension);
  const std::string whole = whole_extension.empty() ? name : name + "." + whole_extension;
  // Measured in code page 437 bytes, one per character, so a UTF-8 name is counted by characters,
  // not by its UTF-8 bytes.
  if (whole.size() <= kNameColumns) return whole;
  const std::string extension = whole_extension.substr(0, kShownExtension);
  const std::size_t tail = extension.empty() ? 0 : extension.size() + 1;
  // For "archive2023.MSG" (15 columns), the extension "MSG" needs 4 columns with its point. That
  // keeps 12 - 4 - 1 = 7 name characters plus "~", which makes 12 in all. With no extension, 11
  // characters and "~" are kept.
  std::string shown = name.substr(0, kNameColumns - tail - 1) + "~";
  return extension.empty() ? shown : shown + "." + extension;
}

std::string LongLine(const MailFileEntry& entry) {
  char size[32];
  if (entry.IsDirectory()) {
    std::snprintf(size, sizeof size, "%8s", "<DIR>");
  } else {
    std::snprintf(size, sizeof size, "%8llu", static_cast<unsigned long long>(entry.size));
  }
  std::string attributes;
  // One column per attribute in R H S A order, with a blank where the bit is clear.
  for (const auto& [bit, letter] : kAttributeLetters) attributes += (entry.attributes & bit) ? letter : ' ';
  // 1 + 12 + 8 + 4 + 11 + 4 + 6 + 2 + 4 + 1 = 53 columns, as long as the size fits 8 digits and
  // the name fits its 12.
  return " " + Padded(ShownFileName(entry), kNameColumns) + size + "    " +
         DateText(static_cast<std::uint16_t>(entry.date_time >> 16)) + "    " +
         TimeText(static_cast<std::uint16_t>(entry.date_time & 0xFFFF)) + "  " + attributes + " ";
}

std::string ShortCell(const MailFileEntry& entry) {
  return " " + Padded(ShownFileName(entry), kNameColumns) + " ";
}

}  // namespace pelk::mail
