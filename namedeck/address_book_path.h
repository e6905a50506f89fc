#pragma once
// Where the address book program finds namedeck.dat, fixed once at start-up.

#include <optional>
#include <string>
#include <string_view>

namespace pelk::namedeck {

inline constexpr std::string_view kDefaultBookPath = "\\spool\\namedeck.dat";

/// In network mode ("/N") the file in the user's mail directory: mail root
/// + "\mail\" + object ID text + "\namedeck.dat", whatever NAMEDECK says.
/// Otherwise NAMEDECK's value when it is set and not empty, else
/// "\spool\namedeck.dat" on the current drive. The path is used whole: a
/// path longer than the 50 characters DOS kept would otherwise name
/// another file.
std::string AddressBookPath(bool network_mode, const std::optional<std::string>& namedeck_env,
                            std::string_view mail_root, std::string_view object_id_text);

}  // namespace pelk::namedeck
