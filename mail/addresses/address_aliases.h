#pragma once
// The site alias file \pelk\alias: plain lines kept by the site with any
// text editor. A line that does not begin with a blank starts a definition
// (its first word the alias name, the rest a first expansion line); the
// following lines that begin with a blank are further expansion lines.

#include <string>
#include <string_view>
#include <vector>

namespace pelk::mail {

struct AliasDefinition {
  std::string name;
  std::vector<std::string> expansions;  ///< trimmed; the first may be empty
};

/// Every definition of the file's lines, in file order; one name may be
/// defined more than once. Indented lines before the first definition
/// belong to none.
std::vector<AliasDefinition> ParseAliasFile(const std::vector<std::string>& lines);

/// The lines `word` expands to: the expansion lines of every definition
/// whose name equals it ignoring case, or the word itself when none does.
std::vector<std::string> ExpandAliasWord(const std::vector<AliasDefinition>& aliases,
                                         std::string_view word);

/// Words separated by blanks (runs of blanks give no empty words).
std::vector<std::string> BlankWords(std::string_view text);
/// Without blanks at either end.
std::string_view TrimSpaces(std::string_view text);
/// ASCII case-insensitive equality.
bool EqualNoCase(std::string_view a, std::string_view b);

}  // namespace pelk::mail
