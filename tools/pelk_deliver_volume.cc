/*
 * Finds a volume's MAIL and SYSTEM folders and reads the delivery settings kept in SYSTEM: the
 * local host names from HOSTS, and the relay command from SENDMAIL unless one is passed in. Names
 * are matched with ASCII letters folded to lower case, so a folder or file written in any case is
 * found. Settings files are read as lines with blanks and tabs trimmed and empty lines dropped.
 */
#include "tools/pelk_deliver_volume.h"

#include "config/configuration.h"
#include "platform/dos/text_file.h"

namespace pelk::deliver {
namespace fs = std::filesystem;

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return out;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Tries the exact name first, then the first entry whose lower-cased name matches. When nothing
// matches, or listing fails, the exact path is returned so the caller's read simply finds no file.
fs::path FindNoCase(const fs::path& directory, std::string_view name) {
  const fs::path exact = directory / name;
  std::error_code ec;
  if (fs::exists(exact, ec)) return exact;
  const std::string wanted = LowerAscii(name);
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    if (LowerAscii(it->path().filename().string()) == wanted) return it->path();
  }
  return exact;
}

Volume VolumeAt(const fs::path& root) {
  return {FindNoCase(root, "MAIL"), FindNoCase(root, "SYSTEM")};
}

std::optional<std::vector<std::string>> ReadSettingLines(const fs::path& path) {
  auto lines = dos::ReadAllLines(path.string());
  if (!lines) return std::nullopt;
  std::vector<std::string> values;
  for (const std::string& line : *lines) {
    std::string_view value = TrimBlanks(line);
    if (!value.empty()) values.emplace_back(value);
  }
  return values;
}

// A HOSTS file that is missing or unreadable gives only the placeholder host, while an existing
// empty HOSTS gives an empty set. Names are stored lower-cased.
std::set<std::string> LocalHosts(const Volume& volume) {
  std::set<std::string> hosts;
  if (auto lines = ReadSettingLines(FindNoCase(volume.system_folder, "HOSTS"))) {
    for (const std::string& line : *lines) hosts.insert(LowerAscii(line));
  } else {
    hosts.insert(std::string(config::kUserPlaceholderHost));
  }
  return hosts;
}

// Splits at runs of blanks and tabs, so "  a\tb  c" gives a, b, c. When the last word has no blank
// after it, end is npos, substr takes the rest and the loop ends.
std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(" \t", at)) != std::string_view::npos) {
    std::size_t end = text.find_first_of(" \t", at);
    words.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// Only the first non-empty line of SENDMAIL counts; a missing or empty file gives an empty
// command.
std::vector<std::string> RelayCommand(const Volume& volume,
                                      const std::optional<std::string>& configured) {
  if (configured) return SplitWords(*configured);
  auto lines = ReadSettingLines(FindNoCase(volume.system_folder, "SENDMAIL"));
  if (!lines || lines->empty()) return {};
  return SplitWords(lines->front());
}

}  // namespace pelk::deliver
