#pragma once
// From what the user typed at "To:" to the To: block of the compose file:
// nicknames of the personal address book replaced by their mailboxes
// (`<user>.TO1`), then names of the site alias file by their expansions
// (`<user>.to2`), then every address written with the person's name in
// front where the address book or the bindery knows it.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/configuration.h"
#include "mail/addresses/address_aliases.h"
#include "namedeck/address_entry.h"
#include "platform/dos/result.h"
#include "platform/dos/text_file.h"

namespace pelk::mail {

/// Where the three stages find their files, and the user's own host.
struct AddressFiles {
  std::string mail_directory;  ///< mail root + MAILFILE
  std::string mail_root;       ///< for \pelk\alias
  std::string user;            ///< USER: base of `<user>.TO1` and `<user>.to2`
  std::string host;            ///< HOST, also while the gateway is in force

  std::string AddressBookPath() const;  ///< mail directory + \namedeck.dat
  std::string AliasPath() const;        ///< mail root + \pelk\alias
  std::string FirstListPath() const;    ///< `<user>.TO1`
  std::string SecondListPath() const;   ///< `<user>.to2`
};
AddressFiles AddressFilesFrom(const config::Configuration& config);

/// The full name of a login name (upper case) from the bindery; empty when
/// it has none. The mailer passes the NetWare lookup.
using FullNameLookup = std::function<std::string(std::string_view login)>;

/// True when the nickname, in upper case and followed by one blank, begins
/// with `word` in upper case and one blank: the nickname is the word, or
/// its first word is.
bool NicknameMatches(std::string_view nickname, std::string_view word);

/// The nickname stage for one destination text: per word, the mailbox of
/// every matching entry (commas turned into blanks) as a line each, or the
/// word itself. Without an address book every word is a line of its own.
std::vector<std::string> NicknameLines(
    std::string_view destination, const std::optional<std::vector<namedeck::AddressEntry>>& book);

/// The alias stage: every word of every line, expanded.
std::vector<std::string> AliasLines(const std::vector<std::string>& first_list,
                                    const std::optional<std::vector<AliasDefinition>>& aliases);

/// "Ann Lee" from "ANN LEE": every letter lower case but the first of each
/// word.
std::string ProperCase(std::string_view name);

/// The To: block: "To: " and the first entry, every further entry on a line
/// of its own indented by four blanks, all but the last ending in ",".
/// Without any entry the block is "To: " alone. An entry is the address
/// book's name and address for a word that is an entry's nickname or
/// mailbox; else, with an address book, a login name (bare, or "@" `host`)
/// gets its bindery name in proper case; a bare name always gets "@" `host`
/// in angle brackets; other addresses stay as they are.
std::vector<std::string> ToBlockLines(
    const std::vector<std::string>& second_list,
    const std::optional<std::vector<namedeck::AddressEntry>>& book, std::string_view host,
    const FullNameLookup& full_name);

/// Appends the nickname stage's lines to `<user>.TO1` (made when missing).
dos::Status ExpandNicknames(const AddressFiles& files, std::string_view destination);
/// Writes `<user>.to2` from `<user>.TO1`, then deletes `<user>.TO1`.
dos::Status ExpandAliases(const AddressFiles& files);
/// Writes the To: block (ToBlockLines, "To: " included) from `<user>.to2`
/// into the open compose file, then deletes `<user>.to2`.
dos::Status WriteToBlock(const AddressFiles& files, dos::TextWriter& compose,
                         const FullNameLookup& full_name);

}  // namespace pelk::mail
