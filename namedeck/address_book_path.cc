/*
 * Builds the DOS paths the program needs: the address book by a fixed order of preference, the
 * user's own book in a mail directory, and MAILER.CFG beside whichever book was chosen. Pieces are
 * joined with backslashes whatever separators the roots already use.
 */
#include "namedeck/address_book_path.h"

namespace pelk::namedeck {

namespace {

// Example: root "/srv/pelk" and "1A" give "/srv/pelk\mail\1A\namedeck.dat".
std::string BookInMailDirectory(std::string_view root, std::string_view object_id_text) {
  return std::string(root) + "\\mail\\" + std::string(object_id_text) + "\\" +
         std::string(kBookFileName);
}

}  // namespace

std::string AddressBookPath(bool network_mode, const std::optional<std::string>& namedeck_env,
                            std::string_view mail_root, std::string_view object_id_text,
                            const std::optional<std::string>& own_book) {
  if (network_mode) return BookInMailDirectory(mail_root, object_id_text);
  // A NAMEDECK set to the empty string counts as unset and falls through.
  if (namedeck_env && !namedeck_env->empty()) return *namedeck_env;
  if (own_book) return *own_book;
  return std::string(kDefaultBookPath);
}

std::optional<std::string> OwnBookPath(std::string_view volume_root,
                                       std::string_view object_id_text) {
  if (object_id_text.empty() || object_id_text == "0") return std::nullopt;
  return BookInMailDirectory(volume_root.empty() ? "Z:" : volume_root, object_id_text);
}

std::string ConfigPathBeside(std::string_view book_path) {
  const std::size_t end = book_path.find_last_of("\\/:");
  // With no separator at all nothing is kept, so "namedeck.dat" gives plain "MAILER.CFG".
  const std::size_t keep = end == std::string_view::npos ? 0 : end + 1;
  return std::string(book_path.substr(0, keep)) + "MAILER.CFG";
}

}  // namespace pelk::namedeck
