/*
 * Turns the destination the user typed into the To: block of a compose file in three file stages,
 * each reading the file the one before it wrote. The nickname stage appends to `<user>.TO1`, the
 * alias stage rewrites it as `<user>.to2`, and the last stage writes named entries into the
 * compose file. The last two stages delete their input once their output is written.
 * NicknameLines, AliasLines and ToBlockLines hold the logic, while the stage functions load
 * inputs, write lines and return the first failed status. A missing address book or alias file
 * skips naming or expansion rather than failing.
 */
#include "mail/addresses/address_resolution.h"

#include <algorithm>

#include "namedeck/address_book_file.h"
#include "platform/dos/files.h"
#include "queue/job_files.h"

namespace pelk::mail {
namespace {

using namedeck::AddressEntry;
using Book = std::optional<std::vector<AddressEntry>>;

char Upper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }
char Lower(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

std::string UpperText(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), Upper);
  return out;
}

bool HasAt(std::string_view text) { return text.find('@') != std::string_view::npos; }

// The address book when there is one; a missing book is no error.
dos::Result<Book> LoadBook(const AddressFiles& files) {
  if (!dos::Exists(files.AddressBookPath())) return Book();
  auto entries = namedeck::ReadForAddressing(files.AddressBookPath());
  if (!entries) return entries.status();
  return Book(std::move(*entries));
}

// The first entry in book order wins, matched by nickname or by trimmed mailbox ignoring case, so
// "team" resolves to the earlier of its two entries.
const AddressEntry* FindForTo(const std::vector<AddressEntry>& book, std::string_view word) {
  for (const AddressEntry& e : book) {
    if (NicknameMatches(e.nickname.view(), word) ||
        EqualNoCase(TrimSpaces(e.mailbox.view()), word)) {
      return &e;
    }
  }
  return nullptr;
}

std::string Named(std::string_view name, std::string_view address) {
  return "\"" + std::string(name) + "\" <" + std::string(address) + ">";
}

// One To: entry for a word of `<user>.to2`.
std::string ToEntry(std::string_view word, const Book& book, std::string_view host,
                    const FullNameLookup& full_name) {
  if (book) {
    if (const AddressEntry* e = FindForTo(*book, word)) {
      // A mailbox without '@', such as "carl", gets "@" and the host appended, and an entry with
      // no real name gives the address alone.
      std::string address(TrimSpaces(e->mailbox.view()));
      if (!HasAt(address)) address += "@" + std::string(host);
      std::string_view name = TrimSpaces(e->real_name.view());
      return name.empty() ? address : Named(name, address);
    }
  }
  const bool has_at = HasAt(word);
  // The word matched no book entry, and after this line the address always holds '@', so both find
  // calls below succeed.
  const std::string address = has_at ? std::string(word) : std::string(word) + "@" + std::string(host);
  // An address on the user's own host names a login too, so it gets the
  // bindery's name like a bare login name; other addresses keep their text.
  const std::string_view login = std::string_view(address).substr(0, address.find('@'));
  const bool own_host = EqualNoCase(std::string_view(address).substr(address.find('@') + 1), host);
  if (has_at && (!own_host || login.empty())) return address;
  // Names come only with an address book and a lookup; "jsmith" is asked as "JSMITH" and the
  // answer is proper-cased.
  std::string name = book && full_name ? ProperCase(full_name(UpperText(login))) : "";
  if (has_at) return name.empty() ? address : Named(name, address);
  // A login the bindery does not know gets no empty quotes.
  return name.empty() ? "<" + address + ">" : Named(name, address);
}

}  // namespace

std::string AddressFiles::AddressBookPath() const {
  return queue::JoinPath(mail_directory, "namedeck.dat");
}
std::string AddressFiles::AliasPath() const { return mail_root + "\\pelk\\alias"; }
std::string AddressFiles::FirstListPath() const {
  return queue::JoinPath(mail_directory, queue::UserFileBase(user) + ".TO1");
}
std::string AddressFiles::SecondListPath() const {
  return queue::JoinPath(mail_directory, queue::UserFileBase(user) + ".to2");
}

AddressFiles AddressFilesFrom(const config::Configuration& config) {
  // The host comes from config.host alone, so gateway settings do not change it.
  return {config::MailDirectory(config), config.mail_root, config.user.str(), config.host.str()};
}

bool NicknameMatches(std::string_view nickname, std::string_view word) {
  if (word.empty()) return false;
  // The trailing blank on both sides makes "bob" match "bob smith" but not "bobby", and keeps "te"
  // from matching "team". The empty-word check stops "" from matching a nickname that is empty or
  // starts with a blank.
  return (UpperText(nickname) + " ").starts_with(UpperText(word) + " ");
}

std::vector<std::string> NicknameLines(std::string_view destination, const Book& book) {
  std::vector<std::string> lines;
  for (const std::string& word : BlankWords(destination)) {
    bool matched = false;
    for (const AddressEntry& e : book ? *book : std::vector<AddressEntry>{}) {
      if (!NicknameMatches(e.nickname.view(), word)) continue;
      matched = true;
      std::string mailbox = e.mailbox.str();
      std::replace(mailbox.begin(), mailbox.end(), ',', ' ');
      lines.push_back(std::move(mailbox));
    }
    if (!matched) lines.push_back(word);
  }
  return lines;
}

std::vector<std::string> AliasLines(const std::vector<std::string>& first_list,
                                    const std::optional<std::vector<AliasDefinition>>& aliases) {
  // Without an alias file, lines pass through unsplit, so "a b" stays one line. With one, each
  // word becomes a line of its own or its expansions.
  if (!aliases) return first_list;
  std::vector<std::string> lines;
  for (const std::string& line : first_list) {
    for (const std::string& word : BlankWords(line)) {
      std::vector<std::string> expanded = ExpandAliasWord(*aliases, word);
      lines.insert(lines.end(), expanded.begin(), expanded.end());
    }
  }
  return lines;
}

std::string ProperCase(std::string_view name) {
  std::string out(name);
  bool word_start = true;
  for (char& ch : out) {
    ch = word_start ? Upper(ch) : Lower(ch);
    // Only a blank starts a word, so "mcDONALD-smith" becomes "Mcdonald-smith", and a run of
    // blanks keeps the next letter a word start.
    word_start = ch == ' ';
  }
  return out;
}

std::vector<std::string> ToBlockLines(const std::vector<std::string>& second_list,
                                      const Book& book, std::string_view host,
                                      const FullNameLookup& full_name) {
  std::vector<std::string> entries;
  for (const std::string& line : second_list) {
    for (const std::string& word : BlankWords(line)) {
      entries.push_back(ToEntry(word, book, host, full_name));
    }
  }
  if (entries.empty()) return {"To: "};
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::string line = (i == 0 ? "To: " : "    ") + entries[i];
    if (i + 1 < entries.size()) line += ",";
    lines.push_back(std::move(line));
  }
  return lines;
}

dos::Status ExpandNicknames(const AddressFiles& files, std::string_view destination) {
  auto book = LoadBook(files);
  if (!book) return book.status();
  // Opened for append, so each call adds its lines after those of earlier calls until
  // ExpandAliases deletes the file.
  auto out = dos::TextWriter::Append(files.FirstListPath(), /*create_if_missing=*/true);
  if (!out) return out.status();
  for (const std::string& line : NicknameLines(destination, *book)) {
    if (auto status = out->WriteLine(line); !status) return status;
  }
  return out->Close();
}

dos::Status ExpandAliases(const AddressFiles& files) {
  auto first = dos::ReadAllLines(files.FirstListPath());
  if (!first) return first.status();
  std::optional<std::vector<AliasDefinition>> aliases;
  if (dos::Exists(files.AliasPath())) {
    auto lines = dos::ReadAllLines(files.AliasPath());
    if (!lines) return lines.status();
    aliases = ParseAliasFile(*lines);
  }
  auto out = dos::TextWriter::CreateFresh(files.SecondListPath());
  if (!out) return out.status();
  for (const std::string& line : AliasLines(*first, aliases)) {
    if (auto status = out->WriteLine(line); !status) return status;
  }
  if (auto status = out->Close(); !status) return status;
  // TO1 is deleted only after to2 has been written and closed without error, so any failure leaves
  // TO1 in place.
  return dos::Remove(files.FirstListPath());
}

dos::Status WriteToBlock(const AddressFiles& files, dos::TextWriter& compose,
                         const FullNameLookup& full_name) {
  auto second = dos::ReadAllLines(files.SecondListPath());
  if (!second) return second.status();
  auto book = LoadBook(files);
  if (!book) return book.status();
  // The compose file is written but left open for the caller to close, and to2 is deleted only
  // after every line is written.
  for (const std::string& line : ToBlockLines(*second, *book, files.host, full_name)) {
    if (auto status = compose.WriteLine(line); !status) return status;
  }
  return dos::Remove(files.SecondListPath());
}

}  // namespace pelk::mail
