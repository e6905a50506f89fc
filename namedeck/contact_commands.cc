/*
 * Runs `--import` and `--export` against the book path that BookPathFor picks from the options,
 * environment and mail identifier. Import reads the whole file, picks a reader by its content,
 * opens the book through a BookSession and refuses a book the session reports as in use or
 * read-only. It then appends the contacts and saves through SaveIfChanged. Export refuses a target
 * that is the book file, needs an existing book and writes every entry as vCard text through
 * ReplaceFileContents. Each command returns 0 or 1.
 */
#include "namedeck/contact_commands.h"

#include <fstream>
#include <sstream>

#include "namedeck/book_session.h"
#include "namedeck/contact_exchange.h"
#include "namedeck/safe_file.h"
#include "platform/dos/files.h"

namespace pelk::namedeck {

namespace {

// The book as the user knows it on this machine: its host path.
std::string Shown(const std::string& dos_path) {
  // When the path cannot be resolved, the DOS path is shown as given.
  auto host = dos::ResolvePath(dos_path);
  return host ? host->string() : dos_path;
}

// True when `file` is the book itself, by any name, hard link or symbolic
// link: an export there would put vCard text in the book's place.
bool IsTheBook(const std::string& file, const std::string& book_dos_path) {
  // A book path that does not resolve counts as not the book, so the export goes ahead.
  auto host = dos::ResolvePath(book_dos_path);
  return host && dos::SameHostFile(file, *host);
}

// Plural(1, "entry", "entries") gives "1 entry"; 0 and 3 give "0 entries" and "3 entries".
std::string Plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

bool ReadWhole(const std::string& path, std::string& text) {
  // Binary mode keeps CR LF for TextLines to strip. False when the file cannot be opened or
  // reading went bad; an empty file gives true and empty text, which DetectContactFormat calls
  // kUnknown.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  text = bytes.str();
  return !in.bad();
}

std::vector<Contact> ReadContacts(ContactFormat format, std::string_view text) {
  switch (format) {
    case ContactFormat::kVCard: return ReadVCards(text);
    case ContactFormat::kAbook: return ReadAbook(text);
    case ContactFormat::kAlias: return ReadAliases(text);
    case ContactFormat::kUnknown: break;
  }
  return {};
}

// Opens the book for a command; false (with the reason told) when it
// cannot be used.
bool OpenBook(BookSession& session, AddressBook& book, LoadOutcome& outcome, std::ostream& err) {
  auto loaded = session.Open(book);
  if (!loaded) {
    err << "namedeck: cannot read the book " << Shown(session.path()) << ": "
        << dos::ErrorText(loaded.error()) << "\n";
    return false;
  }
  outcome = *loaded;
  return true;
}

bool Saved(BookSession& session, const AddressBook& book, std::ostream& out, std::ostream& err) {
  const SaveOutcome saved = session.SaveIfChanged(book);
  // The backup notice comes before the result is checked, so it is printed even when the save then
  // fails.
  if (saved.backup_made) {
    out << "namedeck: the book was in an older layout; the old file is kept as "
        << Shown(BackupPath(session.path())) << "\n";
  }
  // Told as nothing imported, and the command returns 1.
  if (saved.result == SaveResult::kChangedOnDisk) {
    err << "namedeck: the book changed on disk meanwhile; nothing was imported\n";
    return false;
  }
  if (saved.result == SaveResult::kFailed) {
    err << "namedeck: cannot save the book " << Shown(session.path()) << ": "
        << dos::ErrorText(saved.error) << "\n";
    return false;
  }
  return true;
}

// E.g. read 5, taken 3, duplicates 2: "namedeck: 3 of 5 contacts imported into BOOK; 2 duplicates
// skipped". The noun follows `read`, not `taken`.
void Report(const ImportReport& r, const std::string& book, std::ostream& out) {
  out << "namedeck: " << r.taken << " of " << Plural(r.read, "contact", "contacts")
      << " imported into " << book;
  if (r.duplicates > 0) out << "; " << Plural(r.duplicates, "duplicate", "duplicates") << " skipped";
  if (r.cut > 0) out << "; " << Plural(r.cut, "value", "values") << " cut to fit";
  out << "\n";
  if (r.full) out << "namedeck: the book is full (" << kBookCapacity << " entries); the import stopped\n";
}

int Import(const std::string& path, const std::string& file, std::ostream& out, std::ostream& err) {
  std::string text;
  if (!ReadWhole(file, text)) {
    err << "namedeck: cannot read " << file << "\n";
    return 1;
  }
  const ContactFormat format = DetectContactFormat(text);
  if (format == ContactFormat::kUnknown) {
    err << "namedeck: " << file << " is not a vCard, abook or alias file\n";
    return 1;
  }
  BookSession session(path);
  AddressBook book;
  LoadOutcome loaded;
  if (!OpenBook(session, book, loaded, err)) return 1;
  // Both read-only cases return before the contacts are read, so the book on disk is left as it
  // was.
  if (session.read_only() == ReadOnlyReason::kInUse) {
    err << "namedeck: the book " << Shown(path) << " is open in NameDeck; quit it first\n";
    return 1;
  }
  if (session.read_only() == ReadOnlyReason::kReadOnlyFile) {
    err << "namedeck: the book " << Shown(path) << " is read-only; nothing was imported\n";
    return 1;
  }
  // Only a book not found on disk is cleared; an existing book keeps all its entries and is
  // appended to.
  if (!loaded.found) book.Replace({});  // a new book starts without the sample entry
  const ImportReport report = ImportContacts(book, ReadContacts(format, text));
  // Only a taken contact marks the session changed; an import of nothing but duplicates still goes
  // through Saved.
  if (report.taken > 0) session.MarkChanged();
  if (!Saved(session, book, out, err)) return 1;
  Report(report, Shown(path), out);
  // A full book returns 1 even though the entries taken before it filled were saved.
  return report.full ? 1 : 0;
}

int Export(const std::string& path, const std::string& file, std::ostream& out, std::ostream& err) {
  // Checked before the book is opened, so a refused export reads nothing.
  if (IsTheBook(file, path)) {
    err << "namedeck: " << file << " is the address book itself; export to another file\n";
    return 1;
  }
  BookSession session(path);
  AddressBook book;
  LoadOutcome loaded;
  if (!OpenBook(session, book, loaded, err)) return 1;
  if (!loaded.found) {
    err << "namedeck: there is no book at " << Shown(path) << "\n";
    return 1;
  }
  if (dos::Status s = ReplaceFileContents(file, WriteVCards(book)); !s) {
    err << "namedeck: cannot write " << file << ": " << dos::ErrorText(s.error()) << "\n";
    return 1;
  }
  // The count covers the same entries WriteVCards writes: 1 to count(), then those beyond the
  // capacity.
  const int entries = book.count() + static_cast<int>(book.beyond_capacity().size());
  out << "namedeck: " << Plural(entries, "entry", "entries") << " exported to " << file << "\n";
  return 0;
}

}  // namespace

int RunContactCommand(const NamedeckOptions& options, const dos::EnvLookup& env,
                      const MailIdentifier& mail_identifier, std::ostream& out, std::ostream& err) {
  const std::string path = BookPathFor(options, env, mail_identifier);
  if (options.action == Action::kImport) return Import(path, options.file, out, err);
  return Export(path, options.file, out, err);
}

}  // namespace pelk::namedeck
