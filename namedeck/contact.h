#pragma once
// A contact as other address books keep it (UTF-8 text), and the readers
// of the files they export: vCard 3.0 and 4.0, abook's addressbook file and
// mutt-style alias lines.

#include <string>
#include <string_view>
#include <vector>

namespace pelk::namedeck {

struct Contact {
  std::string nickname;
  std::string full_name;
  std::string email;         ///< the preferred (else the first) address
  int other_emails = 0;      ///< addresses beyond it, which the book cannot hold
  std::string phone;         ///< the preferred (else the first) number
  std::string organisation;
  std::vector<std::string> address_lines;  ///< in order; empty lines keep their place
  std::string note;
  friend bool operator==(const Contact&, const Contact&) = default;
};

enum class ContactFormat { kVCard, kAbook, kAlias, kUnknown };

/// Which reader fits a file's text.
ContactFormat DetectContactFormat(std::string_view text);

/// The cards between BEGIN:VCARD and END:VCARD. Folded lines are unfolded;
/// quoted-printable values (with their soft line breaks) and the escapes
/// \n \, \; \\ are decoded; group prefixes ("item1.EMAIL") are ignored.
std::vector<Contact> ReadVCards(std::string_view text);

/// The numbered sections of an abook addressbook file.
std::vector<Contact> ReadAbook(std::string_view text);

/// "alias [-group NAME]... KEY ADDRESS[, ADDRESS...]" lines; the key is the
/// nickname, the first address gives the mailbox and the real name.
std::vector<Contact> ReadAliases(std::string_view text);

/// Splits an address such as `"Ann Lee" <ann@x>`, `Ann Lee <ann@x>`,
/// `ann@x (Ann Lee)` or `ann@x` into the name and the address.
void SplitNamedAddress(std::string_view text, std::string& name, std::string& address);

/// The lines of a text, LF or CR LF ended.
std::vector<std::string_view> TextLines(std::string_view text);

/// `text` without blanks (spaces and tabs) at either end.
std::string_view TrimBlanks(std::string_view text);

}  // namespace pelk::namedeck
