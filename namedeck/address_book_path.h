#pragma once
// Where the address book program finds namedeck.dat, fixed once at start-up.

#include <optional>
#include <string>
#include <string_view>

namespace pelk::namedeck {

inline constexpr std::string_view kDefaultBookPath = "\\spool\\namedeck.dat";
/// The book's file name in a mail directory.
inline constexpr std::string_view kBookFileName = "namedeck.dat";

/// In network mode ("/N") the file in the user's mail directory: mail root
/// + "\mail\" + object ID text + "\namedeck.dat", whatever NAMEDECK says.
/// Otherwise NAMEDECK's value when it is set and not empty; else
/// `own_book` when there is one (the user's book on the volume, which
/// stand-alone runs use so they never share one folder with every user);
/// else "\spool\namedeck.dat" on the current drive. The path is used whole:
/// a path longer than the 50 characters DOS kept would otherwise name
/// another file.
std::string AddressBookPath(bool network_mode, const std::optional<std::string>& namedeck_env,
                            std::string_view mail_root, std::string_view object_id_text,
                            const std::optional<std::string>& own_book = std::nullopt);

/// The user's own book when the volume and the user are known: the mail
/// directory on `volume_root` (PELKROOT less one trailing separator, or
/// "Z:" when PELKROOT is unset) of object ID `object_id_text`; nullopt
/// when nobody is logged in (object ID "0" or empty).
std::optional<std::string> OwnBookPath(std::string_view volume_root,
                                       std::string_view object_id_text);

/// Where the program reads MAILER.CFG: the book's folder (everything up to
/// its last separator) + "MAILER.CFG". For a book named namedeck.dat this
/// is the path without its last 12 characters; a NAMEDECK of another name
/// still finds the file beside it.
std::string ConfigPathBeside(std::string_view book_path);

}  // namespace pelk::namedeck
