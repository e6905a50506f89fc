/*
 * Parses the site alias file into named definitions and expands single words against them.
 * Unindented lines start definitions and indented lines extend the latest one. ExpandAliasWord
 * joins the expansions of every definition whose name matches ignoring ASCII case, splitting and
 * trimming only on the blank character.
 */
#include "mail/addresses/address_aliases.h"

namespace pelk::mail {
namespace {

char Upper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

}  // namespace

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

std::vector<std::string> BlankWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  // For "  a  b" the words are "a" and "b". At the last word find returns npos, substr takes the
  // rest, and the search from npos ends the loop.
  while ((at = text.find_first_not_of(' ', at)) != std::string_view::npos) {
    std::size_t end = text.find(' ', at);
    words.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

std::vector<AliasDefinition> ParseAliasFile(const std::vector<std::string>& lines) {
  std::vector<AliasDefinition> aliases;
  for (const std::string& line : lines) {
    // Only a leading blank marks an expansion line, and one seen before any definition is dropped.
    // An empty line starts a definition with an empty name.
    if (!line.empty() && line.front() == ' ') {
      if (!aliases.empty()) aliases.back().expansions.emplace_back(TrimSpaces(line));
      continue;
    }
    std::string_view rest = line;
    std::size_t end = rest.find(' ');
    AliasDefinition alias{std::string(rest.substr(0, end)), {}};
    alias.expansions.emplace_back(
        end == std::string_view::npos ? std::string_view() : TrimSpaces(rest.substr(end)));
    aliases.push_back(std::move(alias));
  }
  return aliases;
}

std::vector<std::string> ExpandAliasWord(const std::vector<AliasDefinition>& aliases,
                                         std::string_view word) {
  std::vector<std::string> lines;
  bool matched = false;
  // Expansions are copied as written and never expanded again, so a definition that names another
  // alias yields that name as plain text.
  for (const AliasDefinition& alias : aliases) {
    if (!EqualNoCase(alias.name, word)) continue;
    matched = true;
    lines.insert(lines.end(), alias.expansions.begin(), alias.expansions.end());
  }
  if (!matched) lines.emplace_back(word);
  return lines;
}

}  // namespace pelk::mail
