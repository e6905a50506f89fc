// The dialer's number search.

#include "mail/dialer/phone_numbers.h"

#include <algorithm>

namespace pelk::mail {

namespace {

// Lowercase ASCII letters of the text are raised before comparing, so `prefix` must already be
// uppercase, as "DATE:" is.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) {
    return p == ((t >= 'a' && t <= 'z') ? static_cast<char>(t - 'a' + 'A') : t);
  });
}

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

}  // namespace

// Skips mbox separators ("From " with an '@') and Date: lines in any case; "From: ann@x" has a
// colon and is still searched.
bool IsSearchedLine(std::string_view line) {
  if (line.starts_with("From ") && line.find('@') != std::string_view::npos) return false;
  return !StartsWithIgnoringCase(line, "DATE:");
}

// A number needs at least two characters, all from kNumberCharacters, and at least one digit: "5"
// and "--" fail, "(555)" passes.
bool IsPhoneNumber(std::string_view word) {
  if (word.size() < 2) return false;
  if (word.find_first_not_of(kNumberCharacters) != std::string_view::npos) return false;
  return std::any_of(word.begin(), word.end(), IsDigit);
}

// Words are split on blanks only, and runs of blanks are skipped; min turns npos into the line's
// end for the last word.
std::vector<std::string> NumbersInLine(std::string_view line) {
  std::vector<std::string> numbers;
  std::size_t start = line.find_first_not_of(' ');
  while (start != std::string_view::npos) {
    std::size_t end = std::min(line.find(' ', start), line.size());
    std::string_view word = line.substr(start, end - start);
    if (IsPhoneNumber(word)) numbers.emplace_back(word);
    start = line.find_first_not_of(' ', end);
  }
  return numbers;
}

// '.', ',' and '-' become blanks and the ends are trimmed: "123-4567" gives "123 4567", and a word
// of only separators gives "".
std::string DialedNumber(std::string_view number) {
  std::string text(number);
  std::replace_if(text.begin(), text.end(), [](char ch) { return ch == '.' || ch == ',' || ch == '-'; },
                  ' ');
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace pelk::mail
