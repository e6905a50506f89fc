#pragma once
// namedeck.dat, the address book file. The current layout (version 3, first
// line "v3") is written; the two older layouts are still read:
//   v3: "v3", then per entry a 242-column record line and the mailbox line;
//   v2: "v2", then the same pairs with a real name only 20 columns wide;
//   v1: no version line; the mailbox in columns 81-130 of the first line,
//       the address lines and the phone on the second.
// The mailer reads the same file for nicknames, relying on the v3 columns.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "namedeck/address_book.h"
#include "platform/dos/result.h"

namespace pelk::namedeck {

enum class Layout { kVersion1, kVersion2, kVersion3 };

/// The layout a file's first line announces: exactly "v3" or "v2", else
/// version 1 (the line is then the first data line).
Layout LayoutOf(std::string_view first_line);

/// Cuts one entry out of its two lines in `layout`; every field is trimmed
/// of blanks at both ends and cut to its width.
AddressEntry ParseEntryPair(Layout layout, std::string_view first, std::string_view second);

/// The version 3 record line: every field padded to its width, 242
/// characters in all.
std::string RecordLine(const AddressEntry& entry);

/// The entries of a whole file's lines (first line included). At least one
/// pair is read, even when the lines end right after the version line; a
/// missing line of a pair reads as empty.
std::vector<AddressEntry> ParseBookLines(const std::vector<std::string>& lines);

/// The file's lines for a book: "v3", then every entry (those beyond the
/// capacity last) as record line and mailbox line.
std::vector<std::string> BookFileLines(const AddressBook& book);

/// How the lines of a book file end. A new book is a DOS text file; a book
/// that was written with LF alone (by hand, on Linux) keeps that.
enum class LineEnds { kCrLf, kLf };

/// The line ends of a file that begins with `head`: LF alone when its first
/// line ends in a LF without a CR before it, else CR LF.
LineEnds LineEndsOf(std::string_view head);

/// What the program shows while an older file is read: the conversion
/// prompt, which answers whether to go on (Enter) or leave the file alone
/// (Esc), and then the converting message.
struct ConversionHooks {
  std::function<bool()> prompt;
  std::function<void()> converting;
};

struct LoadOutcome {
  bool found = false;           ///< false: no file, the book is unchanged
  bool declined = false;        ///< the conversion prompt said no; book unchanged
  Layout layout = Layout::kVersion3;
  LineEnds line_ends = LineEnds::kCrLf;
  int beyond_capacity = 0;      ///< pairs past the hundredth, kept for Save
};

/// Fills the book from the file at `path`, converting an older layout
/// (hooks first). A missing file leaves the book as it is. Read errors are
/// returned; what was read before them is not applied.
dos::Result<LoadOutcome> Load(AddressBook& book, std::string_view path,
                              const ConversionHooks& hooks = {});

/// The bytes Save writes for a book.
std::string BookFileBytes(const AddressBook& book, LineEnds line_ends = LineEnds::kCrLf);

/// Writes the book as version 3. The file is replaced in one step once the
/// new one is complete on disk (safe_file.h), so a failed save (reported)
/// leaves the old file whole.
dos::Status Save(const AddressBook& book, std::string_view path,
                 LineEnds line_ends = LineEnds::kCrLf);

/// The entries as the mailer reads them for addressing: the first line
/// skipped, then version 3 pairs to the end of the file. kFileNotFound when
/// there is no address book.
dos::Result<std::vector<AddressEntry>> ReadForAddressing(std::string_view path);

}  // namespace pelk::namedeck
