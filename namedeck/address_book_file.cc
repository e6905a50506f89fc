/*
 * Reads and writes the address book file's lines. Load reads the version line and calls the
 * conversion hooks before replacing the book from an older layout. It also records how the first
 * line ended, so Save can keep that. Parsing cuts fixed 1-based column ranges out of each pair of
 * lines into one entry. Save writes version 3 only: the version line, then a padded record line
 * and a mailbox line per entry, with those beyond the capacity last. ReadForAddressing parses the
 * same pairs as version 3 regardless of the first line.
 */
#include "namedeck/address_book_file.h"

#include "namedeck/ascii_text.h"

#include "namedeck/safe_file.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "platform/dos/text_file.h"

namespace pelk::namedeck {
namespace {

// Where the fields of a record line lie (first column 1). Version 1 keeps
// the mailbox on the first line and the rest on the second.
struct Columns {
  // Columns are 1-based; only the name's width varies by layout, and the other fields use the same
  // width constants in both.
  std::size_t name, name_width, nickname, comments, address, phone;
};
// Version 3 starts each field after the name 10 columns later than version 2, because the name is
// 30 wide instead of 20; for example, the phone moves from 213 to 223.
constexpr Columns kVersion3Columns{1, 30, 31, 41, 91, 223};
constexpr Columns kVersion2Columns{1, 20, 21, 31, 81, 213};
constexpr std::size_t kVersion1Mailbox = 81;
constexpr std::size_t kVersion1MailboxWidth = 50;

// Columns `column`..`column + width - 1` of a line, or what of them is there.
std::string_view Field(std::string_view line, std::size_t column, std::size_t width) {
  // A line that ends before the start column gives an empty field; a field the line only partly
  // reaches is kept as far as it goes.
  if (column > line.size()) return {};
  return TrimSpaces(line.substr(column - 1, width));
}

std::string_view Short(std::string_view line) { return line.substr(0, dos::kShortLineLimit); }

// The first bytes of a file, enough to see how its first line ends.
std::string Head(std::string_view path) {
  // An unreadable file or a failed read gives an empty head, which LineEndsOf takes as CR LF, as
  // it does a first line longer than 4096 bytes.
  constexpr std::size_t kHeadBytes = 4096;
  auto file = dos::OpenFile(path, dos::OpenMode::kRead);
  if (!file) return {};
  std::string head(kHeadBytes, '\0');
  auto read = file->Read(head.data(), head.size());
  head.resize(read ? *read : 0);
  return head;
}

void ParseRecord(const Columns& c, std::string_view record, AddressEntry& e) {
  e.real_name = Field(record, c.name, c.name_width);
  e.nickname = Field(record, c.nickname, kNicknameWidth);
  e.comments = Field(record, c.comments, kCommentsWidth);
  for (int i = 0; i < kAddressLines; ++i) {
    e.address[i] = Field(record, c.address + i * kAddressWidth, kAddressWidth);
  }
  e.phone = Field(record, c.phone, kPhoneWidth);
}

AddressEntry ParseVersion1(std::string_view first, std::string_view second) {
  AddressEntry e;
  e.real_name = Field(first, 1, 20);
  e.nickname = Field(first, 21, kNicknameWidth);
  e.comments = Field(first, 31, kCommentsWidth);
  e.mailbox = Field(first, kVersion1Mailbox, kVersion1MailboxWidth);
  for (int i = 0; i < kAddressLines; ++i) {
    e.address[i] = Field(second, 1 + i * kAddressWidth, kAddressWidth);
  }
  e.phone = Field(second, 1 + kAddressLines * kAddressWidth, kPhoneWidth);
  return e;
}

std::string Padded(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::vector<AddressEntry> ParsePairs(Layout layout, const std::vector<std::string>& lines,
                                     std::size_t start) {
  std::vector<AddressEntry> entries;
  std::size_t i = start;
  do {
    // A missing line of a pair reads as empty, and the do-while parses one pair even when start is
    // already at the end: a file of "v3" alone yields one empty entry.
    std::string_view first = i < lines.size() ? Short(lines[i]) : std::string_view();
    std::string_view second = i + 1 < lines.size() ? Short(lines[i + 1]) : std::string_view();
    entries.push_back(ParseEntryPair(layout, first, second));
    i += 2;
  } while (i < lines.size());
  return entries;
}

}  // namespace

Layout LayoutOf(std::string_view first_line) {
  // Exact, case-sensitive comparison: "V3" or "v3 " falls to version 1, and that line is then
  // parsed as data.
  if (first_line == "v3") return Layout::kVersion3;
  if (first_line == "v2") return Layout::kVersion2;
  return Layout::kVersion1;
}

AddressEntry ParseEntryPair(Layout layout, std::string_view first, std::string_view second) {
  if (layout == Layout::kVersion1) return ParseVersion1(first, second);
  AddressEntry e;
  ParseRecord(layout == Layout::kVersion3 ? kVersion3Columns : kVersion2Columns, first, e);
  // The second line of a version 2 or 3 pair is the mailbox alone, trimmed but not cut to a field
  // width.
  e.mailbox = TrimSpaces(second);
  return e;
}

std::string RecordLine(const AddressEntry& e) {
  std::string line = Padded(e.real_name.view(), kRealNameWidth) +
                     Padded(e.nickname.view(), kNicknameWidth) +
                     Padded(e.comments.view(), kCommentsWidth);
  for (const auto& address : e.address) line += Padded(address.view(), kAddressWidth);
  return line + Padded(e.phone.view(), kPhoneWidth);
}

std::vector<AddressEntry> ParseBookLines(const std::vector<std::string>& lines) {
  const Layout layout = LayoutOf(lines.empty() ? std::string_view() : Short(lines[0]));
  return ParsePairs(layout, lines, layout == Layout::kVersion1 ? 0 : 1);
}

std::vector<std::string> BookFileLines(const AddressBook& book) {
  std::vector<std::string> lines{"v3"};
  auto add = [&lines](const AddressEntry& e) {
    lines.push_back(RecordLine(e));
    lines.push_back(e.mailbox.str());
  };
  for (int n = 1; n <= book.count(); ++n) add(book.entry(n));
  for (const AddressEntry& e : book.beyond_capacity()) add(e);
  return lines;
}

dos::Result<LoadOutcome> Load(AddressBook& book, std::string_view path,
                              const ConversionHooks& hooks) {
  // A missing file returns found false before any prompt, leaving the book and its sample entry
  // untouched.
  if (!dos::Exists(path)) return LoadOutcome{};
  auto lines = dos::ReadAllLines(path);
  if (!lines) return lines.status();
  LoadOutcome outcome;
  outcome.found = true;
  outcome.layout = LayoutOf(lines->empty() ? std::string_view() : Short((*lines)[0]));
  outcome.line_ends = LineEndsOf(Head(path));
  if (outcome.layout != Layout::kVersion3) {
    // With no prompt hook, conversion goes ahead. A prompt that answers false returns before
    // Replace, so the book stays unchanged and converting is never called.
    if (hooks.prompt && !hooks.prompt()) {
      outcome.declined = true;
      return outcome;
    }
    if (hooks.converting) hooks.converting();
  }
  book.Replace(ParseBookLines(*lines));
  outcome.beyond_capacity = static_cast<int>(book.beyond_capacity().size());
  return outcome;
}

LineEnds LineEndsOf(std::string_view head) {
  const std::size_t lf = head.find('\n');
  // "v3\n" gives LF and "v3\r\n" gives CR LF; an LF as the very first byte counts as LF, and no LF
  // at all counts as CR LF.
  if (lf == std::string_view::npos || (lf > 0 && head[lf - 1] == '\r')) return LineEnds::kCrLf;
  return LineEnds::kLf;
}

std::string BookFileBytes(const AddressBook& book, LineEnds line_ends) {
  const std::string_view end = line_ends == LineEnds::kLf ? "\n" : "\r\n";
  std::string bytes;
  for (const std::string& line : BookFileLines(book)) {
    bytes += line;
    bytes += end;
  }
  return bytes;
}

dos::Status Save(const AddressBook& book, std::string_view path, LineEnds line_ends) {
  auto host = dos::ResolvePath(path);
  if (!host) return host.status();
  return ReplaceFileContents(*host, BookFileBytes(book, line_ends));
}

dos::Result<std::vector<AddressEntry>> ReadForAddressing(std::string_view path) {
  auto lines = dos::ReadAllLines(path);
  if (!lines) return lines.status();
  return ParsePairs(Layout::kVersion3, *lines, 1);
}

}  // namespace pelk::namedeck
