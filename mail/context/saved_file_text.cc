/*
 * Makes the bottom-row texts for saving into a user's file: blanks trimmed from both ends, long
 * names shortened, and an errno value put into words.
 */
#include "mail/context/saved_file_text.h"

#include <cerrno>
#include <cstring>

namespace pelk::mail {

namespace {
constexpr std::size_t kNameShown = 40;
}  // namespace

std::string TrimBlanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string NameInMessage(const std::string& name) {
  // A 50-character name becomes its first 37 characters plus "...", 40 in all.
  return name.size() > kNameShown ? name.substr(0, kNameShown - 3) + "..." : name;
}

std::string SaveFailureReason(int error) {
  switch (error) {
    case ELOOP:
      return "a link stands at that name";
    case EINVAL:
    case ENXIO:
      return "that is not a file";
    default:
      return std::strerror(error);
  }
}

}  // namespace pelk::mail
