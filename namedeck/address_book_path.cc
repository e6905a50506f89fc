#include "namedeck/address_book_path.h"

namespace pelk::namedeck {

std::string AddressBookPath(bool network_mode, const std::optional<std::string>& namedeck_env,
                            std::string_view mail_root, std::string_view object_id_text) {
  if (network_mode) {
    return std::string(mail_root) + "\\mail\\" + std::string(object_id_text) + "\\namedeck.dat";
  }
  if (namedeck_env && !namedeck_env->empty()) return *namedeck_env;
  return std::string(kDefaultBookPath);
}

}  // namespace pelk::namedeck
