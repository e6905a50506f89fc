#pragma once
// Small text helpers of the address book: the book's files and screens
// fold only the letters a-z (code page 437 letters compare exactly), and
// values are kept without blanks at either end.

#include <string>
#include <string_view>

namespace pelk::namedeck {

/// `text` with a-z in upper case; every other byte as it is.
inline std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return out;
}

/// `text` with A-Z in lower case.
inline std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return out;
}

/// Whether `text` begins with `prefix`, letters a-z in either case.
inline bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && AsciiUpper(text.substr(0, prefix.size())) == AsciiUpper(prefix);
}

/// `text` with every control character (below 32) made a blank: in the
/// book file one would end a line or, a Ctrl-Z, the whole book when it is
/// read again, and the entries after it would be lost at the next save.
inline std::string BlankControls(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
  }
  return out;
}

/// `text` without spaces at either end (the book's rule for every value).
inline std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace pelk::namedeck
