#pragma once
// The bindery: the server's user database, kept as the text file
// SYSTEM/BINDERY with one user a line, fields separated by tabs:
//
//   JSMITH<TAB>0A00001F<TAB>1<TAB>John Smith
//
// login name, object ID (hexadecimal), object type (decimal) and, when the
// user has an IDENTIFICATION property, its value (the full name, UTF-8).
// A line of three fields is a user without the property. Blank lines and
// lines starting with "#" are ignored, so the file can be edited by hand.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelk::netware::emu {

struct BinderyUser {
  std::string login_name;  ///< upper case, valid (LoginNameProblem)
  uint32_t object_id = 0;  ///< never 0
  uint16_t object_type = 1;
  std::optional<std::string> full_name;  ///< the IDENTIFICATION property
  friend bool operator==(const BinderyUser&, const BinderyUser&) = default;
};

struct DamagedLine {
  int line = 0;  ///< 1-based
  std::string reason;
  friend bool operator==(const DamagedLine&, const DamagedLine&) = default;
};

struct Bindery {
  std::vector<BinderyUser> users;  ///< in file order
  std::vector<DamagedLine> damaged;

  /// The user of a login name, matched ignoring case; nullptr when missing.
  const BinderyUser* Find(std::string_view login_name) const;
  const BinderyUser* FindObject(uint32_t object_id) const;
};

/// Reads the file's text. A line that cannot be read (field count, login
/// name, object ID, object type, full name, or a login or object ID seen on
/// an earlier line) is listed in `damaged` and left out of `users`.
Bindery ParseBindery(std::string_view text);
/// The file's text for `users`, with a heading comment.
std::string FormatBindery(const std::vector<BinderyUser>& users);

/// Why `name` cannot be a login name (or a server name), or "" when it
/// can: 1 to 47 characters, ASCII letters and digits and the marks - _ .,
/// starting with a letter or digit. Case does not matter.
std::string LoginNameProblem(std::string_view name);
/// Why `name` cannot be a full name, or "" when it can: at most 127
/// characters, no control characters (tabs and line ends included), valid
/// UTF-8.
std::string FullNameProblem(std::string_view name);

/// ASCII letters upper-cased, other bytes kept.
std::string UpperAscii(std::string_view text);
/// Upper-case hexadecimal without leading zeros ("A00001F", "0").
std::string HexText(uint32_t value);

}  // namespace pelk::netware::emu
